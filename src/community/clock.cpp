#include "community/clock.h"

#include <algorithm>
#include <cmath>

#include "community/format.h"

std::string clock_time(double clock, double plus_seconds) {
  double s = std::max(clock + plus_seconds + day_start, 0.0);
  return fmt_clock_hhmm(std::trunc(s));
}

float frame_dt(bool fixed_step, float stable_dt) { return fixed_step ? 1.0f / 60.0f : std::min(stable_dt, 0.1f); }
