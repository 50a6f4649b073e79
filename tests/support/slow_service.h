// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback stand-in for a loaded geocoder or router, on a free port of 127.0.0.1: every request is
// answered 200 with `answer(target)` as JSON after `delay`, unless the client hangs up first. It keeps
// the number of requests in flight (arrived, neither answered nor hung up) and the most there ever were.
// Connections are its own sockets, so that a hang-up is seen as it happens: when a request arrives, every
// earlier one whose client has gone is counted out first.
class SlowService {
 public:
  struct Request {
    std::string target;  // path and query, as sent
    std::chrono::steady_clock::time_point at;
    bool hung_up = false;  // the client left before the answer
  };

  SlowService(std::chrono::milliseconds delay, std::function<std::string(const std::string& target)> answer);
  ~SlowService();
  SlowService(const SlowService&) = delete;
  SlowService& operator=(const SlowService&) = delete;

  // "http://127.0.0.1:{port}", without a closing slash.
  std::string base() const;

  std::vector<Request> requests() const;
  int in_flight() const;
  int max_in_flight() const;

 private:
  struct Open {
    int fd;
    size_t index;  // into requests_
  };
  void accept_loop();
  void serve(int fd);
  // Counts out every open request whose client has gone. Call with mutex_ held.
  void sweep();

  int listener_ = -1;
  int port_ = 0;
  const std::chrono::milliseconds delay_;
  const std::function<std::string(const std::string&)> answer_;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;

  mutable std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<Request> requests_;
  std::vector<Open> open_;  // requests in flight, with their sockets
  int max_in_flight_ = 0;
};
