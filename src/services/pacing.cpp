// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/pacing.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "services/http.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Added to every gap: the request's bytes still have to cross the network, in a time that varies.
constexpr std::chrono::milliseconds margin(25);

// One service's queue: tickets are served in the order they were taken.
struct Queue {
  uint64_t issued = 0;
  uint64_t served = 0;
  std::optional<clock_type::time_point> last;  // when the last served request left, or was let go
  bool sending = false;  // the last served request left and its transfer is not over
};

struct Turns {
  std::mutex mutex;
  std::condition_variable changed;  // a turn was given or given up, a request ended, or the network is stopping
  std::unordered_map<std::string, Queue> queues;  // nodes stay where they are as the table grows
  StopListener stopping{[this] {
    std::lock_guard lock(mutex);
    changed.notify_all();
  }};
};

// Never destroyed: request threads may still be waiting while the process ends.
Turns& turns() {
  static Turns* t = new Turns;
  return *t;
}

// The queue whose turn this thread was given, until its request leaves; then until its transfer is over.
thread_local Queue* held = nullptr;
thread_local Queue* sending = nullptr;

}  // namespace

void wait_turn(const std::string& service, std::chrono::milliseconds gap) { wait_turn(service, {}, gap); }

bool wait_turn(const std::string& service, const std::function<bool()>& still_wanted, std::chrono::milliseconds gap) {
  Turns& t = turns();
  std::unique_lock lock(t.mutex);
  Queue& q = t.queues[service];
  const uint64_t ticket = q.issued++;
  held = nullptr;
  // A stopping network ends the wait at once. The due time is read again after each wait: the previous
  // request may have left later than its turn.
  while (!network_stopped()) {
    const clock_type::time_point now = clock_type::now();
    if (q.served != ticket) {
      t.changed.wait(lock);
      continue;
    }
    if (still_wanted && !still_wanted()) {
      ++q.served;  // the next in line may go as soon as its own gap allows
      lock.unlock();
      t.changed.notify_all();
      return false;
    }
    if (q.sending) {  // one request at a time: the previous one ends (or is aborted) first
      t.changed.wait(lock);
      continue;
    }
    const clock_type::time_point due = q.last ? *q.last + gap + margin : now;
    if (now >= due) {
      q.last = now;  // until the client says when the request actually left
      ++q.served;
      held = &q;
      lock.unlock();
      t.changed.notify_all();
      return true;
    }
    t.changed.wait_until(lock, due);
  }
  return true;  // the transfer fails at once
}

void note_request_sent() {
  Queue* q = std::exchange(held, nullptr);
  if (!q) return;
  Turns& t = turns();
  std::lock_guard lock(t.mutex);
  const clock_type::time_point now = clock_type::now();
  q->last = q->last ? std::max(*q->last, now) : now;
  q->sending = true;
  sending = q;
}

void note_request_ended() {
  held = nullptr;
  Queue* q = std::exchange(sending, nullptr);
  if (!q) return;
  Turns& t = turns();
  {
    std::lock_guard lock(t.mutex);
    q->sending = false;
  }
  t.changed.notify_all();
}
