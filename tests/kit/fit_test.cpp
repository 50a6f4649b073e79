// SPDX-License-Identifier: GPL-3.0-or-later
// A fitted view keeps its point (the destination) clear of the map's own controls, shrinking towards
// its centre no more than it must.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/fit.h"

namespace {

const ScreenRect map{{0, 0}, {1000, 800}};  // its centre at (500, 400)
const std::vector<ScreenRect> controls = {
    {{938, 16}, {984, 146}},   // a zoom card at the top right
    {{16, 666}, {130, 696}},   // a scale bar at the bottom left
    {{860, 740}, {980, 780}},  // a button at the bottom right
};
constexpr float clearance = 30;

bool clear_of(ImVec2 p, const ScreenRect& r) {
  return p.x <= r.min.x - clearance || p.x >= r.max.x + clearance || p.y <= r.min.y - clearance ||
         p.y >= r.max.y + clearance;
}

TEST(Fit, TheDestinationIsKeptClearOfEveryControlAndNoFurther) {
  struct Case {
    const char* where;
    float dx, dy;  // map units from the view's centre, at scale 1
    bool moves;
  } cases[] = {
      {"in the open", -200, -100, false},
      {"under the zoom card", 455, -320, true},
      {"beside the zoom card, within the clearance", 410, -300, true},
      {"under the scale bar", -420, 280, true},
      {"under the button", 420, 360, true},
      {"straight up, no control there", 0, -380, false},
      {"straight right, below the zoom card", 470, 0, false},
  };
  for (const Case& c : cases) {
    const float s = clear_scale<float>(map, c.dx, c.dy, 1.0f, controls, clearance);
    const ImVec2 p(500 + s * c.dx, 400 + s * c.dy);
    EXPECT_LE(s, 1.0f) << c.where;
    EXPECT_EQ(s < 1.0f, c.moves) << c.where;
    for (const ScreenRect& r : controls) EXPECT_TRUE(clear_of(p, r)) << c.where;
    if (c.moves) {
      // One point further out and it would be under a control again.
      const float further = s + 1.0f / std::max(std::fabs(c.dx), std::fabs(c.dy));
      const ImVec2 q(500 + further * c.dx, 400 + further * c.dy);
      bool under = false;
      for (const ScreenRect& r : controls) under = under || !clear_of(q, r);
      EXPECT_TRUE(under) << c.where;
    }
  }
}

TEST(Fit, ControlsMetOneAfterAnotherAreAllPassed) {
  // Two controls on the same line from the centre: clearing the outer one lands under the inner one.
  const std::vector<ScreenRect> row = {{{900, 380}, {960, 420}}, {{780, 380}, {840, 420}}};
  const float s = clear_scale<float>(map, 450, 0, 1.0f, row, clearance);
  const float x = 500 + s * 450;
  EXPECT_LE(x, 780 - clearance);
  EXPECT_GT(x, 780 - clearance - 1);
}

TEST(Fit, AControlOverTheCentreOrAPointAtTheCentreChangesNothing) {
  const std::vector<ScreenRect> middle = {{{480, 380}, {520, 420}}};
  EXPECT_FLOAT_EQ(clear_scale<float>(map, 10, 5, 1.3f, middle, clearance), 1.3f);
  EXPECT_FLOAT_EQ(clear_scale<float>(map, 0, 0, 1.3f, controls, clearance), 1.3f);
  EXPECT_DOUBLE_EQ(clear_scale<double>(map, 455, -320, 2.0, {}, 30.0), 2.0);
}

}  // namespace
