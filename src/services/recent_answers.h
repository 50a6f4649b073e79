// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How many answers of each kind a run keeps.
inline constexpr size_t remembered_answers = 32;

// The answers last given to a service's questions, so that a question asked again within a run is
// answered from memory, without a request: at most `Capacity`, the one asked or answered longest ago
// going first. Safe for use from any thread (the interface asks, request threads remember).
template <class T, size_t Capacity = remembered_answers>
class RecentAnswers {
 public:
  // The answer to `question`, which becomes the most recent one, if it is kept.
  std::optional<T> find(const std::string& question) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == question; });
    if (it == entries_.end()) return std::nullopt;
    std::rotate(it, it + 1, entries_.end());
    return entries_.back().second;
  }

  void remember(std::string question, T answer) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& e) { return e.first == question; });
    if (entries_.size() >= Capacity) entries_.erase(entries_.begin());
    entries_.emplace_back(std::move(question), std::move(answer));
  }

  size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, T>> entries_;  // the least recent first
};
