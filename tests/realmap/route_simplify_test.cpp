// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/xorshift.h"
#include "realmap/route_drawing.h"
#include "services/route_geometry.h"
#include "support/meridian_route.h"

namespace {

double segment_distance(WorldPoint p, WorldPoint a, WorldPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double u = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy);
}

TEST(RouteSimplify, SmallCasesAndTheToleranceEdge) {
  const WorldPoint a{0, 0}, b{10, 0};
  EXPECT_TRUE(simplified({}, 1).empty());
  EXPECT_EQ(simplified({a}, 1), (std::vector<uint32_t>{0}));
  EXPECT_EQ(simplified({a, b}, 1), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(simplified({a, {5, 0}, {7, 0}, b}, 1), (std::vector<uint32_t>{0, 3}));  // straight: the ends
  EXPECT_EQ(simplified({a, {5, 0.99}, b}, 1), (std::vector<uint32_t>{0, 2}));      // under the tolerance
  EXPECT_EQ(simplified({a, {5, 1.0}, b}, 1), (std::vector<uint32_t>{0, 1, 2}));    // at it: kept
  EXPECT_EQ(simplified({a, {15, 0.5}, b}, 1), (std::vector<uint32_t>{0, 1, 2}));   // beyond the end: 5 away
  EXPECT_EQ(simplified({a, a, a}, 1), (std::vector<uint32_t>{0, 2}));              // a point repeated
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<uint32_t> with_nan = simplified({a, {nan, nan}, {5, 3}, b}, std::nan(""));
  EXPECT_EQ(with_nan.front(), 0u);  // ends, whatever a broken answer holds
  EXPECT_EQ(with_nan.back(), 3u);
}

// Every point left out lies within the tolerance of the kept line: the drawn line is off by less than
// half a screen point at its level, for a long wiggly itinerary.
TEST(RouteSimplify, NoPointLeftOutMovesTheLineByTheTolerance) {
  RouteInfo r = meridian_route(20000, 1200, 2.3692, 48.8532, 10);
  Xorshift64 g{0x1234567890ABCDEFull};
  for (WorldPoint& p : r.points) p.x += (g.uniform() - 0.5) * 2e-5;  // a few metres of wiggle
  RouteDrawings drawings;
  for (double zoom : {12.0, 14.5, 16.5, 19.0}) {
    SCOPED_TRACE(zoom);
    const std::vector<uint32_t>& kept = drawings.kept(ItineraryKey{1, 0}, r, zoom);
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept.front(), 0u);
    EXPECT_EQ(kept.back(), r.points.size() - 1);
    EXPECT_LT(kept.size(), r.points.size());
    const double tolerance = 0.5 / std::exp2(std::ceil(zoom));
    for (size_t k = 0; k + 1 < kept.size(); ++k)
      for (uint32_t i = kept[k] + 1; i < kept[k + 1]; ++i)
        ASSERT_LT(segment_distance(r.points[i], r.points[kept[k]], r.points[kept[k + 1]]), tolerance) << i;
    EXPECT_EQ(&drawings.kept(ItineraryKey{1, 0}, r, zoom), &kept);  // made once per level
  }
}

}  // namespace
