// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated drive on a real itinerary, without any window: the car and its arrival, the simulated
// reports of the drive and of itinerary answers, the alert and its answers, rerouting and the
// demonstration. Random draws are checked against an independent replay of the generator.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "community/format.h"
#include "common/xorshift.h"
#include "realmap/real_map.h"
#include "services/route_geometry.h"
#include "support/headless_ui.h"
#include "support/meridian_route.h"
#include "support/offline_services.h"

namespace {

constexpr Rgba green = rgb(20, 160, 100);
constexpr Rgba orange = rgb(245, 140, 20);

// Nothing listens on port 1 of the loopback, so a route request of the drive fails at once without
// leaving the machine. Each map gets its own address: requests to one address are spaced a second apart.
ServiceUrls offline() {
  static int n = 0;
  ServiceUrls urls = offline_services();
  urls.router += std::to_string(++n) + "/";
  return urls;
}

float u(uint64_t s) { return static_cast<float>(s >> 40) * (1.0f / 16777216.0f); }

ReportKind drive_kind(uint64_t s) {
  const uint64_t r = s % 10;
  return r <= 2 ? ReportKind::Police : r <= 5 ? ReportKind::Jam : r <= 7 ? ReportKind::Danger
                                   : r == 8   ? ReportKind::Accident
                                              : ReportKind::Closed;
}

PlaceHit eiffel() {
  return PlaceHit{"Tour Eiffel", "Champ de Mars", "Monument", world_from_lon_lat(2.2945, 48.8584)};
}

// A drive under way on `route`, started at clock 100, its start toast dropped.
void drive(RealMap& rm, const RouteInfo& route, double progress = 0) {
  rm.set_routes({route});
  rm.selected = 0;
  rm.clock = 100;
  rm.start_nav();
  ASSERT_TRUE(rm.nav);
  rm.nav->progress = progress;
  rm.session.clear_toasts();
}

// A report put straight into the list, so the generator does not move.
GeoReport& place_report(RealMap& rm, ReportKind kind, WorldPoint pos, std::string author = "Nadia") {
  rm.reports.push_back(GeoReport{std::move(author), pos, rm.clock - 240, rm.next_report_id++, 3, kind});
  return rm.reports.back();
}

// Where on the route a point lies, as the navigation sees it.
double at(const RouteInfo& route, WorldPoint p) {
  std::optional<double> a = along(route, p);
  EXPECT_TRUE(a);
  return a.value_or(-1);
}

TEST(RealMapGenerator, FirstStatesFromTheInitialSeedAndOneDrawPerReport) {
  Session session;
  RealMap rm(offline(), session);
  ASSERT_EQ(rm.rng.state, 0x0BADF00D12345678ull);
  Xorshift64 g{rm.rng.state};
  const uint64_t s = g.next();
  EXPECT_EQ(s, 0xA119157A4E62A0D4ull);
  EXPECT_EQ(s >> 40, 10557717u);
  EXPECT_EQ(u(s), 10557717.0f / 16777216.0f);
  EXPECT_NEAR(u(s), 0.629289, 1e-6);
  EXPECT_EQ(g.next(), 0xE2AFDC96D766D095ull);
  EXPECT_EQ(g.next(), 0xE1E28EABC9869874ull);

  rm.clock = 500;
  const GeoReport r = rm.push_report(ReportKind::Danger, rm.me, "Paul", -30);
  EXPECT_EQ(rm.rng.state, 0xA119157A4E62A0D4ull);
  EXPECT_EQ(r.id, 1u);
  EXPECT_EQ(rm.next_report_id, 2u);
  EXPECT_EQ(r.thanks, 0xA119157A4E62A0D4ull % 6);
  EXPECT_EQ(r.created, 470);
  EXPECT_EQ(r.author, "Paul");
  EXPECT_EQ(r.kind, ReportKind::Danger);
}

// Outside a staged scene the arrival is the computer's time of day plus what is left, not the simulated
// day's: at 03:24 a drive of ten minutes arrives at 03:34, whatever the simulated clock reads.
TEST(RealNavigation, ArrivalTimesCountFromTheComputersTimeOfDay) {
  Session session;
  RealMap rm(offline(), session);
  rm.arrival_from = ArrivalFrom::LocalTime;
  rm.time_of_day = [] { return 3 * 3600.0 + 24 * 60.0; };
  rm.clock = 5000;
  rm.set_routes({meridian_route(6000, 600)});
  rm.dest = eiffel();
  rm.start_nav();
  ASSERT_EQ(rm.session.toasts().size(), 1u);
  EXPECT_EQ(rm.session.toasts()[0].text, "C'est parti ! Arrivée prévue à 03:34");
  EXPECT_EQ(rm.nav_arrival_time(), "03:34");
}

// In a jam the remaining time rises and falls from one second to the next; the minute shown moves only
// once a new one has held for two seconds, and a lasting delay still shows.
TEST(RealNavigation, TheArrivalShownHoldsStillThroughAJamsSwings) {
  Session session;
  RealMap rm(offline(), session);
  rm.arrival_from = ArrivalFrom::LocalTime;
  double now = 10 * 3600.0;
  rm.time_of_day = [&now] { return now; };
  const RouteInfo route = meridian_route(6000, 900);
  drive(rm, route, 0);
  rm.sim_speed = 0;  // the car stands; only the reports ahead change what is left
  rm.next_report = 1e12;
  const float dt = 1.0f / 60.0f;
  const auto frame = [&] {
    now += dt;
    rm.advance(dt);
  };
  frame();
  const std::string first = rm.nav_arrival_time();
  EXPECT_EQ(first, "10:15");
  std::string shown = first;
  int moves = 0;
  for (int f = 0; f < 600; ++f) {  // a jam ahead for half a second, gone for half a second
    if (f % 60 == 0) place_report(rm, ReportKind::Jam, point_at(route, 3000).pos);
    if (f % 60 == 30) rm.reports.clear();
    frame();
    if (rm.nav_arrival_time() != shown) ++moves, shown = rm.nav_arrival_time();
  }
  EXPECT_LE(moves, 1);  // at most the one move the average delay makes, never back and forth
  rm.reports.clear();
  place_report(rm, ReportKind::Jam, point_at(route, 3000).pos);  // four minutes more, for good
  for (int f = 0; f < 60 * 20; ++f) frame();
  EXPECT_EQ(rm.nav_arrival_time(), "10:19");
}

TEST(RealNavigation, StartAnnouncesTheArrivalTimeWithTheDelaysAhead) {
  struct Case {
    std::vector<std::pair<ReportKind, double>> reports;  // kind, metres along the route
    const char* arrival;
  } cases[] = {
      {{}, "08:22"},
      {{{ReportKind::Jam, 3000}}, "08:26"},
      {{{ReportKind::Jam, 3000}, {ReportKind::Accident, 5000}, {ReportKind::Danger, 100}}, "08:28"},
  };
  for (const Case& c : cases) {
    Session session;
    RealMap rm(offline(), session);
    const RouteInfo route = meridian_route(6000, 600);
    rm.set_routes({meridian_route(500), route});
    rm.selected = 1;
    rm.dest = eiffel();
    rm.arrival = "Vous êtes arrivé : Lyon";
    for (auto [kind, d] : c.reports) place_report(rm, kind, point_at(route, d).pos);
    rm.start_nav();
    ASSERT_TRUE(rm.nav);
    EXPECT_FALSE(rm.arrival);
    EXPECT_EQ(rm.nav->route.points, route.points);
    EXPECT_EQ(rm.nav->dest_name, "Tour Eiffel");
    EXPECT_EQ(rm.nav->progress, 0);
    EXPECT_EQ(rm.nav->started, 0);
    EXPECT_EQ(rm.nav->speed, 0);
    EXPECT_TRUE(rm.follow);
    EXPECT_EQ(rm.zoom, 16.5);
    EXPECT_EQ(rm.next_report, 40);
    EXPECT_EQ(rm.routes().size(), 2u);
    ASSERT_EQ(rm.session.toasts().size(), 1u);
    EXPECT_EQ(rm.session.toasts()[0].text, std::string("C'est parti ! Arrivée prévue à ") + c.arrival);
    EXPECT_EQ(rm.session.toasts()[0].color, green);
    EXPECT_EQ(rm.session.toasts()[0].until, -5.0);
  }

  Session session;

  RealMap rm(offline(), session);
  rm.arrival = "Vous êtes arrivé : Lyon";
  rm.set_routes({meridian_route(500)});
  rm.selected = 1;
  rm.start_nav();
  EXPECT_FALSE(rm.nav);
  EXPECT_TRUE(rm.arrival);
  EXPECT_TRUE(rm.session.toasts().empty());
}

TEST(RealNavigation, RemainingTimeCountsEveryReportAheadOnTheRoute) {
  Session session;
  RealMap rm(offline(), session);
  const RouteInfo route = meridian_route(6000, 600);
  drive(rm, route);
  rm.nav->progress = at(route, point_at(route, 1000).pos);
  place_report(rm, ReportKind::Jam, point_at(route, 3000).pos);
  rm.session.set_handled(Board::RealMap, rm.reports.back().id);  // answered reports still cost time
  place_report(rm, ReportKind::Accident, point_at(route, 4000).pos);
  place_report(rm, ReportKind::Danger, point_at(route, 5000).pos);
  place_report(rm, ReportKind::Police, point_at(route, 5000).pos);
  place_report(rm, ReportKind::Closed, point_at(route, 5000).pos);
  place_report(rm, ReportKind::Jam, point_at(route, 500).pos);                       // behind
  place_report(rm, ReportKind::Jam, point_at(shifted_east(route, 30), 3000).pos);  // 30 m off the route
  const Remaining<double> left = rm.nav_remaining();
  const double d = route.length - rm.nav->progress;
  EXPECT_DOUBLE_EQ(left.distance, d);
  EXPECT_DOUBLE_EQ(left.time, d * 600 / route.length + 240 + 150 + 20);
  EXPECT_EQ(rm.nav_arrival_time(), fmt_clock_hhmm(std::trunc(100 + left.time + 29520)));

  rm.nav->progress = route.length + 50;
  EXPECT_EQ(rm.nav_remaining().distance, 0);
  EXPECT_EQ(rm.nav_remaining().time, 0);
}

TEST(RealNavigation, AReportSlowsTheCarFrom40MetresBeforeUntil150MetresPast) {
  struct Case {
    ReportKind kind;
    double car_minus_report;  // progress − the report's distance along the route
    float speed;              // km/h after one long frame
  } cases[] = {
      {ReportKind::Jam, -41, 36},     {ReportKind::Jam, -40, 9},        {ReportKind::Jam, 0, 9},
      {ReportKind::Jam, 149.9, 9},    {ReportKind::Jam, 150, 36},       {ReportKind::Accident, 10, 36 * 0.4f},
      {ReportKind::Danger, 10, 36 * 0.7f}, {ReportKind::Police, 10, 36}, {ReportKind::Closed, 10, 36},
  };
  RouteInfo route = meridian_route(3000);
  route.steps = {Step{"Partez sur la route", 0, 10, Turn::Straight}};
  for (const Case& c : cases) {
    Session session;
    RealMap rm(offline(), session);
    drive(rm, route);
    const double a = at(route, place_report(rm, c.kind, point_at(route, 600).pos).pos);
    rm.nav->progress = a + c.car_minus_report;
    rm.nav_step(2.0f);  // min(2 × 0.7, 1) = 1: the speed reaches the target at once
    EXPECT_FLOAT_EQ(rm.nav->speed, c.speed) << label(c.kind) << " at " << c.car_minus_report;
  }
  // The slowest report nearby wins.
  Session session;
  RealMap rm(offline(), session);
  drive(rm, route);
  place_report(rm, ReportKind::Danger, point_at(route, 1000).pos);
  place_report(rm, ReportKind::Jam, point_at(route, 1100).pos);
  rm.nav->progress = 1080;
  rm.nav_step(2.0f);
  EXPECT_FLOAT_EQ(rm.nav->speed, 9);
}

TEST(RealNavigation, TheCarTakesTheSpeedOfItsStep) {
  RouteInfo route = meridian_route(3000);
  route.steps = {Step{"Partez", 50, 5, Turn::Straight}, Step{"Tournez", 300, 12.5, Turn::Left},
                 Step{"Continuez", 800, 20, Turn::Straight}};
  struct Case {
    double progress;
    float speed;
  } cases[] = {{0, 18}, {50, 18}, {299, 18}, {300, 45}, {799.5, 45}, {900, 72}};
  for (const Case& c : cases) {
    Session session;
    RealMap rm(offline(), session);
    drive(rm, route, c.progress);
    rm.nav_step(2.0f);
    EXPECT_FLOAT_EQ(rm.nav->speed, c.speed) << c.progress;
    EXPECT_DOUBLE_EQ(rm.nav->progress, c.progress + static_cast<double>(c.speed) / 3.6 * 2.0);
  }
}

TEST(RealNavigation, WithoutStepsTheCarHeadsFor32Point4KmhAFewPercentAFrame) {
  Session session;
  RealMap rm(offline(), session);
  drive(rm, meridian_route(20000));
  const float sim_dt = (1.0f / 60.0f) * 3.0f;
  rm.nav_step(sim_dt);
  EXPECT_EQ(rm.nav->speed, std::min(sim_dt * 0.7f, 1.0f) * 32.4f);
  EXPECT_NEAR(rm.nav->speed, 1.134, 1e-5);
  EXPECT_DOUBLE_EQ(rm.nav->progress, static_cast<double>(rm.nav->speed) / 3.6 * static_cast<double>(sim_dt));
  // Frame after frame in 32-bit arithmetic.
  float speed = rm.nav->speed;
  double progress = rm.nav->progress;
  for (int i = 0; i < 600; ++i) {
    rm.nav_step(sim_dt);
    speed += std::min(sim_dt * 0.7f, 1.0f) * (32.4f - speed);
    progress += speed / 3.6 * sim_dt;
    ASSERT_EQ(rm.nav->speed, speed) << "frame " << i + 2;
    ASSERT_NEAR(rm.nav->progress, progress, 1e-6) << "frame " << i + 2;
  }
  EXPECT_NEAR(rm.nav->speed, 32.4, 1e-3);
}

TEST(RealNavigation, ArrivalEndsTheDriveOnTheLastPoint) {
  Session session;
  RealMap rm(offline(), session);
  const RouteInfo route = meridian_route(1234);
  rm.dest = eiffel();
  drive(rm, route, route.length - 1);
  rm.clock = 220;  // 2 minutes after the start, and a simulated report is due
  const uint64_t rng = rm.rng.state;
  rm.nav_step(2.0f);
  EXPECT_FALSE(rm.nav);
  ASSERT_TRUE(rm.arrival);
  EXPECT_EQ(*rm.arrival, "Vous êtes arrivé : Tour Eiffel · 1,2 km en 2 min · +5 points");
  EXPECT_NEAR(rm.me.x, route.points.back().x, 1e-12);
  EXPECT_NEAR(rm.me.y, route.points.back().y, 1e-12);
  EXPECT_TRUE(rm.routes().empty());
  EXPECT_EQ(rm.session.points(), 1245u);
  EXPECT_TRUE(rm.follow);  // the view settles on `me`
  EXPECT_EQ(rm.rng.state, rng);  // no report once arrived
  EXPECT_TRUE(rm.reports.empty());
  ASSERT_EQ(rm.session.toasts().size(), 1u);
  EXPECT_EQ(rm.session.toasts()[0].text, "Vous êtes arrivé à destination");
  EXPECT_EQ(rm.session.toasts()[0].color, green);
}

TEST(RealNavigation, DrivingReportsFollowTheGeneratorAndItsSchedule) {
  Session session;
  RealMap rm(offline(), session);
  const RouteInfo route = meridian_route(20000);
  drive(rm, route, 2000);
  EXPECT_EQ(rm.next_report, 140);
  rm.clock = 139.9;
  const uint64_t untouched = rm.rng.state;
  rm.nav_step(0);
  EXPECT_EQ(rm.rng.state, untouched);
  EXPECT_TRUE(rm.reports.empty());

  Xorshift64 g{rm.rng.state};
  for (int i = 0; i < 12; ++i) {
    rm.clock = rm.next_report;
    const uint64_t s1 = g.next(), s2 = g.next(), s3 = g.next(), s4 = g.next(), s5 = g.next();
    const double d = 2000 + 400 + 1200 * static_cast<double>(u(s2));
    const ReportKind kind = drive_kind(s3);
    const std::string author(driver_names[s4 % 10]);
    const uint32_t id = rm.next_report_id;
    rm.nav_step(0);
    EXPECT_EQ(rm.next_report, rm.clock + 35 + 35 * static_cast<double>(u(s1)));
    ASSERT_EQ(rm.reports.size(), static_cast<size_t>(i + 1));
    const GeoReport& r = rm.reports.back();
    EXPECT_EQ(r.kind, kind);
    EXPECT_EQ(r.author, author);
    EXPECT_EQ(r.pos, point_at(route, d).pos);
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.thanks, s5 % 6);
    EXPECT_EQ(r.created, rm.clock);
    EXPECT_EQ(rm.session.toasts().back().text, author + " signale : " + std::string(label(kind)) + " à " +
                                         fmt_dist(static_cast<float>(d - 2000)));
    EXPECT_EQ(rm.session.toasts().back().color, kind_color(kind));
    EXPECT_EQ(rm.rng.state, g.state);
  }
  EXPECT_EQ(rm.session.toasts().size(), 4u);  // a fifth toast pushes out the oldest
  EXPECT_FALSE(rm.reroute_pending);  // no destination to ask again for
  EXPECT_EQ(rm.seq, 0u);
}

