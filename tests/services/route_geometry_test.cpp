// SPDX-License-Identifier: GPL-3.0-or-later
// Ground distances and the two operations on an itinerary: where it is after d metres, and how far along
// it a point lies.
#include "services/route_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Haversine, GreatCircleOnAnEarthOf6371Kilometres) {
  const double one_degree = 6371000.0 * 3.141592653589793 / 180.0;
  EXPECT_NEAR(haversine(0, 0, 1, 0), one_degree, 1e-6);
  EXPECT_NEAR(haversine(0, 0, 0, 1), one_degree, 1e-6);
  // Along the 60th parallel a degree is half as long, and the great circle cuts it a little short.
  EXPECT_NEAR(haversine(60, 10, 60, 11), one_degree / 2 - 0.53, 0.01);
  EXPECT_EQ(haversine(48.8566, 2.3522, 48.8566, 2.3522), 0);
  EXPECT_NEAR(haversine(48.8566, 2.3522, 45.7578, 4.832), haversine(45.7578, 4.832, 48.8566, 2.3522), 1e-6);
  EXPECT_NEAR(haversine(48.8566, 2.3522, 45.7578, 4.832), 392.0e3, 100);  // Paris to Lyon
  EXPECT_NEAR(haversine(0, 0, 0, 180), 6371000.0 * 3.141592653589793, 1e-3);

  const WorldPoint a = world_from_lon_lat(2.3692, 48.8532), b = world_from_lon_lat(2.3522, 48.8566);
  EXPECT_NEAR(ground_distance(a, b), haversine(48.8532, 2.3692, 48.8566, 2.3522), 1e-6);
}

// (10, 10) → 100 m east → the same point again → 200 m south.
RouteInfo kinked() {
  RouteInfo r;
  r.points = {{10, 10}, {10.001, 10}, {10.001, 10}, {10.001, 10.002}};
  r.cumulative = {0, 100, 100, 300};
  r.length = 300;
  return r;
}

TEST(PointAt, ClampsToTheEndsAndInterpolatesWithinTheSegment) {
  const RouteInfo r = kinked();
  struct Case {
    double d;
    WorldPoint pos;
    float hx, hy;
  } cases[] = {
      {-5, {10, 10}, 1, 0},                // before the start: the first point
      {0, {10, 10}, 1, 0},
      {50, {10.0005, 10}, 1, 0},
      {100, {10.001, 10}, 0, 0},           // the last point at 100 m begins a segment without length
      {200, {10.001, 10.001}, 0, 1},
      {300, {10.001, 10.002}, 0, 1},
      {1e9, {10.001, 10.002}, 0, 1},       // beyond the end: the last point, heading of the last segment
  };
  for (const Case& c : cases) {
    RoutePoint p = point_at(r, c.d);
    EXPECT_NEAR(p.pos.x, c.pos.x, 1e-12) << c.d;
    EXPECT_NEAR(p.pos.y, c.pos.y, 1e-12) << c.d;
    EXPECT_NEAR(p.heading_x, c.hx, 1e-6) << c.d;
    EXPECT_NEAR(p.heading_y, c.hy, 1e-6) << c.d;
  }

  RouteInfo diagonal;
  diagonal.points = {{0, 0}, {3, -4}};
  diagonal.cumulative = {0, 5};
  diagonal.length = 5;
  RoutePoint p = point_at(diagonal, 1);
  EXPECT_NEAR(p.pos.x, 0.6, 1e-12);
  EXPECT_NEAR(p.pos.y, -0.8, 1e-12);
  EXPECT_FLOAT_EQ(p.heading_x, 0.6f);
  EXPECT_FLOAT_EQ(p.heading_y, -0.8f);
}

// Metres per world unit near Lyon, where the test routes lie.
const WorldPoint lyon = world_from_lon_lat(4.832, 45.7578);
const double unit = std::cos(45.7578 * 0.017453292519943295) * 40075016.686 / 256;
WorldPoint offset(WorldPoint p, double east, double south) { return {p.x + east / unit, p.y + south / unit}; }

TEST(Along, DistanceAlongTheRouteOfPointsWithinTwentyFiveMetres) {
  // 1,000 m east, then a 200 m segment further east.
  RouteInfo r;
  r.points = {lyon, offset(lyon, 1000, 0), offset(lyon, 1200, 0)};
  r.cumulative = {0, 1000, 1200};
  r.length = 1200;
  struct Case {
    double east, south;
    std::optional<double> at;
  } cases[] = {
      {1100, -10, 1100},           // 10 m beside the middle of the second segment
      {1100, 10, 1100},
      {1100, -30, std::nullopt},   // 30 m away
      {500, 24.9, 500},
      {500, 25.1, std::nullopt},
      {-10, 0, 0},                 // just before the start
      {1210, 5, 1200},             // just past the end
      {-30, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> at = along(r, offset(lyon, c.east, c.south));
    ASSERT_EQ(at.has_value(), c.at.has_value()) << c.east << ", " << c.south;
    if (at) {
      EXPECT_NEAR(*at, *c.at, 0.05) << c.east << ", " << c.south;
    }
  }

  RouteInfo single;
  single.points = {lyon};
  single.cumulative = {0};
  EXPECT_FALSE(along(single, lyon));
  EXPECT_FALSE(along(RouteInfo{}, lyon));
}

TEST(Along, NearestSegmentWinsAndTheEarlierOneOnATie) {
  // There and back on the same line; dyadic coordinates keep both distances exactly equal.
  const double step = std::ldexp(1.0, -13);
  RouteInfo r;
  r.points = {{100, 100}, {100 + step, 100}, {100, 100}};
  r.cumulative = {0, 100, 200};
  r.length = 200;
  std::optional<double> at = along(r, {100 + step / 4, 100 + std::ldexp(1.0, -20)});
  ASSERT_TRUE(at);
  EXPECT_DOUBLE_EQ(*at, 25);

  // A loop passing twice near a point: the closer pass wins.
  RouteInfo loop;
  loop.points = {lyon, offset(lyon, 400, 0), offset(lyon, 400, 20), offset(lyon, 0, 20)};
  loop.cumulative = {0, 400, 420, 820};
  loop.length = 820;
  at = along(loop, offset(lyon, 100, 15));
  ASSERT_TRUE(at);
  EXPECT_NEAR(*at, 720, 0.05);
}

}  // namespace
