// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/hand_city.h"
#include "support/with_session.h"
#include "community/format.h"
#include "sim/sim_city.h"
#include "city/cities.h"
#include "city/generate.h"
#include "common/xorshift.h"

namespace {

// Ring-road metres for an edge of `seconds`.
float ring_metres(float seconds) { return (seconds - 4) * 25; }

// The app on a given city, with the community's own posts held back unless a test asks for them.
struct App : WithSession, SimCity {
  explicit App(City c) : SimCity(user) {
    city = std::move(c);
    next_spawn = 1e12;
  }
};

// P —0— S, then from S to D either over M1 (edges 1, 2) or over M2 (edges 3, 4). The car is on
// edge 0 heading for S, booked over M1; `via_m1` and `via_m2` are the two ways' times in seconds.
struct LoopTrip : App {
  LoopTrip(float via_m1, float via_m2)
      : App(hand_city({{0, 0}, {100, 0}, {200, -100}, {200, 100}, {300, 0}},
                      {{0, 1, 100, 3},
                       {1, 2, ring_metres(via_m1 / 2), 3},
                       {2, 4, ring_metres(via_m1 / 2), 3},
                       {1, 3, ring_metres(via_m2 - 10), 3},
                       {3, 4, ring_metres(10), 3}})) {
    driving = true;
    from_node = 0;
    to_node = 1;
    cur_edge = 0;
    upcoming = {1, 2};
    dest_node = 4;
    dest_name = "Gare";
    next_check = 1e12;
  }
};

std::vector<std::string> toast_texts(const SimCity& app) {
  std::vector<std::string> out;
  for (const Toast& t : app.session.toasts()) out.push_back(t.text);
  return out;
}

const std::array<const char*, 10> kDrivers = {"Lucie", "Karim", "Sophie", "Thomas", "Inès",
                                             "Marc",  "Chloé", "Hugo",   "Nadia",  "Paul"};

struct SpawnTally {
  int posted = 0;
  int on_route = 0;
  int dropped = 0;
  int toasted = 0;
};

// One post checked against the rules: a driver, a place along a free edge that is not the car's, up to
// five thanks and three confirmations, its age, and its toast. Which post the draws give is checked
// against recorded values (RecordedPostsForEachSeed, the generator's state after the loops).
void check_spawn(SimCity& app, bool startup, SpawnTally& tally) {
  const size_t before = app.reports.size();
  const uint32_t next_id = app.next_report_id;
  std::set<size_t> reported;
  for (const Report& r : app.reports) reported.insert(r.edge);
  app.session.clear_toasts();
  app.reports_changed = false;
  app.spawn_community(startup);
  if (app.reports.size() == before) {
    ++tally.dropped;
    EXPECT_EQ(app.next_report_id, next_id);
    EXPECT_FALSE(app.reports_changed);
    EXPECT_TRUE(app.session.toasts().empty());
    return;
  }
  ++tally.posted;
  ASSERT_EQ(app.reports.size(), before + 1);
  const Report& got = app.reports.back();
  EXPECT_NE(std::find(kDrivers.begin(), kDrivers.end(), got.author), kDrivers.end()) << got.author;
  ASSERT_LT(got.edge, app.city.edges.size());
  EXPECT_EQ(reported.count(got.edge), 0u) << "edge " << got.edge << " already reported";
  if (app.driving) {
    EXPECT_NE(got.edge, app.cur_edge);
  }
  EXPECT_GE(got.t, 0.25f);
  EXPECT_LT(got.t, 0.75f);
  EXPECT_LT(got.thanks, 6u);
  EXPECT_LT(got.confirmations, 4u);
  if (startup) {
    EXPECT_LE(got.created, app.clock);
    EXPECT_GT(got.created, app.clock - 500.0);
  } else {
    EXPECT_EQ(got.created, app.clock);
  }
  EXPECT_EQ(got.id, next_id);
  EXPECT_EQ(app.next_report_id, next_id + 1);
  EXPECT_TRUE(app.reports_changed);
  if (app.driving && std::find(app.upcoming.begin(), app.upcoming.end(), got.edge) != app.upcoming.end())
    ++tally.on_route;
  const float d = length(app.report_pos(got) - app.car_pos());
  if (!startup && d < 1200.0f) {
    ++tally.toasted;
    ASSERT_EQ(app.session.toasts().size(), 1u);
    EXPECT_EQ(app.session.toasts()[0].text, got.author + " signale : " + std::string(label(got.kind)) + " à " + fmt_dist(d));
    EXPECT_EQ(app.session.toasts()[0].color, kind_color(got.kind));
    EXPECT_EQ(app.session.toasts()[0].until, -5.0);
  } else {
    EXPECT_TRUE(app.session.toasts().empty());
  }
}

// A line of twelve 100 m edges with a 100 m side street at each of nodes 1 to 8 (edges 12 to 19), a
// report already on edge 5; while driving, the car is on edge 0 with the eleven others of the line ahead.
App spur_line(bool driving) {
  std::vector<Vec2> pos;
  std::vector<Road> roads;
  for (size_t i = 0; i <= 12; ++i) pos.push_back({100.0f * static_cast<float>(i), 0});
  for (size_t i = 1; i <= 8; ++i) pos.push_back({100.0f * static_cast<float>(i), 100});
  for (size_t i = 0; i < 12; ++i) roads.push_back({i, i + 1});
  for (size_t i = 1; i <= 8; ++i) roads.push_back({i, 12 + i});
  App app(hand_city(pos, roads));
  app.clock = 1000;
  app.push_report(ReportKind::Jam, 5, "Paul", 0.5f, 0);
  if (driving) {
    app.driving = true;
    app.from_node = 0;
    app.to_node = 1;
    app.cur_edge = 0;
    for (size_t e = 1; e < 12; ++e) app.upcoming.push_back(e);
    app.dest_node = 12;
    app.dest_name = "Bout";
  }
  return app;
}

// What one post gave, recorded from the generator for each seed.
struct Posted {
  ReportKind kind;
  size_t edge;
  const char* author;
  float t;
  double created;
  uint32_t thanks, confirmations;
};

TEST(CommunitySpawn, RecordedPostsForEachSeed) {
  struct Case {
    const char* what;
    uint64_t seed;
    bool driving, startup;
    std::optional<Posted> post;  // absent: dropped
    uint64_t rng_after;
  };
  const Case cases[] = {
      {"driving, on one of the eight edges ahead", 0x9e3779b97f4a7c15ull, true, false,
       Posted{ReportKind::Accident, 7, "Lucie", 0.337731063f, 1000, 3, 3}, 0x9ad2e144d6e8f2cfull},
      {"driving, ahead, at start-up", 0x9e3779b97f4a7c15ull, true, true,
       Posted{ReportKind::Accident, 7, "Lucie", 0.337731063f, 704.95519042015076, 1, 2}, 0xd9aa792e1af470eaull},
      {"driving, ahead on the reported edge: dropped", 0xf1bbcdcbfa53e0a8ull, true, false, std::nullopt,
       0xf32327a1108e557cull},
      {"driving, anywhere: a side street", 0x3c6ef372fe94f82aull, true, false,
       Posted{ReportKind::Danger, 17, "Marc", 0.396228194f, 1000, 3, 2}, 0xedfef1a8bc4f77b6ull},
      {"driving, anywhere: beyond the eight edges ahead", 0xa708a824f612c926ull, true, false,
       Posted{ReportKind::Police, 11, "Karim", 0.338374168f, 1000, 3, 1}, 0x1e5c49537ffed505ull},
      {"driving, anywhere: the car's edge, dropped", 0x08d12e6b76c84d11ull, true, false, std::nullopt,
       0x6f3c7b6f93f65b24ull},
      {"parked: the edge the car would be on is free", 0x3c6ef372fe94f82aull, false, false,
       Posted{ReportKind::Danger, 0, "Hugo", 0.722156644f, 1000, 4, 3}, 0x86462709f6a0f293ull},
      {"parked, at start-up", 0xe3779b97f4a7c150ull, false, true,
       Posted{ReportKind::Accident, 11, "Lucie", 0.252101451f, 727.37455368041992, 3, 1}, 0x9767e811019c78c5ull},
      {"parked, on the reported edge: dropped", 0xcc623af8783354e7ull, false, false, std::nullopt,
       0x6e6d36c44a9ce5d9ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App app = spur_line(c.driving);
    app.rng.state = c.seed;
    SpawnTally tally;
    check_spawn(app, c.startup, tally);
    EXPECT_EQ(app.rng.state, c.rng_after);
    ASSERT_EQ(app.reports.size(), c.post ? 2u : 1u);
    if (!c.post) continue;
    const Report& got = app.reports.back();
    EXPECT_EQ(got.kind, c.post->kind);
    EXPECT_EQ(got.edge, c.post->edge);
    EXPECT_EQ(got.author, c.post->author);
    EXPECT_EQ(got.t, c.post->t);
    EXPECT_EQ(got.created, c.post->created);
    EXPECT_EQ(got.thanks, c.post->thanks);
    EXPECT_EQ(got.confirmations, c.post->confirmations);
  }
}

TEST(CommunitySpawn, FollowsTheDrawOrderOnACatalogueCity) {
  App app(generate(cities::all()[0]));
  app.start_node = app.city.places[0].node;
  app.clock = 777.25;
  // The place farthest from home, for a trip long enough to offer more than eight edges ahead.
  const Place* far = &app.city.places[0];
  for (const Place& p : app.city.places)
    if (length(app.city.nodes[p.node].pos - app.city.nodes[app.start_node].pos) >
        length(app.city.nodes[far->node].pos - app.city.nodes[app.start_node].pos))
      far = &p;
  app.plan(far->node, std::string(far->name));
  ASSERT_FALSE(app.options.empty());
  app.start_drive();
  ASSERT_TRUE(app.driving);
  ASSERT_GT(app.upcoming.size(), 8u);
  SpawnTally tally;
  for (int i = 0; i < 600; ++i) {
    if (i == 300) app.stop_drive();
    check_spawn(app, i % 3 == 0, tally);
    if (HasFatalFailure()) return;
  }
  // Recorded: the draws of all 600 posts, in order, and what came of them.
  EXPECT_EQ(app.rng.state, 0xb16ba8afa383ebc6ull);
  EXPECT_EQ(tally.posted, 237);
  EXPECT_EQ(tally.on_route, 12);
  EXPECT_EQ(tally.toasted, 85);
  EXPECT_GT(tally.posted, 50);
  EXPECT_GT(tally.on_route, 0);
  EXPECT_GT(tally.dropped, 50);
  EXPECT_GT(tally.toasted, 0);
}

// Three edges, the car on the first: posts land on its edge, on the edges ahead and on edges already
// reported; each kind of drop consumes exactly the draws made before it.
TEST(CommunitySpawn, DropsOnTheCarsEdgeAndOnReportedEdges) {
  App app(hand_city({{0, 0}, {100, 0}, {200, 0}, {300, 0}}, {{0, 1}, {1, 2}, {2, 3}}));
  app.driving = true;
  app.from_node = 0;
  app.to_node = 1;
  app.cur_edge = 0;
  app.upcoming = {1, 2};
  app.dest_node = 3;
  app.dest_name = "Bout";
  SpawnTally tally;
  for (int i = 0; i < 300; ++i) {
    if (i % 4 == 0) app.reports.clear();
    check_spawn(app, i % 2 == 0, tally);
    if (HasFatalFailure()) return;
    for (const Report& r : app.reports) EXPECT_NE(r.edge, 0u);
  }
  // Recorded: the draws of all 300 posts, in order, and what came of them.
  EXPECT_EQ(app.rng.state, 0x6811f9bd4f42ca6bull);
  EXPECT_EQ(tally.posted, 136);
  EXPECT_GT(tally.posted, 20);
  EXPECT_GT(tally.dropped, 20);
}

// Without edges the kind and the edge are still drawn, then nothing is posted; the next post is
// scheduled all the same.
TEST(CommunitySpawn, CityWithoutEdgesConsumesTwoDrawsAndStillReschedules) {
  App app(hand_city({{0, 0}}, {}));
  app.next_spawn = 45;
  app.clock = 45;
  Xorshift64 g{app.rng.state};
  g.next();
  g.next();
  const float u = g.uniform();
  app.community_step();
  EXPECT_TRUE(app.reports.empty());
  EXPECT_EQ(app.next_report_id, 1u);
  EXPECT_EQ(app.rng.state, g.state);
  EXPECT_EQ(app.next_spawn, 45.0 + 30.0 + 40.0 * static_cast<double>(u));
}

TEST(CommunitySpawn, NextPostComesThirtyToSeventySecondsLater) {
  struct Case {
    double clock;
    bool posts;
  };
  const Case cases[] = {{99.999, false}, {100.0, true}, {160.5, true}};
  for (const Case& c : cases) {
    App app(generate(cities::all()[1]));
    app.next_spawn = 100;
    app.clock = c.clock;
    const uint64_t before = app.rng.state;
    app.community_step();
    if (!c.posts) {
      EXPECT_EQ(app.rng.state, before) << c.clock;
      EXPECT_EQ(app.next_spawn, 100.0) << c.clock;
      continue;
    }
    // The rescheduling uniform is the step's last draw, so the generator's state is that draw.
    const double u = static_cast<double>(static_cast<float>(app.rng.state >> 40) * (1.0f / 16777216.0f));
    EXPECT_EQ(app.next_spawn, c.clock + 30.0 + 40.0 * u) << c.clock;
    EXPECT_GE(app.next_spawn - c.clock, 30.0);
    EXPECT_LT(app.next_spawn - c.clock, 70.0);
  }
}

TEST(CommunitySpawn, NeverTwoReportsOnOneEdge) {
  App app(hand_city({{0, 0}, {100, 0}, {200, 0}, {300, 0}}, {{0, 1}, {1, 2}, {2, 3}}));
  app.next_spawn = 0;
  for (int i = 0; i < 3000; ++i) {
    app.clock += 20;
    app.community_step();
    std::set<size_t> edges;
    for (const Report& r : app.reports) ASSERT_TRUE(edges.insert(r.edge).second) << "step " << i;
  }
  EXPECT_GT(app.next_report_id, 50u);
}

TEST(CommunityStartup, ReportsAreUpToFiveHundredSecondsOldAndSilent) {
  App app(City{});
  app.cities = cities::all();
  app.clock = 1234;
  app.load_city(2);
  ASSERT_FALSE(app.reports.empty());
  EXPECT_LE(app.reports.size(), 8u);
  EXPECT_EQ(toast_texts(app), std::vector<std::string>{"Bienvenue à " + std::string(app.city.name) + " !"});
  const Report* oldest = &app.reports[0];
  for (const Report& r : app.reports) {
    EXPECT_LE(r.created, 1234.0);
    EXPECT_GT(r.created, 1234.0 - 500.0);
    if (r.created < oldest->created) oldest = &r;
  }
  // The oldest goes before its kind's full lifetime has passed since loading.
  const uint32_t id = oldest->id;
  app.next_spawn = 1e12;
  app.clock = oldest->created + report_lifetime(oldest->kind);
  ASSERT_LT(app.clock, 1234.0 + report_lifetime(oldest->kind));
  app.community_step();
  EXPECT_TRUE(std::none_of(app.reports.begin(), app.reports.end(), [&](const Report& r) { return r.id == id; }));
}

TEST(CommunityPush, DrawsThanksThenConfirmations) {
  App app(hand_city({{0, 0}, {100, 0}}, {{0, 1}}));
  app.clock = 50;
  app.next_report_id = 41;
  for (int i = 0; i < 20; ++i) {
    Xorshift64 g{app.rng.state};
    const uint64_t s1 = g.next();
    const uint64_t s2 = g.next();
    const Report& r = app.push_report(ReportKind::Danger, 0, "Hugo", 0.3f, -12.5);
    EXPECT_EQ(r.id, 41u + i);
    EXPECT_EQ(r.thanks, s1 % 6);
    EXPECT_EQ(r.confirmations, s2 % 4);
    EXPECT_EQ(r.created, 37.5);
    EXPECT_EQ(r.author, "Hugo");
    EXPECT_EQ(app.rng.state, g.state);
  }
  EXPECT_EQ(app.next_report_id, 61u);
}

TEST(CommunityExpiry, GoneOnceTheAgeReachesTheLifetime) {
  struct Case {
    ReportKind kind;
    double clock;
    bool alive;
  };
  const Case cases[] = {
      {ReportKind::Police, 1599.9, true},  {ReportKind::Police, 1600, false},
      {ReportKind::Jam, 1899.99, true},    {ReportKind::Jam, 1900, false},
      {ReportKind::Accident, 2199.99, true}, {ReportKind::Accident, 2200, false},
      {ReportKind::Danger, 2499.99, true}, {ReportKind::Danger, 2500, false},
      {ReportKind::Closed, 3399.99, true}, {ReportKind::Closed, 3400, false},
  };
  for (const Case& c : cases) {
    App app(hand_city({{0, 0}, {100, 0}}, {{0, 1}}));
    app.clock = 1000;
    app.push_report(c.kind, 0, "Paul", 0.5f, 0);
    app.clock = c.clock;
    app.community_step();
    EXPECT_EQ(app.reports.size(), c.alive ? 1u : 0u) << label(c.kind) << " at " << c.clock;
    EXPECT_EQ(app.reports_changed, !c.alive) << label(c.kind) << " at " << c.clock;
  }
}

// Current way 300 s or 1000 s; the other way is taken only when it saves more than max(8 %, 40 s).
TEST(CommunityReroute, SwitchesOnlyForAWorthwhileGain) {
  struct Case {
    float cur;
    float alt;
    const char* toast;  // null: the trip keeps its way
  };
  const Case cases[] = {
      {300, 260, nullptr},
      {300, 259, "Itinéraire recalculé — 1 min gagnée"},
      {300, 255, "Itinéraire recalculé — 1 min gagnée"},  // 45 s
      {300, 211, "Itinéraire recalculé — 1 min gagnée"},  // 89 s
      {300, 210, "Itinéraire recalculé — 2 min gagnées"}, // 90 s
      {300, 150, "Itinéraire recalculé — 3 min gagnées"}, // 2.5 min rounds away from zero
      {1000, 920, nullptr},
      {1000, 919, "Itinéraire recalculé — 1 min gagnée"},
      {1000, 100, "Itinéraire recalculé — 15 min gagnées"},
  };
  for (const Case& c : cases) {
    LoopTrip app(c.cur, c.alt);
    app.clock = 20;
    app.reports_changed = true;
    app.check_reroute();
    const std::vector<size_t> want = c.toast ? std::vector<size_t>{3, 4} : std::vector<size_t>{1, 2};
    EXPECT_EQ(app.upcoming, want) << c.cur << " → " << c.alt;
    if (c.toast) {
      ASSERT_EQ(app.session.toasts().size(), 1u);
      EXPECT_EQ(app.session.toasts()[0].text, c.toast);
      EXPECT_EQ(app.session.toasts()[0].color, rgb(20, 160, 100));
      EXPECT_EQ(app.session.toasts()[0].until, -5.0);
    } else {
      EXPECT_TRUE(app.session.toasts().empty()) << c.cur << " → " << c.alt;
    }
    EXPECT_EQ(app.next_check, 25.0);
    EXPECT_FALSE(app.reports_changed);
    EXPECT_EQ(app.cur_edge, 0u);
  }
}

// A road closed ahead: the trip switches in the very step the report appears, however slow the way round.
TEST(CommunityReroute, ClosedRoadAheadSwitchesAtOnce) {
  LoopTrip app(300, 5000);
  app.next_check = 1e12;
  app.add_my_report(ReportKind::Closed, 2, 0.5f);
  app.step(1.0f / 60.0f);
  EXPECT_EQ(app.upcoming, (std::vector<size_t>{3, 4}));
  EXPECT_EQ(toast_texts(app),
            (std::vector<std::string>{"Merci ! « Route fermée » est visible par tous · +10 points",
                                      "Route fermée signalée devant vous — nouvel itinéraire"}));
  EXPECT_EQ(app.session.toasts()[1].color, rgb(20, 160, 100));
  EXPECT_FALSE(app.reports_changed);
}

// Only the edges after the car's count: a closure under the car is crossed, not routed around.
TEST(CommunityReroute, ClosedRoadUnderTheCarKeepsTheWay) {
  LoopTrip app(300, 400);
  app.push_report(ReportKind::Closed, 0, "Vous", 0.5f, 0);
  app.check_reroute();
  EXPECT_EQ(app.upcoming, (std::vector<size_t>{1, 2}));
  EXPECT_TRUE(app.session.toasts().empty());
}

// The destination lies beyond one closed edge: there is no way round, so the trip carries on and arrives.
TEST(CommunityReroute, ClosedRoadWithoutAWayRoundKeepsTheTrip) {
  App app(hand_city({{0, 0}, {100, 0}, {150, 0}}, {{0, 1}, {1, 2}}));
  app.plan(2, "Impasse");
  app.start_drive();
  ASSERT_TRUE(app.driving);
  app.session.clear_toasts();
  app.push_report(ReportKind::Closed, 1, "Inès", 0.5f, 0);
  app.reports_changed = true;
  app.sim_speed = 10;
  app.step(1.0f / 60.0f);
  EXPECT_EQ(app.upcoming, std::vector<size_t>{1});
  EXPECT_TRUE(app.session.toasts().empty());
  for (int i = 0; i < 20000 && app.driving; ++i) app.step(1.0f / 60.0f);
  EXPECT_FALSE(app.driving);
  ASSERT_TRUE(app.arrival.has_value());
  EXPECT_EQ(app.arrival->destination, "Impasse");
  EXPECT_TRUE(app.session.toasts().empty());
}

TEST(CommunityReroute, RunsOnAChangeOrEveryFiveSeconds) {
  struct Case {
    const char* what;
    bool changed;
    double next_check;
    bool runs;
  };
  const Case cases[] = {
      {"nothing new", false, 30, false},
      {"reports changed", true, 30, true},
      {"check due", false, 19.9, true},
  };
  for (const Case& c : cases) {
    LoopTrip app(300, 200);
    app.clock = 19.9;
    app.reports_changed = c.changed;
    app.next_check = c.next_check;
    app.step(1.0f / 60.0f);
    EXPECT_EQ(app.next_check, c.runs ? app.clock + 5 : c.next_check) << c.what;
    const std::vector<size_t> want = c.runs ? std::vector<size_t>{3, 4} : std::vector<size_t>{1, 2};
    EXPECT_EQ(app.upcoming, want) << c.what;
  }
}

TEST(CommunityReroute, NoDestinationOrAlreadyThereOnlyReschedules) {
  LoopTrip app(300, 100);
  app.dest_name.reset();
  app.clock = 7;
  app.check_reroute();
  EXPECT_EQ(app.upcoming, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(app.next_check, 12.0);

  LoopTrip there(300, 100);
  there.dest_node = 1;
  there.check_reroute();
  EXPECT_EQ(there.upcoming, (std::vector<size_t>{1, 2}));

  LoopTrip empty(300, 100);
  empty.upcoming.clear();
  empty.check_reroute();  // nothing booked ahead: a way of any length is no gain
  EXPECT_TRUE(empty.upcoming.empty());
  EXPECT_TRUE(empty.session.toasts().empty());
}

// Without a trip the options follow the reports, but only once a destination is set.
TEST(CommunityOptions, RefreshedOnChangeWhenADestinationIsSet) {
  App app(hand_city({{0, 0}, {100, 0}, {200, 0}}, {{0, 1}, {1, 2}}));
  app.plan(2, "Fin");
  ASSERT_EQ(app.options.size(), 1u);
  app.push_report(ReportKind::Closed, 1, "Marc", 0.5f, 0);
  app.reports_changed = true;
  app.community_step();
  EXPECT_TRUE(app.options.empty());
  EXPECT_FALSE(app.reports_changed);

  App idle(hand_city({{0, 0}, {100, 0}}, {{0, 1}}));
  idle.reports_changed = true;
  idle.community_step();
  EXPECT_TRUE(idle.reports_changed);
}

TEST(CommunityMyReport, PostsAsYouWithTenPoints) {
  struct Case {
    ReportKind kind;
    const char* toast;
    Rgba color;
  };
  const Case cases[] = {
      {ReportKind::Jam, "Merci ! « Embouteillage » est visible par tous · +10 points", rgb(214, 48, 49)},
      {ReportKind::Accident, "Merci ! « Accident » est visible par tous · +10 points", rgb(232, 112, 20)},
      {ReportKind::Police, "Merci ! « Police » est visible par tous · +10 points", rgb(38, 92, 200)},
      {ReportKind::Danger, "Merci ! « Danger » est visible par tous · +10 points", rgb(230, 170, 0)},
      {ReportKind::Closed, "Merci ! « Route fermée » est visible par tous · +10 points", rgb(150, 30, 40)},
  };
  for (const Case& c : cases) {
    App app(hand_city({{0, 0}, {100, 0}}, {{0, 1}}));
    app.clock = 12;
    app.next_report_id = 7;
    Xorshift64 g{app.rng.state};
    g.next();
    g.next();
    app.add_my_report(c.kind, 0, 0.4f);
    ASSERT_EQ(app.reports.size(), 1u);
    const Report& r = app.reports[0];
    EXPECT_EQ(r.author, "Vous");
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.id, 7u);
    EXPECT_EQ(r.t, 0.4f);
    EXPECT_EQ(r.created, 12.0);
    EXPECT_EQ(r.thanks, 0u);
    EXPECT_EQ(r.confirmations, 0u);
    EXPECT_EQ(app.rng.state, g.state);
    EXPECT_TRUE(app.session.handled(Board::City, 7));
    EXPECT_EQ(app.session.points(), 1250u);
    EXPECT_EQ(app.session.own_reports(), 19u);
    EXPECT_TRUE(app.reports_changed);
    ASSERT_EQ(app.session.toasts().size(), 1u);
    EXPECT_EQ(app.session.toasts()[0].text, c.toast);
    EXPECT_EQ(app.session.toasts()[0].color, c.color);
    EXPECT_EQ(app.session.toasts()[0].until, -5.0);
  }
}

TEST(CommunityAnswers, ThankConfirmRemove) {
  enum class Answer { Thank, Confirm, Remove };
  struct Case {
    Answer answer;
    uint32_t points;
    uint32_t thanks;
    uint32_t confirmations;
    bool handled;
    std::vector<uint32_t> ids_left;
    bool changed;
    const char* toast;
  };
  const Case cases[] = {
      {Answer::Thank, 1240, 3, 1, true, {1, 2, 3}, false, "Vous avez remercié Karim"},
      {Answer::Confirm, 1242, 2, 2, true, {1, 2, 3}, false, "Merci pour la confirmation · +2 points"},
      {Answer::Remove, 1242, 0, 0, false, {1, 3}, true, "Signalement retiré · +2 points"},
  };
  for (const Case& c : cases) {
    App app(hand_city({{0, 0}, {100, 0}, {200, 0}, {300, 0}}, {{0, 1}, {1, 2}, {2, 3}}));
    for (size_t e = 0; e < 3; ++e) {
      Report& r = app.push_report(ReportKind::Jam, e, e == 1 ? "Karim" : "Lucie", 0.5f, 0);
      r.thanks = 2;
      r.confirmations = 1;
    }
    app.reports_changed = false;
    switch (c.answer) {
      case Answer::Thank: app.thank_report(2); break;
      case Answer::Confirm: app.confirm_report(2); break;
      case Answer::Remove: app.remove_report(2); break;
    }
    std::vector<uint32_t> ids;
    for (const Report& r : app.reports) ids.push_back(r.id);
    EXPECT_EQ(ids, c.ids_left);
    EXPECT_EQ(app.session.points(), c.points);
    EXPECT_EQ(app.session.handled(Board::City, 2), c.handled);
    EXPECT_EQ(app.reports_changed, c.changed);
    if (c.answer != Answer::Remove) {
      EXPECT_EQ(app.reports[1].thanks, c.thanks);
      EXPECT_EQ(app.reports[1].confirmations, c.confirmations);
    }
    EXPECT_EQ(toast_texts(app), std::vector<std::string>{c.toast});
    EXPECT_EQ(app.session.toasts()[0].color, rgb(20, 160, 100));
    // The report stays on the map after a confirmation, with one more; a second answer to a
    // removed report does nothing.
    if (c.answer == Answer::Remove) {
      app.remove_report(2);
      EXPECT_EQ(app.session.points(), c.points);
      EXPECT_EQ(app.session.toasts().size(), 1u);
    }
  }
}

}  // namespace
