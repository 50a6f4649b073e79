// SPDX-License-Identifier: GPL-3.0-or-later
// The wait after a press that changed a panel: as long as a double click, never shorter than 0.5 s.
#include <gtest/gtest.h>

#include "kit/press_guard.h"

namespace {

TEST(PressGuard, WaitsTheToolkitsDoubleClickTimeButNoLessThanHalfASecond) {
  const struct {
    double toolkit, wait;
  } cases[] = {{0.30, 0.5}, {0.5, 0.5}, {0.8, 0.8}};
  for (const auto& c : cases) EXPECT_EQ(double_click_seconds(c.toolkit), c.wait) << c.toolkit;
}

TEST(PressGuard, HoldsFromTheChangeUntilTheWaitIsOver) {
  PressGuard guard;
  EXPECT_FALSE(guard.holds(0, 0.5));  // nothing was pressed yet
  guard.changed(10);
  const struct {
    double now;
    bool holds;
  } cases[] = {{10, true}, {10.1, true}, {10.49, true}, {10.5, false}, {14, false}};
  for (const auto& c : cases) EXPECT_EQ(guard.holds(c.now, 0.5), c.holds) << c.now;
  guard.changed(20);
  EXPECT_TRUE(guard.holds(20.2, 0.5));  // a later change starts the wait again
}

}  // namespace
