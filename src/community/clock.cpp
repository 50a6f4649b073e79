// SPDX-License-Identifier: GPL-3.0-or-later
#include "community/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "community/format.h"

std::string clock_time(double clock, double plus_seconds) {
  double s = std::max(clock + plus_seconds + day_start, 0.0);
  return fmt_clock_hhmm(std::trunc(s));
}

double local_time_of_day() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

float frame_dt(bool fixed_step, float stable_dt, double waited) {
  if (fixed_step) return sim_step;
  if (!(waited > 0)) return std::min(stable_dt, 0.1f);
  const double hitch = std::max(static_cast<double>(stable_dt) - waited, 0.0);
  return static_cast<float>(std::min(hitch, 0.1) + waited);
}

int FixedSteps::take(double elapsed) {
  if (elapsed > 0) owed += elapsed;
  const double step = static_cast<double>(sim_step);
  const double due = std::floor(owed / step + 0.5);
  const int steps = due < 1 ? 0 : due > max_catch_up_steps ? max_catch_up_steps : static_cast<int>(due);
  owed -= steps * step;
  return steps;
}
