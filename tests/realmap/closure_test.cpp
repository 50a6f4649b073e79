// SPDX-License-Identifier: GPL-3.0-or-later
// A closed road on the drive, through whole headless frames against the stand-ins: its alert card stays,
// the car stops before it and the arrival time counts the wait, the router is asked once about it, and the
// car goes on when the road reopens or when the user says it is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "services/route_geometry.h"
#include "support/app_ui.h"
#include "support/headless_ui.h"

namespace {

class ClosedRoad : public ::testing::Test, public StandInApp {
 protected:
  // A drive from the position to the Louvre on the stand-in's one itinerary, at ×10, the community
  // holding back until `quiet` says otherwise.
  void start_drive(bool quiet) {
    stubs.set_route_durations({900});
    run();
    ASSERT_TRUE(click("real-query"));
    ui.type("musée");
    run();
    ASSERT_TRUE(click("Rechercher"));
    ASSERT_TRUE(run_until([&] { return rm().hits.size() == 3; }));
    ASSERT_TRUE(click("Musée du Louvre"));
    ASSERT_TRUE(click("Itinéraire"));
    ASSERT_TRUE(run_until([&] { return !rm().routes().empty(); }));
    run();
    ASSERT_TRUE(click("Démarrer"));
    ASSERT_TRUE(rm().nav);
    rm().sim_speed = 10;
    if (quiet) rm().next_report = 1e12;
    first_own_id = rm().next_report_id;
  }
  // The user's own "Route fermée" `ahead` metres in front of the car; returns where it lies on the route.
  double close_road_ahead(double ahead) {
    const double at = rm().nav->progress + ahead;
    rm().add_my_report(ReportKind::Closed, point_at(rm().nav->route, at).pos);
    return at;
  }
  size_t route_requests() const { return stubs.requests_to("/routed-car/").size(); }
  uint32_t first_own_id = 0;
};

TEST_F(ClosedRoad, TheCarStopsBeforeItTheCardStaysAndTheRouterIsAskedOnce) {
  start_drive(false);
  const size_t asked_before = route_requests();
  const double closed_at = close_road_ahead(500);
  // 150 simulated seconds at ×10, the community posting meanwhile; the first frames wait for the router's
  // answer, which its one-a-second pacing holds back in real time.
  int frames = 0;
  for (; frames < 300 && (route_requests() == asked_before || rm().reroute_pending); ++frames) {
    run();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run(900 - frames);
  EXPECT_NEAR(rm().nav->progress, closed_at - closure_stop_margin, 0.5);
  EXPECT_EQ(rm().nav->speed, 0.0f);
  EXPECT_TRUE(window_shown("real-alert"));
  EXPECT_TRUE(shows("Route fermée à 30 m"));
  // The wait until it reopens is in the time left.
  const double reopens = rm().reports.front().created + closure_lasts;
  EXPECT_GE(rm().nav_remaining().time, reopens - rm().clock);

  // Once for the closure, once more only for each blocking report the community posted ahead since.
  size_t blocking = 0;
  for (const GeoReport& r : rm().reports)
    if (r.id >= first_own_id && r.author != "Vous" &&
        (r.kind == ReportKind::Jam || r.kind == ReportKind::Accident || r.kind == ReportKind::Closed))
      ++blocking;
  EXPECT_GE(route_requests() - asked_before, 1u);
  EXPECT_LE(route_requests() - asked_before, 1u + blocking);

  // "Plus là": the road is open again and the car drives on past it.
  ASSERT_TRUE(click("Plus là"));
  run(120);
  EXPECT_GT(rm().nav->progress, closed_at);
}

TEST_F(ClosedRoad, ItReopensAfterItsTimeAndTheCarGoesOn) {
  start_drive(true);
  const double closed_at = close_road_ahead(300);
  run(600);  // 100 simulated seconds: stopped by then
  EXPECT_NEAR(rm().nav->progress, closed_at - closure_stop_margin, 0.5);
  run(1300);  // past the closure's 5 minutes
  EXPECT_TRUE(std::none_of(rm().reports.begin(), rm().reports.end(),
                           [](const GeoReport& r) { return r.kind == ReportKind::Closed; }));
  EXPECT_TRUE(std::any_of(rm().session.toasts().begin(), rm().session.toasts().end(),
                          [](const Toast& t) { return t.text == "Route rouverte"; }));
  EXPECT_GT(rm().nav->progress, closed_at);
}

// Jams and accidents ahead that no itinerary avoids slow the car and stay alerted; the toast says so.
TEST_F(ClosedRoad, NoWayRoundAJamKeepsItsCardAndSaysSlowDown) {
  start_drive(true);
  rm().add_my_report(ReportKind::Jam, point_at(rm().nav->route, rm().nav->progress + 600).pos);
  const uint32_t jam = rm().push_report(ReportKind::Jam, point_at(rm().nav->route, rm().nav->progress + 400).pos,
                                        "Karim", 0).id;
  rm().reroute_if_blocked();
  ASSERT_TRUE(run_until([&] { return !rm().reroute_pending; }));
  run();
  EXPECT_TRUE(std::any_of(rm().session.toasts().begin(), rm().session.toasts().end(), [](const Toast& t) {
    return t.text == "Pas d'autre itinéraire : ralentissement à prévoir";
  }));
  EXPECT_FALSE(rm().session.handled(Board::RealMap, jam));
  EXPECT_TRUE(window_shown("real-alert"));
}

}  // namespace
