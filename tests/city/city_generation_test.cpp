// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "city/cities.h"
#include "city/generate.h"

namespace {

CityConfig small_recipe(size_t cols, size_t rows) {
  CityConfig config;
  config.places = {{"Maison", "Domicile", "M", 0, 0, {46, 125, 230}}};
  config.name = "Essai";
  config.tagline = "Une grille d'essai";
  config.ring_north = "Nord";
  config.ring_south = "Sud";
  config.ring_west = "Ouest";
  config.ring_east = "Est";
  config.mid_row_name = "Milieu";
  config.mid_col_name = "Centre";
  config.cols = cols;
  config.rows = rows;
  config.seed = 0x0123456789ABCDEF;
  return config;
}

bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool same_bits(Vec2 a, Vec2 b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y); }

void expect_identical(const City& a, const City& b) {
  ASSERT_EQ(a.nodes.size(), b.nodes.size());
  for (size_t i = 0; i < a.nodes.size(); ++i) {
    EXPECT_TRUE(same_bits(a.nodes[i].pos, b.nodes[i].pos)) << "node " << i;
    EXPECT_EQ(a.nodes[i].edges, b.nodes[i].edges) << "node " << i;
  }
  ASSERT_EQ(a.edges.size(), b.edges.size());
  for (size_t i = 0; i < a.edges.size(); ++i) {
    const Edge& x = a.edges[i];
    const Edge& y = b.edges[i];
    EXPECT_TRUE(x.name == y.name && x.a == y.a && x.b == y.b && x.road_class == y.road_class &&
                same_bits(x.length, y.length) && same_bits(x.congestion, y.congestion) &&
                same_bits(x.phase, y.phase))
        << "edge " << i;
  }
  ASSERT_EQ(a.blocks.size(), b.blocks.size());
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    EXPECT_EQ(a.blocks[i].kind, b.blocks[i].kind);
    for (size_t k = 0; k < 4; ++k) EXPECT_TRUE(same_bits(a.blocks[i].corners[k], b.blocks[i].corners[k]));
  }
  ASSERT_EQ(a.rivers.size(), b.rivers.size());
  for (size_t i = 0; i < a.rivers.size(); ++i) {
    EXPECT_EQ(a.rivers[i].name, b.rivers[i].name);
    ASSERT_EQ(a.rivers[i].points.size(), b.rivers[i].points.size());
    for (size_t k = 0; k < a.rivers[i].points.size(); ++k) {
      EXPECT_TRUE(same_bits(a.rivers[i].points[k], b.rivers[i].points[k]));
    }
  }
  ASSERT_EQ(a.places.size(), b.places.size());
  for (size_t i = 0; i < a.places.size(); ++i) {
    EXPECT_EQ(a.places[i].name, b.places[i].name);
    EXPECT_EQ(a.places[i].node, b.places[i].node);
    EXPECT_EQ(a.places[i].color, b.places[i].color);
  }
  EXPECT_EQ(a.sea, b.sea);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.cols, b.cols);
  EXPECT_TRUE(same_bits(a.width, b.width) && same_bits(a.height, b.height));
}

size_t reachable_from_first(const City& city) {
  std::vector<std::vector<size_t>> next(city.nodes.size());
  for (const Edge& e : city.edges) {
    next[e.a].push_back(e.b);
    next[e.b].push_back(e.a);
  }
  std::vector<bool> seen(city.nodes.size());
  std::vector<size_t> todo{0};
  seen[0] = true;
  size_t count = 1;
  while (!todo.empty()) {
    size_t n = todo.back();
    todo.pop_back();
    for (size_t m : next[n]) {
      if (!seen[m]) {
        seen[m] = true;
        ++count;
        todo.push_back(m);
      }
    }
  }
  return count;
}

// Full grid: every west-east and north-south neighbour pair.
size_t grid_segments(size_t cols, size_t rows) { return (cols - 1) * rows + cols * (rows - 1); }

