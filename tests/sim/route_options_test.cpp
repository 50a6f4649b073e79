// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/hand_city.h"
#include "community/format.h"
#include "sim/sim_city.h"
#include "sim/traffic.h"
#include "city/cities.h"
#include "city/generate.h"

namespace {

constexpr float quarter_turn = 1.5707964f;  // a phase where the traffic wave peaks at clock 0

// A hand-built city whose roads without a name of their own are all "Rue".
City make_city(const std::vector<Vec2>& positions, std::vector<Road> roads) {
  for (Road& r : roads)
    if (!r.name) r.name = "Rue";
  return hand_city(positions, roads);
}

// 1000 m × 500 m: nodes 0 north-west, 1 north-east, 2 south-east, 3 south-west; edges 0 north (0-1),
// 1 east (1-2), 2 west (0-3), 3 south (3-2). As streets, 0-3-2 and 0-1-2 both take 188 s.
City rectangle(uint8_t north_east_class = 0) {
  return make_city({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}},
                   {{0, 1, 1000, north_east_class, "Rue du Nord"},
                    {1, 2, 500, north_east_class, "Rue de l'Est"},
                    {0, 3, 500, 0, "Rue de l'Ouest"},
                    {3, 2, 1000, 0, "Rue du Sud"}});
}

// Nodes 0..n in a row, edge i from node i to node i + 1.
City row(const std::vector<Road>& roads) {
  std::vector<Vec2> positions;
  std::vector<Road> linked = roads;
  for (size_t i = 0; i <= roads.size(); ++i) positions.push_back({100.0f * static_cast<float>(i), 0});
  for (size_t i = 0; i < linked.size(); ++i) {
    linked[i].a = i;
    linked[i].b = i + 1;
  }
  return make_city(positions, linked);
}

Path along_row(size_t edges) {
  Path path;
  for (size_t i = 0; i <= edges; ++i) path.nodes.push_back(i);
  for (size_t i = 0; i < edges; ++i) path.edges.push_back(i);
  return path;
}

Report report(size_t edge, ReportKind kind) {
  Report r;
  r.edge = edge;
  r.t = 0.5f;
  r.kind = kind;
  return r;
}

void close_edges(SimCity& app, const std::vector<size_t>& edges) {
  for (size_t e : edges) app.reports.push_back(report(e, ReportKind::Closed));
}

std::vector<std::vector<size_t>> option_edges(const SimCity& app) {
  std::vector<std::vector<size_t>> out;
  for (const RouteOption& o : app.options) out.push_back(o.edges);
  return out;
}

// --- Traffic model ---

