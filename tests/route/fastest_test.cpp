// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/fastest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "sim/traffic.h"
#include "city/cities.h"
#include "city/generate.h"
#include "support/hand_city.h"

namespace {

using Costs = std::vector<std::optional<float>>;
constexpr std::optional<float> closed = std::nullopt;
constexpr float inf = std::numeric_limits<float>::infinity();

// Four nodes in a square: 0 north-west, 1 north-east, 2 south-east, 3 south-west.
// Edges: 0 north (0-1), 1 east (1-2), 2 west (0-3), 3 south (3-2), optionally 4 (2-4) to a fifth node.
// Positions play no part in the search; the costs come from each test.
City square(bool with_tail = false) {
  std::vector<Vec2> nodes = {{0, 0}, {170, 0}, {170, 170}, {0, 170}};
  std::vector<Road> roads = {{0, 1, 170, 0, "Nord"}, {1, 2, 170, 0, "Est"}, {0, 3, 170, 0, "Ouest"},
                             {3, 2, 170, 0, "Sud"}};
  if (with_tail) {
    nodes.push_back({340, 170});
    roads.push_back({2, 4, 170, 0, "Queue"});
  }
  return hand_city(nodes, roads);
}

auto rule(const Costs& costs) {
  return [&costs](size_t e) { return costs[e]; };
}

// Every edge i of the path joins nodes i and i + 1, from start to goal.
void expect_well_formed(const City& city, const Path& path, size_t start, size_t goal) {
  ASSERT_FALSE(path.nodes.empty());
  ASSERT_EQ(path.edges.size() + 1, path.nodes.size());
  EXPECT_EQ(path.nodes.front(), start);
  EXPECT_EQ(path.nodes.back(), goal);
  for (size_t i = 0; i < path.edges.size(); ++i) {
    const Edge& e = city.edges[path.edges[i]];
    bool forward = e.a == path.nodes[i] && e.b == path.nodes[i + 1];
    bool backward = e.b == path.nodes[i] && e.a == path.nodes[i + 1];
    EXPECT_TRUE(forward || backward) << "edge " << path.edges[i] << " at step " << i;
  }
}

TEST(FastestTest, StartEqualToGoalIsTheOneNodePathWhateverTheCosts) {
  const City city = square();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Costs rules[] = {{1, 1, 1, 1}, {closed, closed, closed, closed}, {-5, -5, -5, -5}, {nan, 0, inf, -1}};
  for (const Costs& costs : rules) {
    for (size_t node = 0; node < city.nodes.size(); ++node) {
      std::optional<Path> path = fastest(city, node, node, rule(costs));
      ASSERT_TRUE(path) << "node " << node;
      EXPECT_EQ(path->nodes, std::vector<size_t>{node});
      EXPECT_TRUE(path->edges.empty());
    }
  }
}

TEST(FastestTest, GoalBehindUnusableEdgesIsUnreachable) {
  struct Case {
    const char* what;
    Costs costs;
    size_t goal;
  };
  const Case cases[] = {
      {"both edges of the goal closed", {1, closed, 1, closed}, 2},
      {"every edge closed", {closed, closed, closed, closed}, 1},
      {"an infinite cost never improves +inf", {inf, 1, closed, 1}, 1},
  };
  const City city = square();
  for (const Case& c : cases) EXPECT_FALSE(fastest(city, 0, c.goal, rule(c.costs))) << c.what;

  // A node without any edge.
  City island = square();
  island.nodes.push_back({{}, {500, 500}});
  const Costs open = {1, 1, 1, 1};
  EXPECT_FALSE(fastest(island, 0, 4, rule(open)));
  EXPECT_FALSE(fastest(island, 4, 0, rule(open)));
}

// Routes within one millisecond of each other share a queue key; the smaller node index then comes
// out first, and equal distances keep the first relaxation (edge list order).
TEST(FastestTest, TiesBelowOneMillisecondFollowKeyThenNodeThenEdgeOrder) {
  struct Case {
    const char* what;
    size_t start;
    size_t goal;
    Costs costs;  // edges 0 north, 1 east, 2 west, 3 south
    std::vector<size_t> nodes;
  };
  const Case cases[] = {
      // Goal 1 reached directly at 1.0009 s (key 1000); via 3 and 2 it would cost 1.0006 s, but node 2
      // (key 1000 too) has the larger index, so the goal comes out first and the search stops.
      {"goal before a larger-index node of the same key", 0, 1, {1.0009f, 0.0005f, 0.5f, 0.5001f}, {0, 1}},
      // Mirror: goal 3 at 1.0009 s directly; node 2 (key 1000) has the smaller index, comes out
      // first and improves the goal to 1.0006 s.
      {"smaller-index node of the same key improves the goal", 0, 3, {0.5f, 0.5001f, 1.0009f, 0.0005f},
       {0, 1, 2, 3}},
      // Different keys but 0.3 ms apart: both are relaxed before the goal leaves the queue and the
      // strictly smaller distance wins.
      {"strictly smaller distance wins", 0, 2, {1.0f, 1.0f, 1.0f, 0.9997f}, {0, 3, 2}},
      // Exactly equal distances: the first relaxation stays (node 1 comes out before node 3).
      {"equal distances keep the first relaxation", 0, 2, {1.0f, 1.0f, 1.0f, 1.0f}, {0, 1, 2}},
      {"equal distances, other direction", 2, 0, {1.0f, 1.0f, 1.0f, 1.0f}, {2, 1, 0}},
  };
  const City city = square();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<Path> path = fastest(city, c.start, c.goal, rule(c.costs));
    ASSERT_TRUE(path);
    expect_well_formed(city, *path, c.start, c.goal);
    EXPECT_EQ(path->nodes, c.nodes);
  }
}