TEST(RealNavigation, NoReportWithinTheLast100MetresButTheScheduleMovesOn) {
  // With the car half-way along 1,000 m, a report would lie at least 900 m along: never made.
  Session session;
  RealMap rm(offline(), session);
  drive(rm, meridian_route(1000), 500);
  Xorshift64 g{rm.rng.state};
  for (int i = 0; i < 3; ++i) {
    rm.clock = rm.next_report;
    const uint64_t s1 = g.next();
    g.next();
    rm.nav_step(0);
    EXPECT_EQ(rm.next_report, rm.clock + 35 + 35 * static_cast<double>(u(s1)));
    EXPECT_EQ(rm.rng.state, g.state);  // two draws spent all the same
  }
  EXPECT_TRUE(rm.reports.empty());
  EXPECT_TRUE(rm.session.toasts().empty());

  // From the start, reports 400 to 1,600 m ahead are made only short of the last 100 m.
  rm.nav->progress = 0;
  size_t made = 0, near_the_end = 0;
  for (int i = 0; i < 60; ++i) {
    rm.clock = rm.next_report;
    g.next();
    const double d = 400 + 1200 * static_cast<double>(u(g.next()));
    if (d < 900) {
      ++made;
      g.next(), g.next(), g.next();
    } else if (d < 1000) {
      ++near_the_end;
    }
    rm.nav_step(0);
    ASSERT_EQ(rm.reports.size(), made) << "d = " << d;
    ASSERT_EQ(rm.rng.state, g.state);
  }
  EXPECT_GT(made, 0u);
  EXPECT_GT(near_the_end, 0u);  // some fell within the last 100 m
}