TEST(Generate, SameRecipeGivesIdenticalCity) {
  std::vector<CityConfig> recipes = cities::all();
  recipes.push_back(small_recipe(5, 4));
  for (const CityConfig& recipe : recipes) {
    SCOPED_TRACE(recipe.name);
    expect_identical(generate(recipe), generate(recipe));
  }
}

TEST(Generate, ParisGridFacts) {
  City paris = generate(cities::all()[0]);
  EXPECT_EQ(paris.nodes.size(), 17u * 11u);
  EXPECT_EQ(paris.cols, 17u);
  EXPECT_EQ(paris.width, 2720.0f);
  EXPECT_EQ(paris.height, 1700.0f);
  EXPECT_EQ(paris.blocks.size(), 16u * 10u);
  EXPECT_EQ(paris.name, "Paris");
  EXPECT_FALSE(paris.sea.has_value());
  // Border node: jitter of at most 6 m from the first two draws of seed 0x5EED0001ABCD1234, worked out
  // by hand from the generator's shifts.
  EXPECT_EQ(paris.nodes[0].pos.x, -0x1.1c60acp+2f);
  EXPECT_EQ(paris.nodes[0].pos.y, 0x1.ef6fcp-4f);
  // Thinning removed some ordinary streets but no ring, axis or avenue.
  EXPECT_LT(paris.edges.size(), grid_segments(17, 11));
}

TEST(Generate, NodesListTheirEdgesAscendingAndEachEdgeByItsTwoEnds) {
  for (const CityConfig& recipe : cities::all()) {
    SCOPED_TRACE(recipe.name);
    City city = generate(recipe);
    std::vector<int> listed(city.edges.size(), 0);
    for (size_t n = 0; n < city.nodes.size(); ++n) {
      const std::vector<size_t>& edges = city.nodes[n].edges;
      EXPECT_FALSE(edges.empty()) << "node " << n;
      for (size_t k = 0; k < edges.size(); ++k) {
        ASSERT_LT(edges[k], city.edges.size());
        if (k > 0) {
          EXPECT_LT(edges[k - 1], edges[k]) << "node " << n;
        }
        const Edge& e = city.edges[edges[k]];
        EXPECT_TRUE(e.a == n || e.b == n) << "node " << n << " edge " << edges[k];
        ++listed[edges[k]];
      }
    }
    for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], 2) << "edge " << i;
  }
}

TEST(Generate, EdgesJoinGridNeighboursWithTrafficInRange) {
  struct Range {
    float low, high;
  };
  const Range congestion[4] = {{0.0f, 0.25f}, {0.2f, 0.55f}, {0.4f, 0.7f}, {0.45f, 0.7f}};
  for (const CityConfig& recipe : cities::all()) {
    SCOPED_TRACE(recipe.name);
    City city = generate(recipe);
    for (const Edge& e : city.edges) {
      bool west_east = e.b == e.a + 1 && e.a % city.cols + 1 < city.cols;
      EXPECT_TRUE(west_east || e.b == e.a + city.cols);
      Vec2 d = city.nodes[e.b].pos - city.nodes[e.a].pos;
      EXPECT_FLOAT_EQ(e.length, std::hypot(d.x, d.y));
      ASSERT_LE(e.road_class, 3);
      EXPECT_GE(e.congestion, congestion[e.road_class].low);
      EXPECT_LT(e.congestion, congestion[e.road_class].high);
      EXPECT_GE(e.phase, 0.0f);
      EXPECT_LT(e.phase, 6.28f);
    }
  }
}

// The meander evaluated in double precision, independently of the generator's float arithmetic.
double centre_line(const RiverSpec& river, double s) {
  return std::sin(s / 310.0 + river.phase) * river.amplitude + (static_cast<double>(river.line) + 0.5) * 170.0;
}

