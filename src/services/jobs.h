// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "services/channel.h"
#include "services/resp.h"

// Background threads of the real map, counted so that the process can wait for them before it ends.

// Counts one background thread from its creation until it is destroyed; the thread owns it.
class InFlight {
 public:
  InFlight();
  InFlight(InFlight&& other) noexcept;
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  InFlight& operator=(InFlight&&) = delete;
  ~InFlight();

 private:
  bool counted_ = true;
};

// Background threads started and not yet finished (jobs, route requests, tile threads).
size_t background_threads();

// A request's own stop flag, shared by whoever made the request and the thread running it: set once the
// answer can no longer apply, so that the request gives up its turn unsent or its transfer, which reads
// the flag (HttpOptions::cancel), aborts at once. Copies share one flag.
class RequestCancel {
 public:
  // Sets the flag, and wakes the transfers in progress so that they read it now. Later calls do nothing.
  void cancel() const;
  bool cancelled() const { return flag_->load(); }
  const std::atomic<bool>* flag() const { return flag_.get(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};

// Starts a detached thread that runs `body`, frees its HTTP handle and ends; it counts as in flight
// until then. An exception leaving `body` ends it quietly. False when the system refuses a thread
// (nothing runs).
bool start_background(std::function<void()> body);

// Runs `job` on its own detached thread, posts its answer (ignored when the receiver is gone), then
// asks for a repaint unless `repaint` is empty. Returns at once; false when no thread could start.
bool spawn_job(Sender<Resp> tx, std::function<void()> repaint, std::function<Resp()> job);

// For the end of the process: sets the stop flag (transfers abort, workers leave their loops) and waits
// at most `bound` for the background threads to end. True when none is left.
bool shutdown_network(std::chrono::milliseconds bound);