TEST(RealReports, EachItineraryOfAnAnswerGetsItsOwnReports) {
  Session session;
  RealMap rm(offline(), session);
  NullHost host;
  const std::vector<RouteInfo> list = {meridian_route(5000, 600), shifted_east(meridian_route(7000, 700), 400)};
  rm.clock = 1000;
  rm.seq = 5;
  rm.routing = true;
  rm.tx.send(RoutesResp{list, 4});  // stale: dropped
  rm.tx.send(RoutesResp{list, 5});
  Xorshift64 g{rm.rng.state};
  rm.handle_responses(host);
  EXPECT_FALSE(rm.routing);
  ASSERT_EQ(rm.routes().size(), 2u);
  ASSERT_EQ(rm.reports.size(), 5u);
  size_t n = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    const int c = k == 0 ? 3 : 2;
    for (int j = 0; j < c; ++j, ++n) {
      const uint64_t s1 = g.next(), s2 = g.next(), s3 = g.next(), s4 = g.next(), s5 = g.next();
      const double d = ((static_cast<double>(u(s1)) * 0.8 + j) * 0.6 / c + 0.2) * list[k].length;
      static constexpr ReportKind kinds[] = {ReportKind::Police, ReportKind::Danger, ReportKind::Jam,
                                             ReportKind::Accident};
      const GeoReport& r = rm.reports[n];
      EXPECT_EQ(r.kind, kinds[s2 % 4]) << n;
      EXPECT_EQ(r.author, driver_names[s3 % 10]) << n;
      EXPECT_EQ(r.pos, point_at(list[k], d).pos) << n;
      EXPECT_EQ(r.id, n + 1) << n;
      EXPECT_EQ(r.created, 1000 - 600 * static_cast<double>(u(s4))) << n;
      EXPECT_EQ(r.thanks, s5 % 6) << n;
      // Spread over the itinerary: 20–36, 40–56, 60–76 % of the first; 20–44, 50–74 % of the other.
      const double share = at(list[k], r.pos) / list[k].length;
      EXPECT_GE(share, 0.2 + 0.6 * j / c - 1e-9) << n;
      EXPECT_LE(share, 0.2 + 0.6 * (j + 0.8) / c + 1e-9) << n;
    }
  }
  EXPECT_EQ(rm.rng.state, g.state);
  EXPECT_EQ(rm.next_report_id, 6u);
  EXPECT_TRUE(rm.session.toasts().empty());

  // Reports of earlier answers stay; a closed road never comes from an answer.
  for (int i = 0; i < 40; ++i) rm.itinerary_reports(list);
  EXPECT_EQ(rm.reports.size(), 5u + 40 * 5);
  bool seen[5] = {};
  for (const GeoReport& r : rm.reports) seen[static_cast<int>(r.kind)] = true;
  EXPECT_FALSE(seen[static_cast<int>(ReportKind::Closed)]);
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST(RealReports, TheUsersOwnReportIsThankedByNoOneAndNeverAlerted) {
  Session session;
  RealMap rm(offline(), session);
  const RouteInfo route = meridian_route(5000);
  drive(rm, route, 1000);
  Xorshift64 g{rm.rng.state};
  g.next();
  rm.add_my_report(ReportKind::Accident, point_at(route, 1100).pos);
  EXPECT_EQ(rm.rng.state, g.state);
  ASSERT_EQ(rm.reports.size(), 1u);
  const GeoReport& r = rm.reports[0];
  EXPECT_EQ(r.author, "Vous");
  EXPECT_EQ(r.thanks, 0u);
  EXPECT_EQ(r.created, rm.clock);
  EXPECT_TRUE(rm.session.handled(Board::RealMap, r.id));
  EXPECT_EQ(rm.session.points(), 1250u);
  ASSERT_EQ(rm.session.toasts().size(), 1u);
  EXPECT_EQ(rm.session.toasts()[0].text, "Merci ! « Accident » est visible par tous · +10 points");
  EXPECT_EQ(rm.session.toasts()[0].color, kind_color(ReportKind::Accident));
  EXPECT_FALSE(rm.alert_target());
}