TEST(TrafficTest, EdgeTimeFollowsClassWaveAndReports) {
  struct Case {
    const char* what;
    Road road;
    std::vector<ReportKind> reports;
    bool avoid_fast;
    std::optional<float> seconds;
  };
  using K = ReportKind;
  const Case cases[] = {
      {"street at free flow", {0, 1, 170, 0}, {}, false, 24.4f},
      {"avenue under a jam", {0, 1, 100, 1}, {K::Jam}, false, 36.727272f},
      {"the strongest report wins", {0, 1, 100, 1}, {K::Police, K::Jam, K::Danger}, false, 36.727272f},
      {"main axis with a danger", {0, 1, 100, 2}, {K::Danger}, false, 13.6f},
      {"ring road", {0, 1, 250, 3}, {}, false, 14.0f},
      {"ring road avoided: three times", {0, 1, 250, 3}, {}, true, 42.0f},
      {"main axis is not a fast road", {0, 1, 100, 2}, {}, true, 11.2f},
      {"closed whatever else", {0, 1, 100, 0}, {K::Jam, K::Closed, K::Police}, false, std::nullopt},
      {"wave at its peak", {0, 1, 170, 0, "Rue", 0.5f, quarter_turn}, {}, false, 42.857143f},
      {"wave slower than the report", {0, 1, 170, 0, "Rue", 0.5f, quarter_turn}, {K::Danger}, false, 42.857143f},
      {"wave clamped at 0.3", {0, 1, 170, 0, "Rue", 1.0f, quarter_turn}, {}, false, 72.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const City city = make_city({{0, 0}, {c.road.length, 0}, {0, 100}}, {c.road, {0, 2, 100}});
    std::vector<Report> reports;
    for (ReportKind k : c.reports) reports.push_back(report(0, k));
    reports.push_back(report(1, ReportKind::Closed));  // another edge's report changes nothing
    std::optional<float> t = edge_time(city, reports, 0.0, c.avoid_fast, 0);
    ASSERT_EQ(t.has_value(), c.seconds.has_value());
    if (t) {
      EXPECT_FLOAT_EQ(*t, *c.seconds);
    }
  }
}

// The clock is divided by 150 in 64 bits: at 102.3 s this gives a phase one step away from what a
// 32-bit division would give.
TEST(TrafficTest, WaveTakesTheClockPhaseFromA64BitDivision) {
  const double clock = 102.3;
  const float wide = static_cast<float>(clock / 150.0);
  const float narrow = static_cast<float>(clock) / 150.0f;
  ASSERT_NE(wide, narrow);
  const Edge now{"Rue", 0, 1, 100, 0.7f, 0.0f, 0};
  const Edge wide_phase{"Rue", 0, 1, 100, 0.7f, wide, 0};
  const Edge narrow_phase{"Rue", 0, 1, 100, 0.7f, narrow, 0};
  EXPECT_EQ(wave_factor(now, clock), wave_factor(wide_phase, 0.0));
  EXPECT_NE(wave_factor(now, clock), wave_factor(narrow_phase, 0.0));
}

// The searches read a precomputed table; it must hold exactly what edge_time says.
TEST(TrafficTest, EdgeTimesTableMatchesEdgeTimeBitForBit) {
  const City city = generate(cities::all()[0]);
  std::vector<Report> reports;
  for (size_t e = 0; e < city.edges.size(); e += 7) reports.push_back(report(e, all_report_kinds[e % 5]));
  reports.push_back(report(0, ReportKind::Police));  // after a jam on the same edge: the jam still counts
  for (double clock : {0.0, 333.3, 86400.7})
    for (bool avoid : {false, true}) {
      const EdgeTimes times = edge_times(city, reports, clock, avoid);
      ASSERT_EQ(times.times.size(), city.edges.size());
      for (size_t e = 0; e < city.edges.size(); ++e)
        ASSERT_EQ(times(e), edge_time(city, reports, clock, avoid, e)) << "edge " << e << " at " << clock;
    }
}

TEST(TrafficTest, CarSpeedNeverBelowEightKmh) {
  struct Case {
    uint8_t road_class;
    std::optional<ReportKind> kind;
    float kmh;
  };
  const Case cases[] = {
      {0, std::nullopt, 30.0f},         {3, std::nullopt, 90.0f},
      {1, ReportKind::Police, 47.5f},   {3, ReportKind::Jam, 19.8f},
      {0, ReportKind::Jam, 8.0f},       // 6.6 km/h raised to 8
      {0, ReportKind::Closed, 8.0f},    // 4.5 km/h raised to 8
      {3, ReportKind::Closed, 13.5f},
  };
  for (const Case& c : cases) {
    const City city = make_city({{0, 0}, {100, 0}}, {{0, 1, 100, c.road_class}});
    std::vector<Report> reports;
    if (c.kind) reports.push_back(report(0, *c.kind));
    EXPECT_FLOAT_EQ(edge_speed_kmh(city, reports, 0.0, 0), c.kmh)
        << "class " << int(c.road_class) << " kind " << (c.kind ? int(*c.kind) : -1);
  }
}

TEST(TrafficTest, TintsFreeSlowAndHeavyAtTheMapsThresholds) {
  struct Case {
    float factor;
    TrafficTint tint;
  };
  const Case cases[] = {
      {1.0f, TrafficTint::Free},
      {0.7f, TrafficTint::Free},
      {std::nextafter(0.7f, 0.0f), TrafficTint::Slow},
      {0.6f, TrafficTint::Slow},
      {0.45f, TrafficTint::Slow},
      {std::nextafter(0.45f, 0.0f), TrafficTint::Heavy},
      {0.0f, TrafficTint::Heavy},
  };
  for (const Case& c : cases) EXPECT_EQ(traffic_tint(c.factor), c.tint) << c.factor;
}

TEST(TrafficTest, TintFactorIsTheSlowerOfWaveAndReportsAndZeroWhenClosed) {
  struct Case {
    std::vector<ReportKind> kinds;
    float factor;
  };
  using K = ReportKind;
  const Case cases[] = {
      {{}, 0.81f},                // the wave alone
      {{K::Police}, 0.81f},       // 0.95 is not slower
      {{K::Danger}, 0.75f},
      {{K::Danger, K::Jam}, 0.22f},
      {{K::Police, K::Closed}, 0.0f},
  };
  for (const Case& c : cases) {
    std::vector<Road> roads = {{0, 1, 100, 1}};
    roads[0].congestion = 0.2f;
    roads[0].phase = quarter_turn;
    const City city = make_city({{0, 0}, {100, 0}}, roads);
    std::vector<Report> reports;
    for (ReportKind k : c.kinds) reports.push_back(report(0, k));
    EXPECT_FLOAT_EQ(traffic_factor(city, reports, 0.0, 0), c.factor) << c.kinds.size();
  }
}

// --- Options ---

TEST(RouteOptionTest, FastestFirstAndAnAlternativeOnlyWhenItDiffers) {
  struct Case {
    const char* what;
    uint8_t north_east_class;
    std::vector<size_t> closed;
    bool avoid_fast;
    std::vector<std::vector<size_t>> options;
  };
  const Case cases[] = {
      {"two equal routes: the penalty moves the second", 0, {}, false, {{2, 3}, {0, 1}}},
      {"ring road far faster: the alternative is the same path", 3, {}, false, {{0, 1}}},
      {"ring road avoided", 3, {}, true, {{2, 3}, {0, 1}}},
      {"east side closed: one route left", 0, {1}, false, {{2, 3}}},
      {"both ways into the destination closed", 0, {1, 3}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session session;
    SimCity app{session};
    app.city = rectangle(c.north_east_class);
    app.avoid_fast = c.avoid_fast;
    close_edges(app, c.closed);
    app.start_node = 0;
    app.dest_node = 2;
    app.dest_name = "Gare";
    app.compute_options();
    EXPECT_EQ(option_edges(app), c.options);
    for (const RouteOption& o : app.options) {
      ASSERT_EQ(o.nodes.size(), o.edges.size() + 1);
      EXPECT_EQ(o.nodes.front(), 0u);
      EXPECT_EQ(o.nodes.back(), 2u);
    }
    if (app.options.size() == 2) {
      EXPECT_LE(app.options[0].duration, app.options[1].duration);
    }
  }
}

// Two ways from node 0 to node 2: the direct street (24.4 s) or two streets through node 1. The
// alternative search counts the direct street 1.8 times (43.92 s).
TEST(RouteOptionTest, AlternativeCountsTheFastestStreetsEightyPercentDearer) {
  struct Case {
    float detour_edge;  // length of each of the two detour edges
    size_t count;
  };
  const Case cases[] = {{145, 2},   // 42.8 s: 1.75 times the direct street
                        {155, 1}};  // 45.2 s: 1.85 times
  for (const Case& c : cases) {
    Session session;
    SimCity app{session};
    app.city = make_city({{0, 0}, {85, 120}, {170, 0}},
                         {{0, 2, 170, 0, "Rue Directe"}, {0, 1, c.detour_edge}, {1, 2, c.detour_edge}});
    app.dest_node = 2;
    app.dest_name = "Gare";
    app.compute_options();
    ASSERT_EQ(app.options.size(), c.count) << c.detour_edge;
    EXPECT_EQ(app.options[0].edges, std::vector<size_t>{0});
  }
}

TEST(RouteOptionTest, NoOptionWithoutDestinationOrWhenAlreadyThere) {
  Session session;
  SimCity app{session};
  app.city = rectangle();
  app.start_node = 2;
  app.dest_node = 0;
  app.selected = 1;
  app.compute_options();  // no destination name: no destination
  EXPECT_TRUE(app.options.empty());
  EXPECT_EQ(app.selected, 0u);

  app.dest_name = "Ici";
  app.dest_node = 2;
  app.compute_options();
  EXPECT_TRUE(app.options.empty());
}

TEST(RouteOptionTest, SelectedIsClampedToTheOptions) {
  struct Case {
    size_t before;
    std::vector<size_t> closed;
    size_t count;
    size_t after;
  };
  const Case cases[] = {{5, {}, 2, 1}, {1, {}, 2, 1}, {0, {}, 2, 0}, {1, {1}, 1, 0}, {3, {1, 3}, 0, 0}};
  for (const Case& c : cases) {
    Session session;
    SimCity app{session};
    app.city = rectangle();
    close_edges(app, c.closed);
    app.dest_node = 2;
    app.dest_name = "Gare";
    app.selected = c.before;
    app.compute_options();
    EXPECT_EQ(app.options.size(), c.count) << c.before;
    EXPECT_EQ(app.selected, c.after) << c.before;
  }
}

TEST(RouteOptionTest, AvoidingFastRoadsTriplesRingTimesInTheCards) {
  Session session;
  SimCity app{session};
  app.city = rectangle(3);
  const float north = *app.edge_time(0);
  const float east = *app.edge_time(1);
  const float street = *app.edge_time(2);
  app.avoid_fast = true;
  EXPECT_EQ(*app.edge_time(0), north * 3.0f);
  EXPECT_EQ(*app.edge_time(1), east * 3.0f);
  EXPECT_EQ(*app.edge_time(2), street);

  app.dest_node = 2;
  app.dest_name = "Gare";
  app.compute_options();
  ASSERT_EQ(app.options.size(), 2u);
  ASSERT_EQ(app.options[1].edges, (std::vector<size_t>{0, 1}));
  EXPECT_EQ(app.options[1].duration, north * 3.0f + east * 3.0f);
  EXPECT_EQ(fmt_dur(app.options[1].duration), "3 min");  // 204 s; 68 s ("1 min") without the setting
}

TEST(RouteOptionTest, MainStreetCarriesMostLengthAndTiesGoToTheFirstMet) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, float>> streets;  // edge names and lengths along the row
    bool backwards;
    const char* main_street;
  };
  const Case cases[] = {
      {"equal lengths: first met", {{"Rue A", 100}, {"Rue B", 100}}, false, "Rue A"},
      {"equal lengths driven the other way", {{"Rue A", 100}, {"Rue B", 100}}, true, "Rue B"},
      {"pieces of one street add up", {{"Rue A", 100}, {"Rue B", 150}, {"Rue A", 60}}, false, "Rue A"},
      {"one long piece beats two short ones", {{"Rue A", 40}, {"Rue B", 150}, {"Rue A", 60}}, false, "Rue B"},
      {"tie after summing", {{"Rue A", 50}, {"Rue B", 50}, {"Rue C", 100}, {"Rue B", 50}}, false, "Rue B"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Enough streets of one length that an unstable sort would reorder them.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("Rue " + std::to_string(i));
  Case many{"forty streets of equal length", {}, false, "Rue 0"};
  for (const std::string& name : names) many.streets.push_back({name.c_str(), 10});
  all.push_back(many);
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    std::vector<Road> roads;
    for (auto [name, length] : c.streets) roads.push_back({0, 0, length, 0, name});
    Session session;
    SimCity app{session};
    app.city = row(roads);
    Path path = along_row(roads.size());
    if (c.backwards) {
      std::reverse(path.nodes.begin(), path.nodes.end());
      std::reverse(path.edges.begin(), path.edges.end());
    }
    const Path copy = path;
    RouteOption o = app.option_from(std::move(path));
    EXPECT_EQ(o.main_street, c.main_street);
    EXPECT_EQ(o.nodes, copy.nodes);
    EXPECT_EQ(o.edges, copy.edges);
  }

  Session session;

  SimCity app{session};
  app.city = row({{0, 0, 100, 0, "Rue A"}});
  RouteOption empty = app.option_from(Path{{0}, {}});
  EXPECT_EQ(empty.main_street, "");
  EXPECT_EQ(empty.length, 0.0f);
  EXPECT_EQ(empty.duration, 0.0f);
}

// Lengths are powers of two so that the sum names exactly the edges counted as slow.
TEST(RouteOptionTest, DenseTrafficAndReportHits) {
  std::vector<Road> roads;
  for (int i = 0; i < 10; ++i) roads.push_back({0, 0, float(1 << i)});
  roads[0].congestion = 0.315789491f;  // wave exactly 0.7 at its peak: not below, free on the map
  roads[0].phase = quarter_turn;
  roads[6].congestion = 0.7f;  // wave 0.335 at its peak: dense
  roads[6].phase = quarter_turn;
  roads[7].congestion = 0.2f;  // wave 0.81 at its peak, with a danger (0.75): free
  roads[7].phase = quarter_turn;
  roads[8].congestion = 0.315789521f;  // wave just below 0.7 at its peak: orange on the map, dense
  roads[8].phase = quarter_turn;
  Session session;
  SimCity app{session};
  app.city = row(roads);
  using K = ReportKind;
  app.reports = {report(1, K::Jam),    report(1, K::Police), report(2, K::Accident), report(3, K::Police),
                 report(4, K::Danger), report(5, K::Closed), report(7, K::Danger),
                 report(9, K::Jam)};  // edge 9 is off the route
  RouteOption o = app.option_from(along_row(9));
  EXPECT_EQ(o.slow_length, 2.0f + 4.0f + 32.0f + 64.0f + 256.0f);  // jam, accident, closed, two waves
  EXPECT_EQ(o.report_hits, 7u);                                     // every kind, two on edge 1
  EXPECT_EQ(o.length, 511.0f);
  EXPECT_TRUE(std::isinf(o.duration));  // the closed edge
  EXPECT_EQ(option_traffic_line(o), "Trafic dense sur 360 m · 7 signalements");
}

// The map tints with the clock; the cards' words follow between two computations of the options.
TEST(RouteOptionTest, TheCardsTrafficFollowsTheTintsAsTheClockMoves) {
  Session session;
  SimCity app{session};
  std::vector<Road> roads = {{0, 0, 200}, {0, 0, 620}, {0, 0, 300}};
  roads[1].congestion = 0.7f;
  roads[1].phase = -quarter_turn;  // the wave's trough at clock 0
  app.city = row(roads);
  app.options = {app.option_from(along_row(3))};
  EXPECT_EQ(option_traffic_line(app.options[0]), "Trafic fluide");
  app.clock = 150.0 * 3.14159265358979;  // half a wave later: its peak
  ASSERT_NE(traffic_tint(traffic_factor(app.city, app.reports, app.clock, 1)), TrafficTint::Free);
  app.retint_options();
  EXPECT_EQ(option_traffic_line(app.options[0]), "Trafic dense sur 620 m");
}

// A card counts as dense exactly the edges the map tints orange or red, whatever their length.
TEST(RouteOptionTest, WhatTheMapTintsIsNeverFluid) {
  struct Case {
    float congestion;  // of the middle edge, at the peak of its wave
    float length;
    const char* line;
  };
  const Case cases[] = {
      {0.0f, 620, "Trafic fluide"},
      {0.315789491f, 620, "Trafic fluide"},            // 0.7: free on the map
      {0.368421048f, 620, "Trafic dense sur 620 m"},   // 0.65: orange, not below 0.6
      {0.315789521f, 100, "Trafic dense sur 100 m"},   // just below 0.7, a short stretch
      {0.7f, 250, "Trafic dense sur 250 m"},           // red
  };
  for (const Case& c : cases) {
    Session session;
    SimCity app{session};
    std::vector<Road> roads = {{0, 0, 200}, {0, 0, c.length}, {0, 0, 300}};
    roads[1].congestion = c.congestion;
    roads[1].phase = quarter_turn;
    app.city = row(roads);
    const RouteOption o = app.option_from(along_row(3));
    EXPECT_EQ(option_traffic_line(o), c.line) << c.congestion;
    EXPECT_EQ(dense_traffic(o), traffic_tint(traffic_factor(app.city, app.reports, app.clock, 1)) != TrafficTint::Free)
        << c.congestion;
  }
}

TEST(RouteOptionTest, TrafficLineTexts) {
  struct Case {
    float slow_length;
    unsigned hits;
    const char* line;
  };
  const Case cases[] = {
      {0, 0, "Trafic fluide"},
      {250.0f, 0, "Trafic dense sur 250 m"},
      {80.0f, 0, "Trafic dense sur 80 m"},
      {0, 1, "Trafic fluide · 1 signalement"},
      {0, 2, "Trafic fluide · 2 signalements"},
      {1234.0f, 1, "Trafic dense sur 1,2 km · 1 signalement"},
      {600.0f, 17, "Trafic dense sur 600 m · 17 signalements"},
  };
  for (const Case& c : cases) {
    RouteOption o;
    o.slow_length = c.slow_length;
    o.report_hits = c.hits;
    EXPECT_EQ(option_traffic_line(o), c.line) << c.slow_length << " / " << c.hits;
  }
}

// Tags compare the minutes the cards show, not the seconds behind them.
TEST(RouteOptionTest, TagsFollowTheShownMinutes) {
  struct Case {
    std::vector<float> durations;
    std::vector<const char*> tags;
  };
  const Case cases[] = {
      {{600, 629}, {"Le plus rapide", "même durée"}},  // 10 min and 10 min
      {{600, 629.99f}, {"Le plus rapide", "même durée"}},
      {{600, 630}, {"Le plus rapide", "+1 min"}},      // 10 min and 11 min
      {{89, 91}, {"Le plus rapide", "+1 min"}},        // 1 min and 2 min, 2 s apart
      {{90, 149}, {"Le plus rapide", "même durée"}},   // 2 min and 2 min, 59 s apart
      {{10, 25}, {"Le plus rapide", "même durée"}},    // both "< 1 min"
      {{600, 2400}, {"Le plus rapide", "+30 min"}},
      {{600, 4200}, {"Le plus rapide", "+1 h 00"}},
      {{600, 700, 620}, {"Le plus rapide", "+2 min", "même durée"}},  // against the fastest, not a neighbour
      {{631, 600}, {"+1 min", "Le plus rapide"}},  // never on an option showing more minutes
      {{600, 610, 590}, {"Le plus rapide", "même durée", "même durée"}},  // equal minutes: the first
  };
  for (const Case& c : cases) {
    std::vector<RouteOption> options(c.durations.size());
    for (size_t i = 0; i < options.size(); ++i) options[i].duration = c.durations[i];
    for (size_t i = 0; i < options.size(); ++i)
      EXPECT_EQ(option_tag(options, i), c.tags[i]) << c.durations[0] << " / " << c.durations[i];
  }
}

TEST(RouteOptionTest, CatalogueMaisonToTravail) {
  const std::vector<CityConfig> all = cities::all();
  for (size_t i = 0; i < all.size(); ++i) {
    Session session;
    SimCity app{session};
    app.city = generate(all[i]);
    SCOPED_TRACE(std::string(app.city.name));
    app.start_node = app.city.places[0].node;
    app.plan(app.city.places[1].node, std::string(app.city.places[1].name));
    ASSERT_FALSE(app.options.empty());
    if (i == 0) {
      EXPECT_EQ(app.options.size(), 2u);  // Paris
    }
    for (const RouteOption& o : app.options) {
      ASSERT_EQ(o.nodes.size(), o.edges.size() + 1);
      EXPECT_EQ(o.nodes.front(), app.start_node);
      EXPECT_EQ(o.nodes.back(), app.dest_node);
      for (size_t k = 0; k < o.edges.size(); ++k) {
        const Edge& e = app.city.edges[o.edges[k]];
        EXPECT_TRUE((e.a == o.nodes[k] && e.b == o.nodes[k + 1]) || (e.b == o.nodes[k] && e.a == o.nodes[k + 1]));
      }
      EXPECT_FALSE(o.main_street.empty());
      EXPECT_TRUE(std::isfinite(o.duration));
    }
    if (app.options.size() == 2) {
      EXPECT_NE(app.options[0].edges, app.options[1].edges);
      EXPECT_LE(app.options[0].duration, app.options[1].duration);
    }
  }
}

// --- Planning ---

TEST(PlanTest, ResetsSearchArrivalAndSelection) {
  Session session;
  SimCity app{session};
  app.city = rectangle();
  app.arrival = Arrival{"Ancienne", 12, 3400};
  app.query = "gare";
  app.selected = 1;
  app.follow = true;
  app.dest_name = "Ancienne";
  app.plan(2, "Nouvelle");
  EXPECT_FALSE(app.arrival);
  EXPECT_EQ(app.query, "");
  EXPECT_EQ(app.dest_node, 2u);
  EXPECT_EQ(app.dest_name, "Nouvelle");
  EXPECT_EQ(app.options.size(), 2u);
  EXPECT_EQ(app.selected, 0u);
  EXPECT_FALSE(app.follow);
}

TEST(PlanTest, FitsTheViewOnTheOptionsOrOnDestinationAndStart) {
  struct Case {
    const char* what;
    size_t dest;
    std::vector<size_t> closed;
    ScreenRect map;
    float zoom;
    Vec2 center;
  };
  const ScreenRect standard{{0, 0}, {1000, 800}};
  const Case cases[] = {
      {"both options: the whole rectangle", 2, {}, standard, 0.84f, {500, 250}},
      {"map not at the origin", 2, {}, {{340, 0}, {1360, 840}}, 0.86f, {500, 250}},
      {"narrow map", 2, {}, {{0, 0}, {660, 620}}, 0.5f, {500, 250}},
      {"large map: at most 1.6", 2, {}, {{0, 0}, {3000, 3000}}, 1.6f, {500, 250}},
      {"small map: at least 200 points each way", 2, {}, {{0, 0}, {100, 100}}, 0.2f, {500, 250}},
      {"one option along the north edge: flat box", 1, {}, standard, 0.84f, {500, 0}},
      {"no route: destination and start", 2, {1, 3}, standard, 0.84f, {500, 250}},
      {"destination is the start", 0, {}, {{0, 0}, {400, 600}}, 1.2f, {0, 0}},
      {"narrow map, one point: 200 / 200", 0, {}, {{0, 0}, {300, 800}}, 1.0f, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session session;
    SimCity app{session};
    app.city = rectangle();
    close_edges(app, c.closed);
    app.map_rect = c.map;
    app.plan(c.dest, "Là");
    EXPECT_FLOAT_EQ(app.zoom, c.zoom);
    EXPECT_EQ(app.view_center, c.center);
  }

  // A 4 km road in a small map would need 0.05: at least 0.2.
  Session session;
  SimCity app{session};
  app.city = make_city({{0, 0}, {4000, 0}}, {{0, 1, 4000}});
  app.map_rect = {{0, 0}, {300, 300}};
  app.plan(1, "Loin");
  EXPECT_EQ(app.zoom, 0.2f);
  EXPECT_EQ(app.view_center, (Vec2{2000, 0}));
}

TEST(PlanTest, ToTheCarsNodeGivesNoOptionAndFitsOnIt) {
  Session session;
  SimCity app{session};
  app.city = generate(cities::all()[0]);
  app.start_node = app.city.places[0].node;
  app.map_rect = {{0, 0}, {500, 400}};
  app.plan(app.start_node, "Maison");
  EXPECT_TRUE(app.options.empty());
  EXPECT_EQ(app.dest_name, "Maison");
  EXPECT_FLOAT_EQ(app.zoom, 1.0f);  // min(340, 200) / 200 with a box of one point
  EXPECT_EQ(app.view_center, app.city.nodes[app.start_node].pos);
  EXPECT_FALSE(app.follow);
}

// --- Maneuvers ---

struct Expected {
  Turn turn;
  std::string street;
  float distance;
};

void expect_maneuvers(const Maneuvers& got, const std::vector<Expected>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].turn, want[i].turn) << "maneuver " << i;
    EXPECT_EQ(got[i].street, want[i].street) << "maneuver " << i;
    EXPECT_EQ(got[i].distance, want[i].distance) << "maneuver " << i;
  }
}

