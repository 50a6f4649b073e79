// SPDX-License-Identifier: GPL-3.0-or-later
// When a road's traffic tint next changes, against the tints themselves sampled every 10 ms.
#include <gtest/gtest.h>

#include "city/cities.h"
#include "city/generate.h"
#include "sim/traffic.h"
#include "sim/traffic_change.h"

namespace {

TrafficTint wave_tint(const Edge& e, double clock) { return traffic_tint(wave_factor(e, clock)); }

TEST(TrafficChange, TheNextTintChangeIsWhenTheWaveCrossesAThreshold) {
  const City city = generate(cities::all()[0]);
  int roads_that_change = 0;
  for (const double start : {0.0, 417.3, 5000.0}) {
    for (const Edge& e : city.edges) {
      const double predicted = next_tint_change(e, start);
      const TrafficTint first = wave_tint(e, start + 0.001);
      if (std::isinf(predicted)) {
        for (double t = start; t < start + 1000.0; t += 1.0) ASSERT_EQ(wave_tint(e, t), first);
        continue;
      }
      ++roads_that_change;
      ASSERT_LT(predicted, 1000.0);  // within one period of the wave (942 s)
      double t = start + 0.001;
      while (t < start + predicted - 0.01) {
        ASSERT_EQ(wave_tint(e, t), first) << "a change before the predicted one, at " << t - start;
        t += 0.01;
      }
      EXPECT_NE(wave_tint(e, start + predicted + 0.01), first) << "no change at " << predicted;
    }
  }
  EXPECT_GT(roads_that_change, 100);
  double soonest = next_tint_change(city, 417.3);
  for (const Edge& e : city.edges) EXPECT_LE(soonest, next_tint_change(e, 417.3));
}

}  // namespace