TEST(RealReports, TheAlertShowsTheNearestReportLessThan700MetresAhead) {
  struct Case {
    double ahead;  // the report's distance along the route − progress
    bool alerted;
  } cases[] = {{700, false}, {699, true}, {0.5, true}, {0, false}, {-5, false}};
  const RouteInfo route = meridian_route(5000);
  for (const Case& c : cases) {
    Session session;
    RealMap rm(offline(), session);
    drive(rm, route);
    const double a = at(route, place_report(rm, ReportKind::Jam, point_at(route, 2000).pos).pos);
    rm.nav->progress = a - c.ahead;
    std::optional<AlertTarget> t = rm.alert_target();
    ASSERT_EQ(t.has_value(), c.alerted) << c.ahead;
    if (t) {
      EXPECT_EQ(t->index, 0u);
      EXPECT_EQ(t->distance, c.ahead);
    }
  }

  Session session;

  RealMap rm(offline(), session);
  drive(rm, route, 1000);
  place_report(rm, ReportKind::Police, point_at(shifted_east(route, 40), 1100).pos);  // off the route
  place_report(rm, ReportKind::Danger, point_at(route, 1400).pos);
  place_report(rm, ReportKind::Jam, point_at(route, 1200).pos);
  place_report(rm, ReportKind::Accident, point_at(route, 1200).pos);
  place_report(rm, ReportKind::Closed, point_at(route, 1050).pos);
  rm.session.set_handled(Board::RealMap, rm.reports[4].id);
  std::optional<AlertTarget> t = rm.alert_target();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->index, 2u);  // the nearest not handled; on equal distances the earlier
  EXPECT_NEAR(t->distance, 200, 1e-6);
  rm.nav.reset();
  EXPECT_FALSE(rm.alert_target());
}