// Three edges: A (−170, 0) → B (0, 0) heading east, a bend at B towards C, then straight on to D = 2C
// on the same street. The coordinates of C give exactly the named angle in 32-bit arithmetic.
struct Bend {
  const char* what;
  Vec2 c;
  bool same_street;
  std::optional<Turn> turn;
};

City bend_city(const Bend& b) {
  const std::string next = b.same_street ? "Rue de Départ" : "Avenue Suivante";
  return make_city({{-170, 0}, {0, 0}, b.c, b.c * 2.0f},
                   {{0, 1, 170, 0, "Rue de Départ"}, {1, 2, 200, 0, next.c_str()}, {2, 3, 300, 0, next.c_str()}});
}

TEST(ManeuverTest, BendAnglesAndStreetNames) {
  const Vec2 at21{186.71608f, 71.673584f};
  const Vec2 at22{185.436768f, 74.9213181f};
  const Vec2 at55{114.715286f, 163.830399f};
  const Vec2 at140{-153.208893f, 128.557571f};
  auto mirror = [](Vec2 v) { return Vec2{v.x, -v.y}; };
  const Vec2 below22{at22.x, std::nextafter(at22.y, 0.0f)};
  const Vec2 below55{at55.x, std::nextafter(at55.y, 0.0f)};
  const Vec2 below140{at140.x, std::nextafter(at140.y, 1000.0f)};
  const Bend cases[] = {
      {"21°, new street", at21, false, Turn::Straight},
      {"21°, same street", at21, true, std::nullopt},
      {"21° left, new street", mirror(at21), false, Turn::Straight},
      {"just below 22°, same street", below22, true, std::nullopt},
      {"22°", at22, false, Turn::SlightRight},
      {"22°, same street still turns", at22, true, Turn::SlightRight},
      {"22° left", mirror(at22), false, Turn::SlightLeft},
      {"just below 55°", below55, false, Turn::SlightRight},
      {"55°", at55, false, Turn::Right},
      {"55° left", mirror(at55), false, Turn::Left},
      {"just below 140°", below140, false, Turn::Right},
      {"140°", at140, false, Turn::SharpRight},
      {"140° left", mirror(at140), false, Turn::SharpLeft},
  };
  for (const Bend& b : cases) {
    SCOPED_TRACE(b.what);
    Session session;
    SimCity app{session};
    app.city = bend_city(b);
    app.driving = true;
    app.cur_edge = 0;
    app.from_node = 0;
    app.to_node = 1;
    app.progress = 20;
    app.upcoming = {1, 2};
    app.dest_name = "Gare";
    std::vector<Expected> want;
    if (b.turn) want.push_back({*b.turn, app.city.edges[1].name, 150});
    want.push_back({Turn::Arrive, "Gare", 650});
    expect_maneuvers(app.maneuvers(6), want);
  }
}

