// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/slow_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "services/service_pause.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int slice_ms = 20;  // how often a waiting thread looks at the stop flag

// Whether the other end of `fd` has gone (closed or reset), without waiting.
bool hung_up(int fd, int wait_ms = 0) {
  pollfd p{fd, POLLRDHUP, 0};
  return poll(&p, 1, wait_ms) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

}  // namespace

SlowService::SlowService(std::chrono::milliseconds delay, std::function<std::string(const std::string&)> answer)
    : delay_(delay), answer_(std::move(answer)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(listener_, 64) == 0 &&
      getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port_ = ntohs(addr.sin_port);
  host_pauses().forget(url_authority(base()));  // a port an earlier stand-in had is a new service
  acceptor_ = std::thread([this] { accept_loop(); });
}

SlowService::~SlowService() {
  stopping_ = true;
  acceptor_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads = std::move(connections_);
  }
  for (std::thread& t : threads) t.join();
  if (listener_ >= 0) close(listener_);
}

std::string SlowService::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<SlowService::Request> SlowService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int SlowService::in_flight() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(open_.size());
}

int SlowService::max_in_flight() const {
  std::lock_guard lock(mutex_);
  return max_in_flight_;
}

void SlowService::accept_loop() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, slice_ms) <= 0) continue;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void SlowService::sweep() {
  std::erase_if(open_, [this](const Open& o) {
    if (!hung_up(o.fd)) return false;
    requests_[o.index].hung_up = true;
    return true;
  });
}

void SlowService::serve(int fd) {
  // The request's head; a client that sends none is let go.
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, slice_ms) <= 0) continue;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  const size_t sp1 = head.find(' '), sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
  if (sp2 == std::string::npos) {
    std::lock_guard lock(mutex_);
    close(fd);
    return;
  }
  const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t index;
  {
    std::lock_guard lock(mutex_);
    sweep();  // a client that left before this one came is not in flight any more
    index = requests_.size();
    requests_.push_back(Request{target, Clock::now(), false});
    open_.push_back(Open{fd, index});
    max_in_flight_ = std::max(max_in_flight_, static_cast<int>(open_.size()));
  }

  bool gone = false;
  for (const auto due = Clock::now() + delay_; !gone && !stopping_ && Clock::now() < due;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    gone = hung_up(fd, static_cast<int>(std::clamp<long long>(left, 0, slice_ms)));
  }
  if (!gone && !stopping_) {
    const std::string body = answer_(target);
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    (void)!send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  }
  std::lock_guard lock(mutex_);
  if (gone) requests_[index].hung_up = true;
  std::erase_if(open_, [fd](const Open& o) { return o.fd == fd; });
  close(fd);
}