TEST(RealReports, AnswersToTheAlert) {
  Session session;
  RealMap rm(offline(), session);
  const RouteInfo route = meridian_route(5000);
  drive(rm, route, 1000);
  place_report(rm, ReportKind::Jam, point_at(route, 1200).pos, "Sophie");
  place_report(rm, ReportKind::Danger, point_at(route, 1300).pos, "Hugo");
  place_report(rm, ReportKind::Police, point_at(route, 1400).pos, "Inès");
  const uint32_t jam = rm.reports[0].id, danger = rm.reports[1].id, police = rm.reports[2].id;

  rm.thank_report(jam);
  EXPECT_EQ(rm.reports[0].thanks, 4u);
  EXPECT_TRUE(rm.session.handled(Board::RealMap, jam));
  EXPECT_EQ(rm.session.points(), 1240u);
  EXPECT_EQ(rm.session.toasts().back().text, "Vous avez remercié Sophie");
  EXPECT_EQ(rm.alert_target()->index, 1u);

  rm.confirm_report(danger);  // "Toujours là": stays on the map, no longer alerted
  EXPECT_EQ(rm.reports.size(), 3u);
  EXPECT_TRUE(rm.session.handled(Board::RealMap, danger));
  EXPECT_EQ(rm.session.points(), 1242u);
  EXPECT_EQ(rm.session.toasts().back().text, "Merci pour la confirmation · +2 points");
  EXPECT_EQ(rm.alert_target()->index, 2u);

  rm.remove_report(police);  // "Plus là": gone
  ASSERT_EQ(rm.reports.size(), 2u);
  EXPECT_EQ(rm.session.points(), 1244u);
  EXPECT_EQ(rm.session.toasts().back().text, "Signalement retiré · +2 points");
  EXPECT_FALSE(rm.alert_target());
  for (const Toast& t : rm.session.toasts()) EXPECT_EQ(t.color, green);
}

