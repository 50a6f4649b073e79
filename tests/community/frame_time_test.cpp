// SPDX-License-Identifier: GPL-3.0-or-later
// The time a frame hands the simulations: a hitch counts at most 0.1 s, a wait the loop chose in full.
#include <gtest/gtest.h>

#include "community/clock.h"

namespace {

TEST(FrameTime, HitchesAreCappedAndChosenWaitsAreNot) {
  const struct {
    bool fixed_step;
    float stable_dt;
    double waited;
    float dt;
  } rows[] = {
      {false, 1.0f / 60.0f, 0, 1.0f / 60.0f},
      {false, 2.0f, 0, 0.1f},        // a hitch of 2 s
      {false, 2.0f, 1.99, 2.0f},     // a wait of 1.99 s, then 10 ms of work
      {false, 3.5f, 3.0, 3.1f},      // a wait of 3 s, and a hitch of 0.5 s on top
      {false, 600.0f, 600.0, 600.0f},  // out of sight for ten minutes
      {true, 2.0f, 1.99, 1.0f / 60.0f},  // a screenshot run: always 1/60 s
  };
  for (const auto& row : rows)
    EXPECT_NEAR(frame_dt(row.fixed_step, row.stable_dt, row.waited), row.dt, 1e-4)
        << row.stable_dt << " s of which " << row.waited << " s waited";
}

TEST(FrameTime, FixedStepsFollowTimeToTheNearestStep) {
  FixedSteps s;
  EXPECT_EQ(s.take(sim_step), 1);
  EXPECT_EQ(s.owed, 0.0) << "a frame of exactly 1/60 s is exactly one step";
  EXPECT_EQ(s.take(0.0197), 1);  // jitter either side of 1/60 s still takes one step a frame
  EXPECT_EQ(s.take(0.0137), 1);
  EXPECT_EQ(s.take(3.2), 192);
  EXPECT_EQ(s.take(0.004), 0);
  EXPECT_EQ(s.take(-1.0), 0) << "time never runs back";
  int total = 0;
  FixedSteps t;
  for (int i = 0; i < 1000; ++i) total += t.take(0.0123);
  EXPECT_EQ(total, 738);  // 12.3 s
}

}  // namespace