TEST(FastestTest, ParallelEdgesOfEqualCostKeepTheFirstListed) {
  City city;
  city.nodes = {{{0, 1}, {0, 0}}, {{0, 1}, {170, 0}}};
  city.edges = {Edge{"Haut", 0, 1, 170}, Edge{"Bas", 0, 1, 170}};
  const Costs equal = {2, 2};
  const Costs second_cheaper = {2, 1.9999f};
  EXPECT_EQ(fastest(city, 0, 1, rule(equal))->edges, std::vector<size_t>{0});
  EXPECT_EQ(fastest(city, 0, 1, rule(second_cheaper))->edges, std::vector<size_t>{1});
}

TEST(FastestTest, ExpensiveEdgeIsUsedWhenItIsTheOnlyConnection) {
  // With the south edge closed, the east edge is the only way into node 2; its cost goes up to
  // products beyond the largest key.
  const City city = square();
  for (float expensive : {1e3f, 1e6f, 1e18f, 1e30f, 3e38f}) {
    const Costs costs = {1, expensive, 1, closed};
    std::optional<Path> path = fastest(city, 0, 2, rule(costs));
    ASSERT_TRUE(path) << expensive;
    EXPECT_EQ(path->edges, (std::vector<size_t>{0, 1})) << expensive;
  }
}

// The stale-entry test tolerates 10 ms: an entry overtaken by less than that is examined again, which
// the cost rule sees as a second question about the edges of its node.
TEST(FastestTest, EntriesOvertakenByMoreThanTenMillisecondsAreSkipped) {
  struct Case {
    const char* what;
    float south;  // node 2 is first reached via 1 at 1.1 s, then via 3 at 0.2 s + south
    int tail_questions;
  };
  const Case cases[] = {
      {"overtaken by 50 ms: skipped", 0.85f, 1},
      {"overtaken by 5 ms: examined again", 0.895f, 2},
  };
  const City city = square(true);
  for (const Case& c : cases) {
    const Costs costs = {0.1f, 1.0f, 0.2f, c.south, 10.0f};
    int tail_questions = 0;
    std::optional<Path> path = fastest(city, 0, 4, [&](size_t e) {
      if (e == 4) ++tail_questions;
      return costs[e];
    });
    ASSERT_TRUE(path) << c.what;
    EXPECT_EQ(path->nodes, (std::vector<size_t>{0, 3, 2, 4})) << c.what;
    EXPECT_EQ(tail_questions, c.tail_questions) << c.what;
  }
}

TEST(FastestTest, MillisecondKeyTruncatesAndSaturates) {
  struct Case {
    float seconds;
    uint64_t key;
  };
  const uint64_t top = std::numeric_limits<uint64_t>::max();
  const Case cases[] = {
      {0.0f, 0},
      {1.0f, 1000},
      {0.0015f, 1},  // 1.5 ms
      {0.0009f, 0},
      {0.01f, 10},  // 0.0099999998 s: the product is rounded to 32 bits before the truncation
      {12.3456f, 12345},
      {-1.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1099511627776.0f, 1099511627776000ull},       // 2^40 s: the product is exact
      {18014398509481984.0f, 18014398509481984000ull},  // 2^54 s: just below 2^64 ms
      {36028797018963968.0f, top},                    // 2^55 s: beyond the largest key
      {inf, top},
  };
  for (const Case& c : cases) EXPECT_EQ(millisecond_key(c.seconds), c.key) << c.seconds;
}

// Across every catalogue city, from the first place to every node, the path found costs what the
// cheapest path costs (found here by plain relaxation in 64 bits), up to the millisecond of the keys.
TEST(FastestTest, CatalogueRoutesAreCheapestWithinAMillisecond) {
  for (const CityConfig& recipe : cities::all()) {
    const City city = generate(recipe);
    const EdgeTimes times = edge_times(city, {}, 777.0, false);
    const size_t start = city.places[0].node;

    std::vector<double> best(city.nodes.size(), std::numeric_limits<double>::infinity());
    best[start] = 0;
    for (bool changed = true; changed;) {
      changed = false;
      for (size_t e = 0; e < city.edges.size(); ++e) {
        const Edge& edge = city.edges[e];
        double c = *times(e);
        for (auto [from, to] : {std::pair{edge.a, edge.b}, std::pair{edge.b, edge.a}})
          if (best[from] + c < best[to]) {
            best[to] = best[from] + c;
            changed = true;
          }
      }
    }

    for (size_t goal = 0; goal < city.nodes.size(); ++goal) {
      std::optional<Path> path = fastest(city, start, goal, times);
      ASSERT_TRUE(path) << city.name << " node " << goal;
      expect_well_formed(city, *path, start, goal);
      double cost = 0;
      for (size_t e : path->edges) cost += *times(e);
      EXPECT_NEAR(cost, best[goal], 0.005) << city.name << " node " << goal;
    }
  }
}

}  // namespace