TEST(RealRerouting, OnlyABlockingReportWellAheadAsksAgainAndOnlyWhenAReportIsPosted) {
  struct Case {
    ReportKind kind;
    double ahead;  // along the route from the car
    double off;    // metres beside the route
    bool reroute;
  } cases[] = {
      {ReportKind::Jam, 151, 0, true},       {ReportKind::Jam, 150, 0, false},
      {ReportKind::Accident, 400, 0, true},  {ReportKind::Closed, 400, 0, true},
      {ReportKind::Police, 400, 0, false},   {ReportKind::Danger, 400, 0, false},
      {ReportKind::Jam, -100, 0, false},     {ReportKind::Jam, 400, 40, false},
  };
  const RouteInfo route = meridian_route(20000);
  for (const Case& c : cases) {
    Session session;
    RealMap rm(offline(), session);
    rm.dest = eiffel();
    drive(rm, route);
    const WorldPoint pos = point_at(c.off > 0 ? shifted_east(route, c.off) : route, 5000).pos;
    place_report(rm, c.kind, pos);
    rm.nav->progress = (c.off > 0 ? 5000 : at(route, pos)) - c.ahead;
    rm.session.set_handled(Board::RealMap, rm.reports[0].id);  // whether it was answered does not matter
    // The report the drive posts next is a Police one, which never blocks by itself.
    for (;; rm.rng.state = Xorshift64{rm.rng.state}.next()) {
      Xorshift64 g{rm.rng.state};
      g.next(), g.next();
      if (drive_kind(g.next()) == ReportKind::Police) break;
    }
    rm.nav_step(0);
    EXPECT_FALSE(rm.reroute_pending) << "not before a report is posted";
    rm.clock = rm.next_report;
    rm.nav_step(0);
    ASSERT_EQ(rm.reports.size(), 2u);
    EXPECT_EQ(rm.reports[1].kind, ReportKind::Police);
    EXPECT_EQ(rm.reroute_pending, c.reroute) << label(c.kind) << " " << c.ahead << " m ahead, " << c.off << " m off";
    EXPECT_EQ(rm.routing, c.reroute);
    EXPECT_EQ(rm.seq, c.reroute ? 1u : 0u);
    if (c.reroute) {
      EXPECT_EQ(rm.dest->name, "Tour Eiffel");
    }
    ASSERT_TRUE(rm.nav);  // the drive goes on meanwhile
  }
}

TEST(RealRerouting, NoSecondRequestWhileOneIsPendingNorWithoutDestination) {
  const RouteInfo route = meridian_route(20000);
  for (bool pending : {true, false}) {
    Session session;
    RealMap rm(offline(), session);
    if (pending) rm.dest = eiffel();
    rm.reroute_pending = pending;
    drive(rm, route, 1000);
    place_report(rm, ReportKind::Closed, point_at(route, 3000).pos);
    rm.clock = rm.next_report;
    rm.nav_step(0);
    EXPECT_EQ(rm.reports.size(), 2u);
    EXPECT_EQ(rm.seq, 0u);
    EXPECT_FALSE(rm.routing);
  }
}

