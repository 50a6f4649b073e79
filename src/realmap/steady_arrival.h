// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>

// The arrival time a driver reads, held steady: the remaining duration is smoothed over a few seconds, and
// the minute shown changes only once a new one has held for `hold` seconds, so that a jam's slow-downs
// and speed-ups do not swing it back and forth.
class SteadyArrival {
 public:
  static constexpr double smoothing_seconds = 3.0;  // the remaining duration's time constant
  static constexpr double hold_seconds = 2.0;

  // One frame: `now` the time of day in seconds, `remaining` the drive's remaining seconds, `dt` the
  // frame's interface seconds. Returns the minute of the day to show (0 to 1439).
  int32_t update(double now, double remaining, double dt);
  // The minute last returned by update, if any.
  std::optional<int32_t> shown() const { return shown_; }
  // A new drive: nothing smoothed or shown yet.
  void reset();

 private:
  std::optional<double> smoothed_;
  std::optional<int32_t> shown_;
  int32_t candidate_ = -1;
  double held_ = 0;
};

// The minute of the day (0 to 1439) of a time of day in seconds, any number of days on.
int32_t minute_of_day(double seconds);
