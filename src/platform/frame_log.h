// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frames a window lays out and draws, counted where another process can read them: a file of
// fixed layout mapped by both sides. The loop keeps it only when RAVELUNE_FRAME_LOG names the file,
// for the benchmarks and window tests that count frames; otherwise nothing is written.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

inline constexpr const char* frame_log_variable = "RAVELUNE_FRAME_LOG";
inline constexpr size_t frame_log_stamps = 8192;  // the last presented frames' times, over two minutes at 60 Hz

struct FrameLogRecord {
  std::atomic<uint64_t> laid_out;   // frames whose interface was laid out
  std::atomic<uint64_t> presented;  // frames drawn and put on screen
  // steady_clock nanoseconds when presented frame i was on screen, at i % frame_log_stamps.
  std::atomic<int64_t> stamps[frame_log_stamps];
};

inline int64_t frame_log_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The file mapped, for writing (the loop) or reading (a test, a benchmark); empty when it could not be.
class FrameLog {
 public:
  FrameLog() = default;
  static FrameLog create(const char* path) { return FrameLog(path, true); }
  static FrameLog open_existing(const char* path) { return FrameLog(path, false); }
  FrameLog(FrameLog&& other) noexcept : record_(other.record_) { other.record_ = nullptr; }
  FrameLog& operator=(FrameLog&& other) noexcept {
    std::swap(record_, other.record_);
    return *this;
  }
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;
  ~FrameLog() {
    if (record_) munmap(record_, sizeof(FrameLogRecord));
  }

  explicit operator bool() const { return record_ != nullptr; }
  const FrameLogRecord* record() const { return record_; }

  void laid_out() {
    if (record_) record_->laid_out.fetch_add(1, std::memory_order_release);
  }
  void presented() {
    if (!record_) return;
    const uint64_t n = record_->presented.load(std::memory_order_relaxed);
    record_->stamps[n % frame_log_stamps].store(frame_log_now(), std::memory_order_relaxed);
    record_->presented.store(n + 1, std::memory_order_release);
  }

 private:
  FrameLog(const char* path, bool create) {
    if (!path || !*path) return;
    const int fd = create ? ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600)
                          : ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (create && ftruncate(fd, sizeof(FrameLogRecord)) != 0) {
      ::close(fd);
      return;
    }
    void* p = mmap(nullptr, sizeof(FrameLogRecord), create ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p != MAP_FAILED) record_ = static_cast<FrameLogRecord*>(p);
  }

  FrameLogRecord* record_ = nullptr;
};

// What a reader finds between two moments: the frames presented then and the longest time between two
// of them, the moments' own ends counted as frames' (so that a window drawing nothing shows one gap).
struct FrameSpan {
  uint64_t presented = 0;
  double longest_gap_ms = 0;
};

inline FrameSpan frames_between(const FrameLogRecord& log, int64_t from_ns, int64_t to_ns) {
  FrameSpan span;
  const uint64_t total = log.presented.load(std::memory_order_acquire);
  const uint64_t first = total > frame_log_stamps ? total - frame_log_stamps : 0;
  int64_t previous = from_ns;
  for (uint64_t i = first; i < total; ++i) {
    const int64_t t = log.stamps[i % frame_log_stamps].load(std::memory_order_relaxed);
    if (t < from_ns || t > to_ns) continue;
    ++span.presented;
    span.longest_gap_ms = std::max(span.longest_gap_ms, static_cast<double>(t - previous) / 1e6);
    previous = t;
  }
  span.longest_gap_ms = std::max(span.longest_gap_ms, static_cast<double>(to_ns - previous) / 1e6);
  return span;
}