TEST(RealRerouting, TheFirstItineraryClearOfHazardsIsDriven) {
  const RouteInfo a = meridian_route(3000, 300), b = shifted_east(meridian_route(3200, 320), 300),
                  c = shifted_east(meridian_route(3400, 340), 600);
  struct Case {
    std::vector<std::pair<ReportKind, WorldPoint>> reports;
    int chosen;  // index into {a, b, c}, or −1 for none
  } cases[] = {
      {{}, 0},
      {{{ReportKind::Jam, point_at(a, 500).pos}}, 1},
      {{{ReportKind::Accident, point_at(a, 500).pos}, {ReportKind::Closed, point_at(b, 900).pos}}, 2},
      {{{ReportKind::Jam, point_at(a, 20).pos}}, 0},  // where the car already is
      {{{ReportKind::Police, point_at(a, 500).pos}, {ReportKind::Danger, point_at(a, 600).pos}}, 0},
      {{{ReportKind::Jam, point_at(a, 500).pos}, {ReportKind::Jam, point_at(b, 500).pos},
        {ReportKind::Closed, point_at(c, 2000).pos}},
       -1},
  };
  const std::vector<RouteInfo> list = {a, b, c};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    Session session;
    RealMap rm(offline(), session);
    rm.dest = eiffel();
    const RouteInfo old = meridian_route(8000);
    drive(rm, old, 2500);
    rm.nav->speed = 42;
    rm.nav->dest_name = "Tour Eiffel";
    for (auto [kind, pos] : k.reports) place_report(rm, kind, pos);
    const WorldPoint elsewhere = world_from_lon_lat(2.40, 48.87);
    place_report(rm, ReportKind::Police, elsewhere);    // never blocks
    place_report(rm, ReportKind::Accident, elsewhere);  // on none of them
    rm.apply_reroute(list);
    ASSERT_TRUE(rm.nav);
    EXPECT_EQ(rm.nav->dest_name, "Tour Eiffel");
    EXPECT_EQ(rm.nav->started, 100);
    EXPECT_EQ(rm.nav->speed, 42);
    ASSERT_EQ(rm.session.toasts().size(), 1u) << i;
    if (k.chosen >= 0) {
      EXPECT_EQ(rm.nav->route.points, list[static_cast<size_t>(k.chosen)].points) << i;
      EXPECT_EQ(rm.nav->progress, 0) << i;
      EXPECT_EQ(rm.session.toasts()[0].text, "Itinéraire recalculé pour éviter un signalement");
      EXPECT_EQ(rm.session.toasts()[0].color, green);
      for (const GeoReport& r : rm.reports) EXPECT_FALSE(rm.session.handled(Board::RealMap, r.id)) << i;
    } else {
      EXPECT_EQ(rm.nav->route.points, old.points);
      EXPECT_EQ(rm.nav->progress, 2500);
      EXPECT_EQ(rm.session.toasts()[0].text, "Pas d'autre itinéraire : ralentissement à prévoir");
      EXPECT_EQ(rm.session.toasts()[0].color, orange);
      // Without a way round, the blocking reports stay alerted: the user has not answered them.
      for (const GeoReport& r : rm.reports) EXPECT_FALSE(rm.session.handled(Board::RealMap, r.id)) << i;
    }
  }
}

// The arrival card tells what was driven: the part of the old itinerary before the reroute, then the new one.
TEST(RealRerouting, TheArrivalCountsTheMetresDrivenBeforeTheReroute) {
  struct Case {
    bool rerouted;
    const char* arrival;
  } cases[] = {
      {false, "Vous êtes arrivé : Tour Eiffel · 8,0 km en 5 min · +5 points"},
      {true, "Vous êtes arrivé : Tour Eiffel · 5,5 km en 5 min · +5 points"},  // 2500 m, then 3000 m
  };
  for (const Case& c : cases) {
    Session session;
    RealMap rm(offline(), session);
    rm.dest = eiffel();
    drive(rm, meridian_route(8000), 2500);
    rm.nav->dest_name = "Tour Eiffel";
    if (c.rerouted) {
      place_report(rm, ReportKind::Jam, point_at(rm.nav->route, 4000).pos);
      rm.apply_reroute({shifted_east(meridian_route(3000), 300)});
      ASSERT_EQ(rm.nav->progress, 0);
    }
    rm.nav->progress = rm.nav->route.length - 1;
    rm.clock = 400;
    rm.nav_step(2.0f);
    ASSERT_TRUE(rm.arrival) << c.rerouted;
    EXPECT_EQ(*rm.arrival, c.arrival);
  }
}

TEST(RealRoutesAnswer, ErrorsAndReroutesAreAppliedByWhatIsPending) {
  NullHost host;
  const RouteInfo route = meridian_route(8000);
  // A failed reroute is silent; the drive goes on.
  {
    Session session;
    RealMap rm(offline(), session);
    drive(rm, route, 1000);
    rm.reroute_pending = rm.routing = true;
    rm.tx.send(RoutesResp{Failure{"délai dépassé"}, rm.seq});
    rm.handle_responses(host);
    EXPECT_FALSE(rm.reroute_pending);
    EXPECT_FALSE(rm.routing);
    EXPECT_FALSE(rm.route_error);
    EXPECT_EQ(rm.nav->progress, 1000);
  }
  // A reroute answer goes to the drive, not to the list of itineraries.
  {
    Session session;
    RealMap rm(offline(), session);
    drive(rm, route, 1000);
    rm.clear_routes();
    rm.reroute_pending = rm.routing = true;
    const RouteInfo other = shifted_east(meridian_route(7000), 300);
    const uint64_t rng = rm.rng.state;
    rm.tx.send(RoutesResp{std::vector<RouteInfo>{other}, rm.seq});
    rm.handle_responses(host);
    EXPECT_FALSE(rm.reroute_pending);
    EXPECT_TRUE(rm.routes().empty());
    EXPECT_EQ(rm.nav->route.points, other.points);
    EXPECT_EQ(rm.rng.state, rng);  // no itinerary reports for a reroute
  }
  // A failed demonstration stays pending and says why.
  {
    Session session;
    RealMap rm(offline(), session);
    rm.demo_pending = rm.routing = true;
    rm.tx.send(RoutesResp{Failure{"Connexion refusée"}, rm.seq});
    rm.handle_responses(host);
    EXPECT_TRUE(rm.demo_failed);
    EXPECT_TRUE(rm.demo_pending);
    EXPECT_EQ(rm.route_error, "Itinéraire impossible : Connexion refusée");
  }
}

