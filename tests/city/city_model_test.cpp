// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "city/city.h"
#include "support/hand_city.h"

namespace {

constexpr float kFloatMax = 3.4028235e38f;

// A 100 m square: edge 0 north (0-1), 1 east (1-2), 2 west (0-3), 3 south (3-2).
City square() {
  return hand_city({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                   {{0, 1, 100, 0, "Nord"}, {1, 2, 100, 0, "Est"}, {0, 3, 100, 0, "Ouest"}, {3, 2, 100, 0, "Sud"}});
}

struct NearestCase {
  const char* what;
  Vec2 p;
  size_t edge;
  float t;
  float distance;
};

class NearestEdgeOnSquare : public testing::TestWithParam<NearestCase> {};

TEST_P(NearestEdgeOnSquare, FindsEdgePositionAndDistance) {
  const NearestCase& c = GetParam();
  SCOPED_TRACE(c.what);
  EdgeHit hit = nearest_edge(square(), c.p);
  EXPECT_EQ(hit.edge, c.edge);
  EXPECT_EQ(hit.t, c.t);
  EXPECT_FLOAT_EQ(hit.distance, c.distance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestEdgeOnSquare,
    testing::Values(
        // On a node shared by several edges the lowest index wins, at its end.
        NearestCase{"node 0 shared by edges 0 and 2", {0, 0}, 0, 0.0f, 0},
        NearestCase{"node 1 shared by edges 0 and 1", {100, 0}, 0, 1.0f, 0},
        NearestCase{"node 2 shared by edges 1 and 3", {100, 100}, 1, 1.0f, 0},
        // Beyond an end the position is clamped to exactly 0 or 1.
        NearestCase{"beyond the east end of edge 0", {130, -40}, 0, 1.0f, 50},
        NearestCase{"beyond the west end of edge 0", {-30, -40}, 0, 0.0f, 50},
        NearestCase{"beyond the south end of edge 1", {130, 140}, 1, 1.0f, 50},
        // Inside, the foot of the perpendicular.
        NearestCase{"above the middle of edge 0", {50, -20}, 0, 0.5f, 20},
        NearestCase{"inside, closest to the south edge", {50, 60}, 3, 0.5f, 40},
        NearestCase{"inside, as close to the north as to the east edge", {75, 25}, 0, 0.75f, 25}));

TEST(NearestEdge, WithoutEdgesReturnsTheLargestFiniteDistance) {
  City city;
  city.nodes = {{{}, {5, 5}}};
  EdgeHit hit = nearest_edge(city, {1, 2});
  EXPECT_EQ(hit.edge, 0u);
  EXPECT_EQ(hit.t, 0.0f);
  EXPECT_EQ(hit.distance, kFloatMax);
}

TEST(NearestEdge, ZeroLengthEdgeNeverWins) {
  City city;
  city.nodes = {{{0, 1}, {10, 10}}, {{0, 1}, {10, 10}}, {{2}, {500, 0}}, {{2}, {600, 0}}};
  city.edges = {Edge{"Point", 0, 1, 0}, Edge{"Loin", 0, 1, 0}, Edge{"Loin", 2, 3, 100}};
  // The point lies on the two degenerate edges, yet the far edge is the only candidate.
  EdgeHit hit = nearest_edge(city, {10, 10});
  EXPECT_EQ(hit.edge, 2u);
  EXPECT_EQ(hit.t, 0.0f);
  EXPECT_FLOAT_EQ(hit.distance, std::hypot(490.0f, 10.0f));

  city.edges.pop_back();
  hit = nearest_edge(city, {10, 10});
  EXPECT_EQ(hit.edge, 0u);
  EXPECT_EQ(hit.distance, kFloatMax);
}

TEST(NearestEdge, EqualDistancesKeepTheEarlierEdge) {
  City city;
  city.nodes = {{{0}, {0, 0}}, {{0}, {100, 0}}, {{1}, {0, 20}}, {{1}, {100, 20}}};
  city.edges = {Edge{"Haut", 2, 3, 100}, Edge{"Bas", 0, 1, 100}};
  EdgeHit hit = nearest_edge(city, {40, 10});
  EXPECT_EQ(hit.edge, 0u);
  EXPECT_FLOAT_EQ(hit.t, 0.4f);
  EXPECT_FLOAT_EQ(hit.distance, 10);
}

}  // namespace
