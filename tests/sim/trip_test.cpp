// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/sim_city.h"
#include "support/hand_city.h"
#include "support/with_session.h"

namespace {

// The app on a hand-built city, the community silenced so that only the car moves.
struct QuietApp : WithSession, SimCity {
  explicit QuietApp(City c) : SimCity(user) {
    city = std::move(c);
    next_spawn = 1e12;
  }

  // Puts the car on `edge` from `from`, `at` metres along it, with `ahead` still to drive.
  void drive(size_t from, size_t edge, float at, std::vector<size_t> ahead, size_t dest) {
    const Edge& e = city.edges[edge];
    from_node = from;
    to_node = e.a == from ? e.b : e.a;
    cur_edge = edge;
    progress = at;
    upcoming = std::move(ahead);
    dest_node = dest;
    dest_name = "Arrivée";
    driving = true;
    next_check = 1e12;
  }
};

// Six nodes on a line: five 3 m edges, then one of 100 m. Odd edges are stored backwards, so the car
// must find each next node from the edge's ends rather than assume a → b.
City short_line() {
  return hand_city({{0, 0}, {3, 0}, {6, 0}, {9, 0}, {12, 0}, {112, 0}},
                   {{0, 1}, {2, 1}, {2, 3}, {4, 3}, {4, 5}});
}

TEST(TripClock, AdvancesBySimSpeedTimesCappedFrame) {
  struct Case {
    float sim_speed;
    float dt;
    double advance;
  };
  const Case cases[] = {
      {3, 1.0f / 60.0f, 0.05},  // ×3 at 60 frames per second
      {3, 0.5f, 0.3},           // a 0.5 s hitch counts as 0.1 s
      {10, 0.1f, 1.0},
      {1, 0.25f, 0.1},
  };
  for (const Case& c : cases) {
    QuietApp app(short_line());
    app.sim_speed = c.sim_speed;
    app.clock = 500;
    app.step(c.dt);
    const float product = c.sim_speed * std::min(c.dt, 0.1f);
    EXPECT_EQ(app.clock, 500.0 + static_cast<double>(product)) << c.sim_speed << " × " << c.dt;
    EXPECT_NEAR(app.clock - 500.0, c.advance, 1e-6);
  }
}

// The per-frame product is 32-bit but the clock sums in 64 bits: an hour of frames loses nothing.
TEST(TripClock, SumsFramesInSixtyFourBits) {
  QuietApp app(short_line());
  const float frame = 3.0f * (1.0f / 60.0f);
  double expected = 0;
  for (int i = 0; i < 72000; ++i) {
    app.step(1.0f / 60.0f);
    expected += static_cast<double>(frame);
  }
  EXPECT_EQ(app.clock, expected);
  EXPECT_NEAR(app.clock, 3600.0, 1e-3);
}

// A car at 40 km/h on a 50 km/h avenue, before a bend at the end of a 200 m edge.
TEST(TripJunction, BrakesOnlyCloseToASharpEnoughTurn) {
  struct Case {
    float bend_deg;
    float left_m;  // distance still to drive to the junction
    bool brakes;
  };
  const Case cases[] = {
      {30, 44.5f, true}, {30, 45.0f, false}, {30, 120, false}, {-30, 44.5f, true},
      {90, 5, true},     {23, 10, true},     {21, 10, false},  {-21, 10, false}, {0, 10, false},
  };
  for (const Case& c : cases) {
    const float rad = c.bend_deg / 57.29578f;
    const Vec2 b{200, 0};
    City city = hand_city({{0, 0}, b, b + Vec2{std::cos(rad), std::sin(rad)} * 200.0f},
                          {{0, 1, 0, 1}, {1, 2, 0, 1}});
    QuietApp app(std::move(city));
    app.sim_speed = 1;
    app.drive(0, 0, 200 - c.left_m, {1}, 2);
    app.speed = 40;
    app.step(0.1f);
    const float target = c.brakes ? 22.0f : 50.0f;
    EXPECT_NEAR(app.speed, 40.0f + 0.07f * (target - 40.0f), 1e-4)
        << c.bend_deg << "° with " << c.left_m << " m left";
  }
}

TEST(TripJunction, LastEdgeNeverBrakes) {
  QuietApp app(hand_city({{0, 0}, {200, 0}, {200, 200}}, {{0, 1, 0, 1}, {1, 2, 0, 1}}));
  app.sim_speed = 1;
  app.drive(0, 0, 190, {}, 1);
  app.speed = 40;
  app.step(0.1f);
  EXPECT_GT(app.speed, 40.0f);
}

TEST(TripAdvance, OneFrameCrossesSeveralShortEdges) {
  QuietApp app(short_line());
  app.sim_speed = 10;
  app.drive(0, 0, 1.0f, {1, 2, 3, 4}, 5);
  app.speed = 36;  // brakes towards the street's 30 km/h: about 8.8 m in this one simulated second
  app.step(0.1f);
  ASSERT_TRUE(app.driving);
  EXPECT_EQ(app.cur_edge, 3u);
  EXPECT_EQ(app.from_node, 3u);
  EXPECT_EQ(app.to_node, 4u);
  EXPECT_EQ(app.upcoming, std::vector<size_t>{4});
  EXPECT_NEAR(app.progress, 1.0f + app.speed / 3.6f - 9.0f, 1e-4);
}

TEST(TripAdvance, ProgressBeyondTheEdgeMovesOnOrArrives) {
  struct Case {
    float progress;
    bool arrives;
    size_t edge;     // edge the car is on afterwards
    size_t to;       // node ahead afterwards
    float left;      // progress afterwards
  };
  const Case cases[] = {
      {2.999f, false, 0, 1, 2.999f}, {3.0f, false, 1, 2, 0.0f},  {11.5f, false, 3, 4, 2.5f},
      {12.0f, false, 4, 5, 0.0f},    {111.9f, false, 4, 5, 99.9f}, {112.0f, true, 4, 5, 100.0f},
      {1000.0f, true, 4, 5, 988.0f},
  };
  for (const Case& c : cases) {
    QuietApp app(short_line());
    app.drive(0, 0, c.progress, {1, 2, 3, 4}, 5);
    app.speed = 30;
    app.advance_edges();
    EXPECT_EQ(app.driving, !c.arrives) << c.progress;
    EXPECT_EQ(app.cur_edge, c.edge) << c.progress;
    EXPECT_EQ(app.to_node, c.to) << c.progress;
    EXPECT_NEAR(app.progress, c.left, 1e-4) << c.progress;
    if (c.arrives) {
      EXPECT_EQ(app.start_node, 5u);
      EXPECT_EQ(app.speed, 0.0f);
      EXPECT_TRUE(app.upcoming.empty());
      EXPECT_FALSE(app.dest_name.has_value());
    }
  }
}

// A whole trip at ×10: the arrival record, the 5 points, the car left at the destination.
TEST(TripArrival, RecordsSimulatedMinutesAndFivePoints) {
  QuietApp app(short_line());
  app.sim_speed = 10;
  app.clock = 100;
  app.plan(5, "Bout de la ligne");
  ASSERT_EQ(app.options.size(), 1u);
  app.start_drive();
  ASSERT_TRUE(app.driving);
  const uint32_t points = app.session.points();
  int frames = 0;
  while (app.driving && frames < 100000) {
    app.step(1.0f / 60.0f);
    ++frames;
  }
  ASSERT_FALSE(app.driving);
  ASSERT_TRUE(app.arrival.has_value());
  EXPECT_EQ(app.arrival->destination, "Bout de la ligne");
  EXPECT_EQ(app.arrival->minutes, static_cast<float>((app.clock - 100.0) / 60.0));
  // Each real minute of frames is ten simulated minutes.
  EXPECT_NEAR(app.arrival->minutes, frames / 60.0 * 10.0 / 60.0, 1e-3);
  EXPECT_EQ(app.arrival->length, 112.0f);
  EXPECT_EQ(app.session.points(), points + 5);
  EXPECT_EQ(app.start_node, 5u);
  EXPECT_EQ(app.car_pos(), (Vec2{112, 0}));
  EXPECT_FALSE(app.dest_name.has_value());
}

// 0 ─ 1 ─── 2 planned (1100 m); a closure on 1-2 sends the car from 1 up to 3 and across to 2.
City detour() {
  return hand_city({{0, 0}, {100, 0}, {1100, 0}, {100, 300}}, {{0, 1}, {1, 2}, {1, 3}, {3, 2}});
}

// The arrival card tells the distance driven: the planned one without a reroute, the detour's with one.
TEST(TripArrival, RecordsTheDistanceDrivenAfterAReroute) {
  struct Case {
    bool closed;
    std::vector<size_t> edges;
  };
  const Case cases[] = {{false, {0, 1}}, {true, {0, 2, 3}}};
  for (const Case& c : cases) {
    QuietApp app(detour());
    app.sim_speed = 10;
    app.plan(2, "Gare");
    ASSERT_FALSE(app.options.empty());
    ASSERT_EQ(app.options[0].edges, (std::vector<size_t>{0, 1}));
    app.start_drive();
    ASSERT_EQ(app.trip_length, 1100.0f);
    app.step(1.0f / 60.0f);
    if (c.closed) {
      app.push_report(ReportKind::Closed, 1, "Karim", 0.5f, 0.0);
      app.reports_changed = true;
      app.step(1.0f / 60.0f);
      ASSERT_EQ(app.upcoming, (std::vector<size_t>{2, 3}));
    }
    for (int frames = 0; app.driving && frames < 100000; ++frames) app.step(1.0f / 60.0f);
    ASSERT_TRUE(app.arrival.has_value());
    float driven = 0;
    for (size_t e : c.edges) driven += app.city.edges[e].length;
    EXPECT_EQ(app.arrival->length, driven) << c.closed;
    EXPECT_EQ(app.trip_length, 1100.0f) << c.closed;  // the plan itself is kept as it was
  }
}

TEST(TripArrival, WithoutADestinationNameRecordsAnEmptyOne) {
  QuietApp app(short_line());
  app.drive(3, 3, 50, {}, 4);
  app.dest_name.reset();
  app.advance_edges();
  ASSERT_TRUE(app.arrival.has_value());
  EXPECT_EQ(app.arrival->destination, "");
}

TEST(TripStop, PlacesTheCarAtTheNodeAhead) {
  QuietApp app(short_line());
  app.plan(5, "Bout de la ligne");
  app.start_drive();
  app.cur_edge = 4;
  app.from_node = 4;
  app.to_node = 5;
  app.upcoming.clear();
  app.progress = 25;
  EXPECT_EQ(app.car_pos(), (Vec2{37, 0}));
  app.stop_drive();
  EXPECT_FALSE(app.driving);
  EXPECT_EQ(app.start_node, 5u);
  EXPECT_EQ(app.car_pos(), (Vec2{112, 0}));
  EXPECT_FALSE(app.dest_name.has_value());
  EXPECT_TRUE(app.options.empty());
  EXPECT_TRUE(app.upcoming.empty());
  EXPECT_FALSE(app.follow);
  // Stopping again changes nothing: no trip, the car stays.
  app.start_node = 2;
  app.stop_drive();
  EXPECT_EQ(app.start_node, 2u);
}

// Ring roads run at exactly 25 m/s, so the estimate here is exactly 15 minutes.
TEST(TripStart, TakesTheSelectedOptionAndAnnouncesTheArrival) {
  QuietApp app(hand_city({{0, 0}, {2500, 0}, {2500, 19900}}, {{0, 1, 0, 3}, {1, 2, 0, 3}}));
  app.plan(2, "Phare");
  ASSERT_EQ(app.options.size(), 1u);
  app.start_drive();
  ASSERT_TRUE(app.driving);
  EXPECT_EQ(app.from_node, 0u);
  EXPECT_EQ(app.to_node, 1u);
  EXPECT_EQ(app.cur_edge, 0u);
  EXPECT_EQ(app.upcoming, std::vector<size_t>{1});
  EXPECT_EQ(app.trip_start, 0.0);
  EXPECT_EQ(app.trip_length, 22400.0f);
  EXPECT_TRUE(app.follow);
  EXPECT_EQ(app.zoom, 0.9f);
  EXPECT_TRUE(app.options.empty());
  EXPECT_EQ(app.dest_name, "Phare");
  EXPECT_EQ(app.next_check, 4.0);
  EXPECT_EQ(app.remaining().time, 900.0f);
  ASSERT_EQ(app.session.toasts().size(), 1u);
  EXPECT_EQ(app.session.toasts()[0].text, "C'est parti ! Arrivée prévue à 08:27");
  EXPECT_EQ(app.session.toasts()[0].color, rgb(20, 160, 100));
  EXPECT_EQ(app.session.toasts()[0].until, -5.0);
}

TEST(TripStart, ArrivalClockTruncatesSaturatesAndWraps) {
  struct Case {
    double clock;
    float plus;
    const char* text;
  };
  const Case cases[] = {
      {0, 900, "08:27"},       {0, 899.9f, "08:26"},          {0, 0, "08:12"},
      {-29520, -1, "00:00"},   {-1e9, 0, "00:00"},            {86400 - 29520, 59, "00:00"},
      {86400 - 29520, 60, "00:01"}, {86400.0 * 3 + 3600, 0, "09:12"},
  };
  for (const Case& c : cases) EXPECT_EQ(clock_time(c.clock, c.plus), c.text) << c.clock << " + " << c.plus;
}

TEST(TripStart, WithoutAUsableOptionDoesNothing) {
  struct Case {
    const char* what;
    std::vector<RouteOption> options;
    size_t selected;
  };
  RouteOption empty;
  empty.nodes = {0};
  RouteOption one;
  one.nodes = {0, 1};
  one.edges = {0};
  const Case cases[] = {
      {"no option", {}, 0},
      {"option without edges", {empty}, 0},
      {"selection past the list", {one}, 1},
  };
  for (const Case& c : cases) {
    QuietApp app(short_line());
    app.options = c.options;
    app.selected = c.selected;
    app.start_drive();
    EXPECT_FALSE(app.driving) << c.what;
    EXPECT_TRUE(app.session.toasts().empty()) << c.what;
    EXPECT_EQ(app.options.size(), c.options.size()) << c.what;
  }
}

// The current edge at the car's target speed, the rest by the traffic model, closed edges at 8 km/h.
TEST(TripRemaining, TimesClosedEdgesAtEightKmh) {
  const float street = 30.0f / 3.6f;
  struct Case {
    const char* what;
    std::vector<size_t> closed;
    float progress;
    float distance;
    float time;
  };
  const Case cases[] = {
      {"open", {}, 1.0f, 2 + 3 + 100, 2 / street + (3 / street + 4) + (100 / street + 4)},
      {"closed ahead", {4}, 1.0f, 105, 2 / street + (3 / street + 4) + 100 / 2.2222223f},
      {"closed under the car", {2}, 1.0f, 105, 2 / (8 / 3.6f) + (3 / street + 4) + (100 / street + 4)},
      {"past the edge's end", {}, 5.0f, 103, (3 / street + 4) + (100 / street + 4)},
  };
  for (const Case& c : cases) {
    QuietApp app(short_line());
    app.drive(2, 2, c.progress, {3, 4}, 5);
    for (size_t e : c.closed) app.push_report(ReportKind::Closed, e, "Lucie", 0.5f, 0);
    Remaining r = app.remaining();
    EXPECT_NEAR(r.distance, c.distance, 1e-4) << c.what;
    EXPECT_NEAR(r.time, c.time, 1e-3) << c.what;
  }
}

// A closed road under the car: it crawls at 8 km/h, never stops, and gets across.
TEST(TripClosedEdge, CarCrossesItAtEightKmh) {
  QuietApp app(hand_city({{0, 0}, {60, 0}, {160, 0}}, {{0, 1}, {1, 2}}));
  app.drive(0, 0, 0, {1}, 2);
  app.speed = 30;
  app.push_report(ReportKind::Closed, 0, "Lucie", 0.5f, 0);
  app.sim_speed = 10;
  for (int i = 0; i < 600 && app.cur_edge == 0; ++i) app.step(1.0f / 60.0f);
  EXPECT_EQ(app.cur_edge, 1u);
  EXPECT_NEAR(app.speed, 8.0f, 0.5f);
}

// The camera follows with the real frame time (capped), never the simulated one.
TEST(TripCamera, FollowsWithTheRealFrameTime) {
  struct Case {
    float dt;
    bool follow;
    float share;
  };
  const Case cases[] = {{0.05f, true, 0.2f}, {0.5f, true, 0.4f}, {0.05f, false, 0.0f}};
  for (const Case& c : cases) {
    QuietApp app(hand_city({{0, 0}, {1000, 0}}, {{0, 1}}));
    app.sim_speed = 10;
    app.drive(0, 0, 500, {}, 1);
    app.follow = c.follow;
    app.view_center = {0, 100};
    app.step(c.dt);
    const Vec2 car = app.car_pos();
    EXPECT_NEAR(app.view_center.x, car.x * c.share, 1e-2) << c.dt;
    EXPECT_NEAR(app.view_center.y, 100 - 100 * c.share, 1e-3) << c.dt;
  }
}

TEST(TripBadInput, NothingCrashes) {
  // Destination equal to the start: no option, nothing to start.
  {
    QuietApp app(short_line());
    app.plan(0, "Ici");
    EXPECT_TRUE(app.options.empty());
    app.start_drive();
    EXPECT_FALSE(app.driving);
  }
  // Every way to the destination closed: no option either.
  {
    QuietApp app(short_line());
    app.push_report(ReportKind::Closed, 2, "Karim", 0.5f, 0);
    app.plan(5, "Bout de la ligne");
    EXPECT_TRUE(app.options.empty());
    app.start_drive();
    EXPECT_FALSE(app.driving);
  }
  // An empty list ahead: the car finishes its edge and arrives.
  {
    QuietApp app(short_line());
    app.drive(4, 4, 0, {}, 5);
    for (int i = 0; i < 5000 && app.driving; ++i) app.step(0.1f);
    EXPECT_FALSE(app.driving);
    EXPECT_EQ(app.start_node, 5u);
  }
}

}  // namespace