TEST(RealDemo, StartAsksForTheEiffelTowerAndFailsWithoutARouter) {
  Session session;
  RealMap rm(offline(), session);
  NullHost host;
  rm.start_demo();
  EXPECT_TRUE(rm.demo_pending);
  ASSERT_TRUE(rm.place);
  EXPECT_EQ(rm.place->name, "Tour Eiffel");
  EXPECT_EQ(rm.place->detail, "Champ de Mars, 5 Avenue Anatole France, Paris");
  EXPECT_EQ(rm.place->category, "Monument");
  EXPECT_EQ(rm.place->pos, world_from_lon_lat(2.2945, 48.8584));
  ASSERT_TRUE(rm.dest);
  EXPECT_EQ(rm.dest->name, "Tour Eiffel");
  EXPECT_TRUE(rm.routing);
  EXPECT_EQ(rm.seq, 1u);
  for (int i = 0; i < 400 && rm.routing; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rm.handle_responses(host);
  }
  EXPECT_TRUE(rm.demo_failed);
  EXPECT_TRUE(rm.demo_pending);
  ASSERT_TRUE(rm.route_error);
  EXPECT_EQ(rm.route_error->rfind("Itinéraire impossible : ", 0), 0u);
}

TEST(RealDemo, TheFirstItinerariesStartTheDriveAThirdOfTheWayWithKarimAhead) {
  Session session;
  RealMap rm(offline(), session);
  NullHost host;
  const RouteInfo first = meridian_route(5000, 500), second = shifted_east(meridian_route(5600, 560), 400);
  rm.clock = 1000;
  rm.seq = 7;
  rm.demo_pending = rm.routing = true;
  rm.dest = eiffel();
  Xorshift64 g{rm.rng.state};
  for (int i = 0; i < 25; ++i) g.next();  // 3 + 2 itinerary reports of five draws each
  rm.tx.send(RoutesResp{std::vector<RouteInfo>{first, second}, 7});
  rm.handle_responses(host);

  EXPECT_FALSE(rm.demo_pending);
  ASSERT_TRUE(rm.nav);
  EXPECT_EQ(rm.nav->route.points, first.points);
  EXPECT_EQ(rm.nav->progress, 0.3 * first.length);
  EXPECT_EQ(rm.nav->speed, 32);
  EXPECT_EQ(rm.nav->started, 1000);
  EXPECT_EQ(rm.rng.state, g.state);
  EXPECT_EQ(rm.next_report_id, 6u);
  ASSERT_EQ(rm.reports.size(), 6u);
  const GeoReport& karim = rm.reports.back();
  EXPECT_EQ(karim.author, "Karim");
  EXPECT_EQ(karim.kind, ReportKind::Police);
  EXPECT_EQ(karim.id, 999u);
  EXPECT_EQ(karim.thanks, 4u);
  EXPECT_EQ(karim.created, 1000 - 240);
  EXPECT_EQ(karim.pos, point_at(first, 0.3 * first.length + 260).pos);
  EXPECT_EQ(rm.zoom, 16);
  EXPECT_EQ(rm.view_center, rm.car_position());
  EXPECT_EQ(rm.car_position(), point_at(first, 0.3 * first.length).pos);
  EXPECT_TRUE(rm.follow);

  // The start toast counts from the start of the itinerary, with its three reports ahead.
  double delays = 0;
  for (size_t i = 0; i < 3; ++i) {
    const ReportKind k = rm.reports[i].kind;
    delays += k == ReportKind::Jam ? 240 : k == ReportKind::Accident ? 150 : k == ReportKind::Danger ? 20 : 0;
  }
  ASSERT_EQ(rm.session.toasts().size(), 2u);
  EXPECT_EQ(rm.session.toasts()[0].text,
            "C'est parti ! Arrivée prévue à " + fmt_clock_hhmm(std::trunc(1000 + 500 + delays + 29520)));
  EXPECT_EQ(rm.session.toasts()[0].until, -5);
  EXPECT_EQ(rm.session.toasts()[1].text, "Itinéraire recalculé — 3 min gagnées grâce aux signalements");
  EXPECT_EQ(rm.session.toasts()[1].color, green);
  EXPECT_EQ(rm.session.toasts()[1].until, -60);

  // Karim's report lies 260 m ahead of the car, 4 minutes old.
  EXPECT_NEAR(at(first, karim.pos) - rm.nav->progress, 260, 1e-6);
  EXPECT_EQ(report_age(rm.clock, karim.created), "il y a 4 min");
}

}  // namespace
