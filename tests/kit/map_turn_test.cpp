// SPDX-License-Identifier: GPL-3.0-or-later
// A map shown turned: its picture to the screen and back at several headings, where the car sits, and
// the easing of the turn from frame to frame.
#include "kit/map_turn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "kit/paint.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double degree = pi / 180;
const ScreenRect map{{360, 0}, {1360, 840}};

TEST(MapTurn, PictureToScreenAndBackAtSeveralHeadings) {
  struct Case {
    double heading;
    double lift;
  };
  const std::vector<ImVec2> points = {map.min, map.max, ImVec2(860, 420), ImVec2(361.5f, 839), ImVec2(-2000, 5000),
                                      ImVec2(1234.25f, 17.75f)};
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{37 * degree, 1}, Case{pi / 2, 0.5}, Case{pi, 1},
                       Case{-135 * degree, 1}, Case{3.1, 0.2}}) {
    const MapTurn turn = map_turn(map, c.heading, c.lift);
    for (ImVec2 p : points) {
      const ImVec2 there = turn.picture(turn.screen(p)), back = turn.screen(turn.picture(p));
      EXPECT_NEAR(there.x, p.x, 1e-3) << c.heading << " " << p.x;
      EXPECT_NEAR(there.y, p.y, 1e-3) << c.heading << " " << p.y;
      EXPECT_NEAR(back.x, p.x, 1e-3) << c.heading << " " << p.x;
      EXPECT_NEAR(back.y, p.y, 1e-3) << c.heading << " " << p.y;
      const TurnPoint o = turn.offset_of(p.x, p.y), s = turn.screen_of(o.x, o.y);
      EXPECT_NEAR(s.x, p.x, 1e-9);
      EXPECT_NEAR(s.y, p.y, 1e-9);
    }
    // The heading points up, the picture's centre lands `lift` of the way down to 70 %, and a drag turned
    // back into the picture moves the picture with the pointer.
    const ImVec2 ahead = turn.screen_vector(ImVec2(static_cast<float>(std::sin(c.heading)),
                                                   static_cast<float>(-std::cos(c.heading))));
    EXPECT_NEAR(ahead.x, 0, 1e-6) << c.heading;
    EXPECT_NEAR(ahead.y, -1, 1e-6) << c.heading;
    const ImVec2 pivot = turn.screen(ImVec2(860, 420));
    EXPECT_NEAR(pivot.x, 860, 1e-3);
    EXPECT_NEAR(pivot.y, 420 + c.lift * (588 - 420), 1e-3);
    const ImVec2 p(700, 300), drag(40, -25);
    const ImVec2 moved = turn.screen(turn.picture(p) + turn.picture_vector(drag));
    EXPECT_NEAR(moved.x, p.x + drag.x, 1e-3);
    EXPECT_NEAR(moved.y, p.y + drag.y, 1e-3);
  }
}

TEST(MapTurn, NoTurnLeavesEveryPointAsItWas) {
  const MapTurn none = map_turn(map, 0, 0);
  EXPECT_FALSE(none.turned);
  for (ImVec2 p : {ImVec2(360.1f, 0.3f), ImVec2(1e6f, -3.7f)}) {
    EXPECT_EQ(none.screen(p).x, p.x);
    EXPECT_EQ(none.picture(p).y, p.y);
  }
  const PictureBox box = shown_box(none, map);
  EXPECT_EQ(box.x0, 360);
  EXPECT_EQ(box.y1, 840);
}

// The turned map in the picture: a box just outside one of its corners meets the upright box around it
// but not the map itself.
TEST(MapTurn, CullingFollowsTheTurnedMap) {
  const MapTurn turn = map_turn(map, 37 * degree, 1);
  const PictureBox shown = shown_box(turn, map);
  const TurnPoint top_left = turn.offset_of(map.min.x, map.min.y);
  const double x = turn.centre.x + top_left.x, y = turn.centre.y + top_left.y;
  EXPECT_TRUE(meets_map(turn, map, PictureBox{x - 1, y - 1, x + 1, y + 1}));
  EXPECT_FALSE(meets_map(turn, map, PictureBox{shown.x0, shown.y0, shown.x0 + 20, shown.y0 + 20}));
  EXPECT_FALSE(meets_map(turn, map, PictureBox{shown.x1 + 1, y, shown.x1 + 30, y + 30}));
  EXPECT_TRUE(meets_map(turn, map, PictureBox{0, 0, 4000, 4000}));  // around the whole map
}

TEST(TurnEase, BendsTurnTheMapInHalfASecondTheShortestWayRound) {
  struct Case {
    double from, to;
  };
  for (const Case c : {Case{0, pi / 2}, Case{170 * degree, -170 * degree}, Case{-170 * degree, 170 * degree},
                       Case{10 * degree, -80 * degree}, Case{-pi / 2, pi}}) {
    const double bend = std::fabs(turn_between(c.from, c.to));
    ASSERT_LE(bend, pi / 2 + 1e-12);
    TurnEase ease{c.from, 1};
    const TurnEase target{c.to, 1};
    for (int frame = 1; frame <= 30; ++frame) {
      ease_turn(ease, target, 1.0 / 60);
      const double left = std::fabs(turn_between(ease.heading, c.to));
      // Never the long way: what is left only shrinks, and stays within the bend.
      EXPECT_LE(left, bend) << c.from << " frame " << frame;
      EXPECT_LE(std::fabs(turn_between(c.from, ease.heading)), bend + 1e-9) << c.from << " frame " << frame;
      if (frame == 6) {
        EXPECT_GT(left, 0.5 * bend) << c.from;  // a tenth of a second in, not half done
      }
    }
    EXPECT_LT(std::fabs(turn_between(ease.heading, c.to)), 0.05 * bend) << c.from;
    EXPECT_GT(ease.heading, -pi);
    EXPECT_LE(ease.heading, pi);
  }
}

// Heading-up only while following the car in a drive; a drag holds the turn; north-up comes back exactly.
TEST(TurnEase, TargetsAndTheWayBackToNorthUp) {
  const TurnEase now{0.4, 0.6};
  struct Case {
    MapOrientation orientation;
    bool driving, follow;
    std::optional<double> car;
    double heading, lift;
  };
  for (const Case c : {Case{MapOrientation::NorthUp, true, true, 1.0, 0, 0},
                       Case{MapOrientation::HeadingUp, true, true, 1.0, 1.0, 1},
                       Case{MapOrientation::HeadingUp, true, false, 1.0, 0.4, 1},
                       Case{MapOrientation::HeadingUp, true, true, std::nullopt, 0.4, 1},
                       Case{MapOrientation::HeadingUp, false, true, 1.0, 0, 0}}) {
    const TurnEase t = turn_target(c.orientation, c.driving, c.follow, c.car, now);
    EXPECT_EQ(t.heading, c.heading);
    EXPECT_EQ(t.lift, c.lift);
  }
  TurnEase ease{2.5, 1};
  for (int frame = 0; frame < 180; ++frame) ease_turn(ease, TurnEase{}, 1.0 / 60);
  EXPECT_EQ(ease.heading, 0);
  EXPECT_EQ(ease.lift, 0);
  EXPECT_FALSE(map_turn(map, ease.heading, ease.lift).turned);
  EXPECT_NEAR(*heading_of(1, 0), pi / 2, 1e-12);  // east, clockwise from north
  EXPECT_NEAR(*heading_of(0, 1), pi, 1e-12);      // south, y growing downwards
  EXPECT_FALSE(heading_of(0, 0));
}

}  // namespace
