// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// An unbounded channel with many senders and one receiver. Sending never blocks; receiving never waits,
// except through wait_until, for a caller that has nothing else to do.
// Both ends share the state by ownership, so either side may outlive the other.

namespace channel_detail {
template <class T>
struct State {
  std::mutex mutex;
  std::condition_variable sent;
  std::deque<T> items;
  bool receiver_alive = true;
};
}  // namespace channel_detail

template <class T>
class Receiver;

// A sending end; copies send into the same channel. A default-made sender is unconnected.
template <class T>
class Sender {
 public:
  Sender() = default;

  // False, and the value dropped, when the receiving end is gone.
  bool send(T value) const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    if (!state_->receiver_alive) return false;
    state_->items.push_back(std::move(value));
    state_->sent.notify_one();
    return true;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<channel_detail::State<T>> state_;
};

// The receiving end; when it goes, senders learn it from send's result.
template <class T>
class Receiver {
 public:
  Receiver() = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { close(); }

  // The oldest value, or nothing when the channel is empty at this moment.
  std::optional<T> try_recv() {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    if (state_->items.empty()) return std::nullopt;
    std::optional<T> value(std::move(state_->items.front()));
    state_->items.pop_front();
    return value;
  }

  // Everything sent so far, oldest first, in one step, into `out`, emptied first: a caller that keeps
  // `out` from call to call receives without allocating once it has room.
  void drain(std::vector<T>& out) {
    out.clear();
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    if (state_->items.empty()) return;
    for (T& v : state_->items) out.push_back(std::move(v));
    state_->items.clear();
  }
  std::vector<T> drain() {
    std::vector<T> out;
    drain(out);
    return out;
  }

  // Whether anything waits to be received by `deadline`: at once when something does.
  bool wait_until(std::chrono::steady_clock::time_point deadline) {
    if (!state_) return false;
    std::unique_lock lock(state_->mutex);
    return state_->sent.wait_until(lock, deadline, [this] { return !state_->items.empty(); });
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}

  void close() {
    if (!state_) return;
    std::deque<T> dropped;  // destroyed outside the lock
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->items);
    }
    state_.reset();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<channel_detail::State<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}
