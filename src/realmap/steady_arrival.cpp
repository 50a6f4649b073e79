// SPDX-License-Identifier: GPL-3.0-or-later
#include "realmap/steady_arrival.h"

#include <algorithm>
#include <cmath>

int32_t minute_of_day(double seconds) {
  const double minutes = std::floor(std::max(seconds, 0.0) / 60.0);
  return static_cast<int32_t>(std::fmod(minutes, 1440.0));
}

int32_t SteadyArrival::update(double now, double remaining, double dt) {
  if (!smoothed_ || !std::isfinite(*smoothed_))
    smoothed_ = remaining;
  else
    *smoothed_ += (remaining - *smoothed_) * std::min(std::max(dt, 0.0) / smoothing_seconds, 1.0);
  const int32_t minute = minute_of_day(now + *smoothed_);
  if (!shown_) {
    shown_ = minute;
  } else if (minute == *shown_) {
    candidate_ = -1;
  } else if (minute != candidate_) {
    candidate_ = minute;
    held_ = 0;
  } else if ((held_ += dt) >= hold_seconds) {
    shown_ = minute;
    candidate_ = -1;
  }
  return *shown_;
}

void SteadyArrival::reset() {
  smoothed_.reset();
  shown_.reset();
  candidate_ = -1;
  held_ = 0;
}
