// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/jobs.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "services/http.h"

namespace {

struct Census {
  std::mutex mutex;
  std::condition_variable ended;
  size_t live = 0;
};

// Never destroyed: detached threads may still count themselves out while the process ends.
Census& census() {
  static Census* const instance = new Census;
  return *instance;
}

}  // namespace

InFlight::InFlight() {
  Census& c = census();
  std::lock_guard lock(c.mutex);
  ++c.live;
}

InFlight::InFlight(InFlight&& other) noexcept : counted_(std::exchange(other.counted_, false)) {}

InFlight::~InFlight() {
  if (!counted_) return;
  Census& c = census();
  std::lock_guard lock(c.mutex);
  --c.live;
  c.ended.notify_all();
}

size_t background_threads() {
  Census& c = census();
  std::lock_guard lock(c.mutex);
  return c.live;
}

void RequestCancel::cancel() const {
  if (!flag_->exchange(true)) interrupt_transfers();
}

bool start_background(std::function<void()> body) {
  try {
    std::thread([ticket = InFlight(), body = std::move(body)]() mutable {
      InFlight mine = std::move(ticket);  // counted out only once the thread's handle is gone
      try {
        body();
      } catch (const std::exception&) {
        // A failing job posts nothing; the thread still ends cleanly.
      }
      body = nullptr;
      release_thread_client();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

bool spawn_job(Sender<Resp> tx, std::function<void()> repaint, std::function<Resp()> job) {
  return start_background([tx = std::move(tx), repaint = std::move(repaint), job = std::move(job)] {
    tx.send(job());
    if (repaint) repaint();
  });
}

bool shutdown_network(std::chrono::milliseconds bound) {
  stop_network();
  Census& c = census();
  std::unique_lock lock(c.mutex);
  return c.ended.wait_for(lock, bound, [&] { return c.live == 0; });
}
