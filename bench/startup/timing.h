// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What both start-up programs measure with, so that scripts/bench sets their keys side by side.
#include <time.h>

#include <chrono>
#include <cstdlib>

using StartupClock = std::chrono::steady_clock;

inline double ms(StartupClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Milliseconds since the launcher took RAVELUNE_BENCH_EXEC_NS (wall-clock nanoseconds) just before starting
// this process: the loader's and the libraries' share; -1 when it is not set.
inline double since_exec_ms() {
  const char* stamp = std::getenv("RAVELUNE_BENCH_EXEC_NS");
  if (!stamp) return -1;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long double then = std::strtold(stamp, nullptr);
  return static_cast<double>((static_cast<long double>(now.tv_sec) * 1e9L + now.tv_nsec - then) / 1e6L);
}