TEST(Generate, BankJunctionsKeepTheirDistanceFromTheRiver) {
  size_t checked = 0;
  for (const CityConfig& recipe : cities::all()) {
    SCOPED_TRACE(recipe.name);
    City city = generate(recipe);
    for (const RiverSpec& river : recipe.rivers) {
      for (size_t n = 0; n < city.nodes.size(); ++n) {
        size_t across = river.vertical ? n % recipe.cols : n / recipe.cols;
        Vec2 p = city.nodes[n].pos;
        double along = river.vertical ? p.y : p.x;
        double offset = (river.vertical ? p.x : p.y) - centre_line(river, along);
        if (across == river.line) {
          EXPECT_LE(offset, -70.0 + 1e-3) << river.name << " node " << n;
          ++checked;
        } else if (across == river.line + 1) {
          EXPECT_GE(offset, 70.0 - 1e-3) << river.name << " node " << n;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 0u);
}

TEST(Generate, RiverCentreLinesReachBeyondTheCity) {
  for (const CityConfig& recipe : cities::all()) {
    SCOPED_TRACE(recipe.name);
    City city = generate(recipe);
    ASSERT_EQ(city.rivers.size(), recipe.rivers.size());
    for (size_t i = 0; i < city.rivers.size(); ++i) {
      const RiverSpec& recipe_item = recipe.rivers[i];
      const std::vector<Vec2>& points = city.rivers[i].points;
      EXPECT_EQ(city.rivers[i].name, recipe_item.name);
      ASSERT_EQ(points.size(), 81u);
      float span = recipe_item.vertical ? city.height : city.width;
      auto along = [&](Vec2 p) { return recipe_item.vertical ? p.y : p.x; };
      EXPECT_EQ(along(points.front()), -400.0f);
      EXPECT_FLOAT_EQ(along(points.back()), span + 400.0f);
      for (size_t k = 0; k < points.size(); ++k) {
        if (k > 0) {
          EXPECT_LT(along(points[k - 1]), along(points[k]));
        }
        float centre = (static_cast<float>(recipe_item.line) + 0.5f) * 170.0f;
        float across = recipe_item.vertical ? points[k].x : points[k].y;
        EXPECT_LE(std::abs(across - centre), recipe_item.amplitude + 1e-3f);
      }
    }
  }
}

struct RiverCase {
  const char* what;
  bool vertical;
};

class BridgelessRiver : public testing::TestWithParam<RiverCase> {};

// No removal can keep a split city connected, so every candidate street survives the thinning.
TEST_P(BridgelessRiver, StopsAllThinning) {
  const bool vertical = GetParam().vertical;
  CityConfig recipe = small_recipe(9, 7);
  recipe.rivers = {{{}, "La Coupure", 4, 40.0f, 0.3f, vertical}};
  City city = generate(recipe);
  size_t cut = vertical ? recipe.rows : recipe.cols;
  EXPECT_EQ(city.edges.size(), grid_segments(9, 7) - cut);
  EXPECT_LT(reachable_from_first(city), city.nodes.size());

  // With a bridge on every crossing the same recipe is thinned.
  for (size_t k = 0; k < cut; ++k) recipe.rivers[0].bridges.push_back(k);
  City bridged = generate(recipe);
  EXPECT_LT(bridged.edges.size(), grid_segments(9, 7));
  EXPECT_EQ(reachable_from_first(bridged), bridged.nodes.size());
}

INSTANTIATE_TEST_SUITE_P(Orientations, BridgelessRiver,
                         testing::Values(RiverCase{"north-south", true}, RiverCase{"west-east", false}),
                         [](const testing::TestParamInfo<RiverCase>& param_info) {
                           return param_info.param.vertical ? std::string("NorthSouth") : std::string("WestEast");
                         });

TEST(Generate, RiversCutStreetsExceptAtBridges) {
  CityConfig recipe = small_recipe(8, 6);
  // Bridges on ring and middle lines only, which thinning never touches.
  recipe.rivers = {{{0, 3}, "La Verticale", 2, 30.0f, 0.0f, true},
                   {{0, 4}, "L'Horizontale", 3, 30.0f, 1.0f, false}};
  City city = generate(recipe);
  std::vector<size_t> rows_crossing, cols_crossing;
  for (const Edge& e : city.edges) {
    size_t c = e.a % recipe.cols;
    size_t r = e.a / recipe.cols;
    if (e.b == e.a + 1 && c == 2) rows_crossing.push_back(r);
    if (e.b == e.a + recipe.cols && r == 3) cols_crossing.push_back(c);
  }
  std::sort(rows_crossing.begin(), rows_crossing.end());
  std::sort(cols_crossing.begin(), cols_crossing.end());
  EXPECT_EQ(rows_crossing, (std::vector<size_t>{0, 3}));
  EXPECT_EQ(cols_crossing, (std::vector<size_t>{0, 4}));
  EXPECT_EQ(reachable_from_first(city), city.nodes.size());
}

struct Line {
  std::string name;
  uint8_t road_class;
};

struct LinesCase {
  const char* what;
  size_t cols, rows, name_offset;
  bool coast;
  std::vector<Line> rows_expected, cols_expected;
};

class GridLines : public testing::TestWithParam<LinesCase> {};

TEST_P(GridLines, TakeNameAndClassOfTheirLine) {
  const LinesCase& c = GetParam();
  SCOPED_TRACE(c.what);
  CityConfig recipe = small_recipe(c.cols, c.rows);
  recipe.name_offset = c.name_offset;
  if (c.coast) recipe.coast = "Corniche";
  City city = generate(recipe);
  std::vector<size_t> row_edges(c.rows), col_edges(c.cols);
  for (const Edge& e : city.edges) {
    bool west_east = e.b == e.a + 1;
    const Line& line = west_east ? c.rows_expected[e.a / c.cols] : c.cols_expected[e.a % c.cols];
    EXPECT_EQ(e.name, line.name) << "edge " << e.a << "-" << e.b;
    EXPECT_EQ(e.road_class, line.road_class) << "edge " << e.a << "-" << e.b;
    ++(west_east ? row_edges[e.a / c.cols] : col_edges[e.a % c.cols]);
  }
  // Only ordinary streets are thinned; every line keeps at least one segment here.
  for (size_t r = 0; r < c.rows; ++r) {
    EXPECT_GT(row_edges[r], 0u) << "row " << r;
    if (c.rows_expected[r].road_class != 0) {
      EXPECT_EQ(row_edges[r], c.cols - 1) << "row " << r;
    }
  }
  for (size_t k = 0; k < c.cols; ++k) {
    EXPECT_GT(col_edges[k], 0u) << "column " << k;
    if (c.cols_expected[k].road_class != 0) {
      EXPECT_EQ(col_edges[k], c.rows - 1) << "column " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridLines,
    testing::Values(
        // The smallest grid: both lines of each direction are border lines, though 1 is also the middle.
        LinesCase{"2 x 2", 2, 2, 0, false, {{"Nord", 3}, {"Sud", 3}}, {{"Ouest", 3}, {"Est", 3}}},
        // Last row = row 2 avenue line, first row = row R - 3, last column = column 3, first = column C - 4:
        // the border names and class win; the only generic name goes to column 1.
        LinesCase{"4 x 3",
                  4,
                  3,
                  5,
                  false,
                  {{"Nord", 3}, {"Milieu", 2}, {"Sud", 3}},
                  {{"Ouest", 3}, {"Rue des Tilleuls", 0}, {"Centre", 2}, {"Est", 3}}},
        LinesCase{"4 x 3 with a coast",
                  4,
                  3,
                  5,
                  true,
                  {{"Nord", 3}, {"Milieu", 2}, {"Sud", 3}},
                  {{"Corniche", 2}, {"Rue des Tilleuls", 0}, {"Centre", 2}, {"Est", 3}}},
        // Counters start at 30 and wrap (streets mod 32, avenues mod 8), carrying on from rows to columns.
        LinesCase{"12 x 10",
                  12,
                  10,
                  30,
                  false,
                  {{"Nord", 3},
                   {"Rue de la Liberté", 0},
                   {"Avenue Jean-Moulin", 1},
                   {"Rue des Cerisiers", 0},
                   {"Rue des Lilas", 0},
                   {"Milieu", 2},
                   {"Rue Pasteur", 0},
                   {"Avenue de l'Europe", 1},
                   {"Rue de la Paix", 0},
                   {"Sud", 3}},
                  {{"Ouest", 3},
                   {"Rue des Écoles", 0},
                   {"Rue du Moulin", 0},
                   {"Avenue de Verdun", 1},
                   {"Rue des Tilleuls", 0},
                   {"Rue Voltaire", 0},
                   {"Centre", 2},
                   {"Rue Molière", 0},
                   {"Avenue Foch", 1},
                   {"Rue Carnot", 0},
                   {"Rue des Acacias", 0},
                   {"Est", 3}}}));

TEST(Generate, SeaExactlyWithACoast) {
  CityConfig recipe = small_recipe(6, 5);
  EXPECT_FALSE(generate(recipe).sea.has_value());
  recipe.coast = "Corniche";
  std::optional<float> sea = generate(recipe).sea;
  ASSERT_TRUE(sea.has_value());
  EXPECT_EQ(*sea, -40.0f);
}

TEST(Generate, BlocksTakeRiverThenParkKinds) {
  CityConfig recipe = small_recipe(6, 5);
  recipe.rivers = {{{0, 1, 2, 3, 4}, "La Verticale", 1, 30.0f, 0.0f, true},
                   {{0, 1, 2, 3, 4, 5}, "L'Horizontale", 3, 30.0f, 0.0f, false}};
  // (1, 0) and (4, 3) are river cells as well; a river wins over a park.
  recipe.parks = {{1, 0}, {4, 1}, {4, 3}, {0, 2}};
  City city = generate(recipe);
  ASSERT_EQ(city.blocks.size(), 5u * 4u);
  for (size_t r = 0; r < 4; ++r) {
    for (size_t c = 0; c < 5; ++c) {
      const Block& block = city.blocks[r * 5 + c];
      uint8_t kind = (c == 1 || r == 3) ? 2 : ((c == 4 && r == 1) || (c == 0 && r == 2)) ? 1 : 0;
      EXPECT_EQ(block.kind, kind) << "cell " << c << ", " << r;
      size_t nw = r * 6 + c;
      EXPECT_EQ(block.corners[0], city.nodes[nw].pos);
      EXPECT_EQ(block.corners[1], city.nodes[nw + 1].pos);
      EXPECT_EQ(block.corners[2], city.nodes[nw + 7].pos);
      EXPECT_EQ(block.corners[3], city.nodes[nw + 6].pos);
    }
  }
}

TEST(Generate, PlacesSitOnClampedGridPoints) {
  CityConfig recipe = small_recipe(6, 5);
  recipe.places = {{"Maison", "Domicile", "M", 2, 3, {46, 125, 230}},
                   {"Loin", "Test", "L", 99, 1, {1, 2, 3}},
                   {"Coin", "Test", "C", 40, 40, {250, 0, 9}}};
  City city = generate(recipe);
  ASSERT_EQ(city.places.size(), 3u);
  EXPECT_EQ(city.places[0].node, 3u * 6u + 2u);
  EXPECT_EQ(city.places[1].node, 1u * 6u + 5u);
  EXPECT_EQ(city.places[2].node, 29u);
  EXPECT_EQ(city.places[0].color, rgb(46, 125, 230));
  EXPECT_EQ(city.places[2].color, (Rgba{250, 0, 9, 255}));
  EXPECT_EQ(city.places[1].name, "Loin");
  EXPECT_EQ(city.places[1].category, "Test");
  EXPECT_EQ(city.places[1].letter, "L");
}

}  // namespace
