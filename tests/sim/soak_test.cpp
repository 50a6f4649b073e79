// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>
#include <string>

#include "sim/sim_city.h"
#include "city/cities.h"
#include "city/generate.h"

namespace {

// The trip invariant: the car's edge joins its two nodes and each edge ahead starts where the
// previous one ends.
::testing::AssertionResult route_chains(const SimCity& app) {
  const Edge& cur = app.city.edges[app.cur_edge];
  if (!((cur.a == app.from_node && cur.b == app.to_node) || (cur.b == app.from_node && cur.a == app.to_node)))
    return ::testing::AssertionFailure() << "current edge " << app.cur_edge << " does not join the car's nodes";
  size_t at = app.to_node;
  for (size_t e : app.upcoming) {
    const Edge& edge = app.city.edges[e];
    if (edge.a != at && edge.b != at)
      return ::testing::AssertionFailure() << "edge " << e << " does not start at node " << at;
    at = edge.a == at ? edge.b : edge.a;
  }
  if (app.dest_name && at != app.dest_node)
    return ::testing::AssertionFailure() << "the route ends at node " << at << ", not at the destination";
  return ::testing::AssertionSuccess();
}

// An hour of simulated time at ×10 in one catalogue city, one trip after another between the places,
// the community posting and the reroute check running all along.
void soak(const std::vector<CityConfig>& catalogue, size_t index) {
  Session session;
  SimCity app{session};
  app.cities = catalogue;
  app.load_city(index);
  app.sim_speed = 10;

  double max_lifetime = 0;
  for (ReportKind k : all_report_kinds) max_lifetime = std::max(max_lifetime, report_lifetime(k));
  const size_t report_bound = static_cast<size_t>(max_lifetime / 30.0) + 8;

  size_t next_place = 1;
  size_t trips = 0, arrivals = 0, reroutes = 0, max_reports = 0;
  uint32_t next_id = app.next_report_id;
  const uint32_t start_points = app.session.points();
  bool was_driving = false;

  const int frames = 60 * 360;  // 360 real seconds at ×10
  for (int f = 0; f < frames; ++f) {
    if (!app.driving) {
      if (was_driving && app.arrival) ++arrivals;
      // Plan the next place in turn; when it is where the car stands or cannot be reached, the next
      // frame tries the following one.
      const Place& p = app.city.places[next_place];
      next_place = (next_place + 1) % app.city.places.size();
      if (p.node != app.start_node) {
        app.plan(p.node, std::string(p.name));
        app.start_drive();
        if (app.driving) ++trips;
      }
    }
    was_driving = app.driving;
    const std::vector<size_t> ahead = app.upcoming;
    app.step(1.0f / 60.0f);
    // Moving on only drops edges from the front; anything else is a new itinerary.
    if (was_driving && app.driving &&
        (app.upcoming.size() > ahead.size() ||
         !std::equal(app.upcoming.begin(), app.upcoming.end(), ahead.end() - app.upcoming.size())))
      ++reroutes;

    max_reports = std::max(max_reports, app.reports.size());
    ASSERT_LE(app.reports.size(), report_bound) << "frame " << f;
    ASSERT_LE(app.session.toasts().size(), max_toasts);
    for (size_t i = 1; i < app.reports.size(); ++i)
      ASSERT_LT(app.reports[i - 1].id, app.reports[i].id) << "frame " << f;
    std::set<size_t> edges;
    for (const Report& r : app.reports) {
      ASSERT_TRUE(edges.insert(r.edge).second) << "two reports on edge " << r.edge;
      ASSERT_GE(r.id, 1u);
    }
    // Ids only grow: every id stays below the next one to hand out, which never goes back.
    ASSERT_GE(app.next_report_id, next_id);
    next_id = app.next_report_id;
    if (!app.reports.empty()) {
      ASSERT_LT(app.reports.back().id, next_id);
    }
    const Vec2 car = app.car_pos();
    ASSERT_TRUE(std::isfinite(car.x) && std::isfinite(car.y)) << "frame " << f;
    ASSERT_TRUE(std::isfinite(app.speed) && app.speed >= 0) << "frame " << f;
    if (app.driving) {
      ASSERT_TRUE(route_chains(app)) << "frame " << f;
    }
    // Toasts age as the frame loop would, one interface second every 60 frames.
    app.session.age_toasts(f / 60.0);
  }
  if (!app.driving && was_driving && app.arrival) ++arrivals;

  EXPECT_NEAR(app.clock, 3600.0, 0.01);
  EXPECT_GT(trips, 3u);
  EXPECT_GT(arrivals, 2u);
  EXPECT_GE(app.session.points(), start_points + 5 * static_cast<uint32_t>(arrivals));
  EXPECT_GT(app.next_report_id, 30u);
  std::printf("soak %s: %zu trips, %zu arrivals, %zu reroutes, %zu reports at most (bound %zu), %u report ids\n",
              std::string(app.city.name).c_str(), trips, arrivals, reroutes, max_reports, report_bound, app.next_report_id - 1);
}

TEST(SoakTest, AnHourOfTripsAtTimesTenInEveryCity) {
  const std::vector<CityConfig> catalogue = cities::all();
  for (size_t i = 0; i < catalogue.size(); ++i) {
    SCOPED_TRACE("city " + std::to_string(i));
    soak(catalogue, i);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
