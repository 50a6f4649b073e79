// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// The disk cache's bound: a pass over the layer folders removes the least recently used tiles (by
// access time, which every read from the cache sets) until the cache is under 90 % of its bound, and
// files left half-written by a killed write once they are an hour old.

inline constexpr uint64_t default_cache_bound = uint64_t{1} << 30;  // 1 GiB
inline constexpr double trim_target = 0.9;                          // of the bound, after a trim
inline constexpr int64_t abandoned_part_age = 3600;                  // seconds
inline constexpr unsigned writes_between_trims = 1000;

struct TrimOutcome {
  uint64_t bytes_before = 0;  // the tiles' and part files' room on the disk, before and after
  uint64_t bytes_after = 0;
  size_t tiles_removed = 0;
  size_t parts_removed = 0;
  bool stopped = false;  // `stop` was set: the pass ended early
};

// One pass over "{root}/plan" and "{root}/sat", never through a link, at time `now` (seconds since the
// epoch). Sizes are what the files take on the disk.
TrimOutcome trim_cache(const std::string& root, uint64_t bound, int64_t now, const std::atomic<bool>* stop = nullptr);

// What the tile workers share of the cache's state: when the next trim is due, and whether writes are
// held back because the disk was full.
class CacheUse {
 public:
  // True for the one caller that is to trim now: the first to ask in a run, then once every
  // writes_between_trims tiles written (or held back since the disk was full).
  bool claim_trim();
  // The trim is over: writes go on.
  void trim_done();
  void count_write() { writes_.fetch_add(1, std::memory_order_relaxed); }
  // A write failed for want of room: none is tried until the next trim.
  void hold_writes() { held_.store(true); }
  bool writes_held() const { return held_.load(); }

 private:
  std::atomic<bool> started_{false};   // the run's first trim was claimed
  std::atomic<bool> trimming_{false};  // a trim is under way
  std::atomic<bool> held_{false};
  std::atomic<unsigned> writes_{0};    // since the last trim was claimed
};
