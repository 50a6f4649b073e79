// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/traffic_change.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "sim/traffic.h"

namespace {

// wave_factor's shape: 1 − depth · congestion · (½ + ½ sin(phase + clock / period)).
constexpr double wave_depth = 0.95;
constexpr double wave_period = 150.0;
constexpr double thresholds[] = {slow_traffic_below, heavy_traffic_below};
constexpr double two_pi = 2 * std::numbers::pi;

}  // namespace

double next_tint_change(const Edge& edge, double clock) {
  double soonest = std::numeric_limits<double>::infinity();
  const double amplitude = wave_depth * static_cast<double>(edge.congestion);
  if (!(amplitude > 0)) return soonest;
  const double angle = static_cast<double>(edge.phase) + clock / wave_period;
  for (const double threshold : thresholds) {
    // The factor is below the threshold while sin(angle) is above s.
    const double s = 2 * (1 - threshold) / amplitude - 1;
    if (!(s > -1 && s < 1)) continue;
    const double root = std::asin(s);
    for (const double crossing : {root, std::numbers::pi - root}) {
      double ahead = std::fmod(crossing - angle, two_pi);
      if (ahead < 0) ahead += two_pi;
      if (ahead < 1e-9) ahead += two_pi;  // the crossing just passed
      soonest = std::min(soonest, ahead * wave_period);
    }
  }
  return soonest;
}

double next_tint_change(const City& city, double clock) {
  double soonest = std::numeric_limits<double>::infinity();
  for (const Edge& e : city.edges) soonest = std::min(soonest, next_tint_change(e, clock));
  return soonest;
}