TEST(ManeuverTest, DrivenBackwardsARightBendIsALeftTurn) {
  Session session;
  SimCity app{session};
  app.city = bend_city({"", {114.715286f, 163.830399f}, false, std::nullopt});
  app.driving = true;
  app.cur_edge = 2;
  app.from_node = 3;
  app.to_node = 2;
  app.progress = 0;
  app.upcoming = {1, 0};
  expect_maneuvers(app.maneuvers(6), {{Turn::Left, "Rue de Départ", 500}, {Turn::Arrive, "", 670}});
}

// A zigzag of 170 m edges: east, south, east, south, east; every junction is a right-angle turn.
TEST(ManeuverTest, AtMostTheMaximumAndArriveOnlyWhenThereIsRoom) {
  struct Case {
    std::vector<size_t> upcoming;
    size_t max;
    std::vector<Expected> want;
  };
  const Expected r1{Turn::Right, "Rue 1", 100}, l2{Turn::Left, "Rue 2", 270}, r3{Turn::Right, "Rue 3", 440};
  const Case cases[] = {
      {{1, 2, 3}, 2, {r1, l2}},
      {{1, 2, 3}, 3, {r1, l2, r3}},
      {{1, 2, 3}, 6, {r1, l2, r3, {Turn::Arrive, "Halles", 610}}},
      {{1}, 2, {r1, {Turn::Arrive, "Halles", 270}}},
      {{}, 1, {{Turn::Arrive, "Halles", 100}}},
      {{1, 2, 3}, 0, {}},
  };
  const City city = make_city({{0, 0}, {170, 0}, {170, 170}, {340, 170}, {340, 340}, {510, 340}},
                              {{0, 1, 170, 0, "Rue 0"},
                               {1, 2, 170, 0, "Rue 1"},
                               {2, 3, 170, 0, "Rue 2"},
                               {3, 4, 170, 0, "Rue 3"},
                               {4, 5, 170, 0, "Rue 4"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.upcoming.size() << " edges ahead, max " << c.max);
    Session session;
    SimCity app{session};
    app.city = city;
    app.driving = true;
    app.cur_edge = 0;
    app.from_node = 0;
    app.to_node = 1;
    app.progress = 70;
    app.upcoming = c.upcoming;
    app.dest_name = "Halles";
    expect_maneuvers(app.maneuvers(c.max), c.want);
  }
}

TEST(ManeuverTest, NoTripNoManeuver) {
  Session session;
  SimCity app{session};
  app.city = bend_city({"", {186.71608f, 71.673584f}, false, std::nullopt});
  app.upcoming = {1, 2};
  app.dest_name = "Gare";
  EXPECT_TRUE(app.maneuvers(6).empty());
}

}  // namespace
