// SPDX-License-Identifier: GPL-3.0-or-later
// The cards over the simulated map: when each shows, and what its controls do.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "support/offline_services.h"
#include "kit/cards.h"
#include "kit/paint.h"
#include "sim/overlays.h"
#include "city/cities.h"
#include "city/generate.h"
#include "support/app_ui.h"

namespace {

void drive_to_work(AppUi& a) {
  a.app->sim.plan(a.app->sim.city.places[1].node, "Travail");
  a.app->sim.start_drive();
}

TEST(Overlays, TripCardsOnlyDuringATripAndTheReportButtonOtherwise) {
  AppUi a(simulated_city());
  a.run();
  EXPECT_TRUE(window_shown("zoom"));
  EXPECT_TRUE(window_shown("reportbtn"));
  for (const char* id : {"banner", "speed", "tripbar", "alert", "toasts", "reportmenu"}) EXPECT_FALSE(window_shown(id)) << id;
  drive_to_work(a);
  a.run(2);  // an auto-sized card finds its size in its first frame
  for (const char* id : {"banner", "speed", "tripbar", "toasts"}) EXPECT_TRUE(window_shown(id)) << id;
  EXPECT_FALSE(window_shown("reportbtn"));
  ASSERT_TRUE(a.click("Arrêter"));
  EXPECT_TRUE(a.app->sim.driving);  // asked once
  a.run(30);
  ASSERT_TRUE(a.click("Appuyez encore pour arrêter"));
  EXPECT_FALSE(a.app->sim.driving);
  a.run();
  EXPECT_FALSE(window_shown("tripbar"));
  EXPECT_TRUE(window_shown("reportbtn"));
}

TEST(Overlays, ZoomButtonsAndKeysStayWithinTheirLimits) {
  struct Case {
    const char* button;
    float from, to;
  } cases[] = {{"+", 2.5f, 3.0f}, {"+", 1.0f, 1.3f}, {"−", 0.16f, 0.15f}, {"−", 1.3f, 1.0f}};
  AppUi a(simulated_city());
  a.run();
  for (const Case& c : cases) {
    a.app->sim.zoom = c.from;
    Vec2 centre = a.app->sim.view_center;
    ASSERT_TRUE(a.click(c.button));
    EXPECT_FLOAT_EQ(a.app->sim.zoom, c.to) << c.button << " from " << c.from;
    EXPECT_EQ(a.app->sim.view_center, centre);
  }
  a.app->sim.zoom = 1.0f;
  a.ui.type("+");
  a.run();
  EXPECT_FLOAT_EQ(a.app->sim.zoom, 1.3f);
  a.ui.type("-");
  a.run();
  EXPECT_FLOAT_EQ(a.app->sim.zoom, 1.0f);
}

TEST(Overlays, RecentreFollowsTheCarAndRaisesALowZoom) {
  AppUi a(simulated_city());
  a.run();
  for (auto [from, to] : {std::pair{0.7f, 0.7f}, std::pair{0.5f, 0.9f}}) {
    a.app->sim.zoom = from;
    a.app->sim.follow = false;
    a.app->sim.view_center = Vec2{0, 0};
    ASSERT_TRUE(a.click("recentre"));
    EXPECT_TRUE(a.app->sim.follow);
    EXPECT_FLOAT_EQ(a.app->sim.zoom, to);
  }
}

TEST(Overlays, ReportMenuPostsWhereTheCarIsAndClosesOnAnnulerOrEscape) {
  AppUi a(simulated_city());
  a.app->sim.reports.clear();
  a.run();
  a.run();
  ASSERT_TRUE(a.click("Signaler"));
  EXPECT_TRUE(a.app->sim.report_menu_open);
  a.run(2);
  EXPECT_TRUE(window_shown("reportmenu"));
  ASSERT_TRUE(a.click("Accident"));
  EXPECT_FALSE(a.app->sim.report_menu_open);
  ASSERT_EQ(a.app->sim.reports.size(), 1u);
  EdgeHit hit = nearest_edge(a.app->sim.city, a.app->sim.car_pos());
  EXPECT_EQ(a.app->sim.reports[0].edge, hit.edge);
  EXPECT_EQ(a.app->sim.reports[0].t, hit.t);
  EXPECT_EQ(a.app->session.points(), 1250u);

  a.run();
  ASSERT_TRUE(a.click("Signaler"));
  a.run(2);
  ASSERT_TRUE(a.click("Annuler"));
  EXPECT_FALSE(a.app->sim.report_menu_open);

  a.app->sim.report_menu_open = true;
  a.run();
  a.ui.key(ImGuiKey_Escape, true);
  a.run();
  a.ui.key(ImGuiKey_Escape, false);
  EXPECT_FALSE(a.app->sim.report_menu_open);
}

void press_escape(AppUi& a) {
  a.ui.key(ImGuiKey_Escape, true);
  a.run();
  a.ui.key(ImGuiKey_Escape, false);
  a.run();
}

TEST(Overlays, EscapeClosesTheTopmostFirstOneThingPerPress) {
  AppUi a(simulated_city());
  a.app->sim.arrival = Arrival{"Travail", 12.0f, 2800.0f};
  a.app->sim.report_menu_open = true;
  a.run(2);
  a.click_at(ImVec2(450, 760), 1);  // the map's context menu, away from the report menu
  a.run();
  ASSERT_TRUE(a.ui.probe.has_text("Signaler ici :"));

  press_escape(a);
  EXPECT_FALSE(a.ui.probe.has_text("Signaler ici :"));
  EXPECT_TRUE(a.app->sim.report_menu_open);
  EXPECT_TRUE(a.app->sim.arrival);

  press_escape(a);
  EXPECT_FALSE(a.app->sim.report_menu_open);
  EXPECT_FALSE(window_shown("reportmenu"));
  EXPECT_TRUE(a.app->sim.arrival);

  press_escape(a);
  EXPECT_FALSE(a.app->sim.arrival);
  EXPECT_FALSE(a.ui.probe.has_text("Vous êtes arrivé : Travail"));

  press_escape(a);  // nothing left to close
  EXPECT_FALSE(a.app->sim.dest_name);
  EXPECT_FALSE(a.app->sim.driving);
}

TEST(Overlays, EscapeWhileTypingOnlyLeavesTheFieldAndKeepsTheText) {
  AppUi a(simulated_city());
  a.run();
  ASSERT_TRUE(a.click("query"));
  a.ui.type("eif");
  a.run();
  a.app->sim.report_menu_open = true;
  a.run();
  press_escape(a);
  EXPECT_EQ(a.app->sim.query, "eif");
  EXPECT_FALSE(ImGui::GetIO().WantTextInput);
  EXPECT_TRUE(a.app->sim.report_menu_open);
  a.ui.type("fel");  // the keyboard left the field
  a.run();
  EXPECT_EQ(a.app->sim.query, "eif");
  press_escape(a);
  EXPECT_FALSE(a.app->sim.report_menu_open);
}

TEST(Overlays, EscapeTargetsInOrder) {
  struct Case {
    bool popup, menu, card;
    EscapeCloses closes;
  } cases[] = {
      {false, false, false, EscapeCloses::Nothing},  {false, false, true, EscapeCloses::Card},
      {false, true, false, EscapeCloses::ReportMenu}, {false, true, true, EscapeCloses::ReportMenu},
      {true, false, false, EscapeCloses::Popup},     {true, true, true, EscapeCloses::Popup},
  };
  for (const Case& c : cases)
    EXPECT_EQ(escape_target(c.popup, c.menu, c.card), c.closes) << c.popup << c.menu << c.card;
}

TEST(Overlays, TheReportCardFlipsToStayInsideTheMap) {
  const ScreenRect map{{340, 0}, {1360, 840}};
  const ImVec2 card(200, 42), tall(200, 120);
  struct Case {
    const char* where;
    ImVec2 road, size, origin;
  } cases[] = {
      {"middle: right of the pin, above its road point", {800, 400}, card, {818, 340}},
      {"right edge: left of the pin", {1300, 400}, card, {1082, 340}},
      {"just fits on the right", {1142, 400}, card, {1160, 340}},
      {"one point more: left", {1143, 400}, card, {925, 340}},
      {"top edge: below, level with the pin's head", {800, 30}, card, {818, 14}},
      {"bottom edge: above the pin's head", {800, 830}, tall, {818, 694}},
      {"top-right corner", {1350, 20}, card, {1132, 4}},
      {"pin beyond the top: held inside", {800, -10}, card, {818, 0}},
      {"pin beyond the left: held inside", {320, 400}, card, {340, 340}},
      {"pin beyond the bottom-right: held inside", {1380, 880}, card, {1160, 798}},
  };
  for (const Case& c : cases) {
    const ImVec2 o = report_card_origin(c.road, c.size, map);
    EXPECT_FLOAT_EQ(o.x, c.origin.x) << c.where;
    EXPECT_FLOAT_EQ(o.y, c.origin.y) << c.where;
    EXPECT_GE(o.x, map.min.x) << c.where;
    EXPECT_GE(o.y, map.min.y) << c.where;
    EXPECT_LE(o.x + c.size.x, map.max.x) << c.where;
    EXPECT_LE(o.y + c.size.y, map.max.y) << c.where;
  }
  // A card wider than the map keeps its left edge on the map's.
  EXPECT_FLOAT_EQ(report_card_origin({400, 400}, {400, 42}, ScreenRect{{0, 0}, {300, 800}}).x, 0);
}

TEST(Overlays, DuringATripTheMenuReportsOnTheCurrentEdgeFromTheCarsSide) {
  AppUi a(simulated_city());
  a.app->sim.reports.clear();
  drive_to_work(a);
  a.app->sim.progress = a.app->sim.city.edges[a.app->sim.cur_edge].length * 0.25f;
  a.app->sim.report_menu_open = true;
  a.app->sim.sim_speed = 0;  // hold the car where the test put it
  a.run(2);
  ASSERT_TRUE(a.click("Danger"));
  ASSERT_FALSE(a.app->sim.reports.empty());
  const Report& mine = a.app->sim.reports.back();
  const Edge& e = a.app->sim.city.edges[mine.edge];
  EXPECT_EQ(mine.edge, a.app->sim.cur_edge);
  float along = a.app->sim.progress / e.length;
  EXPECT_NEAR(mine.t, a.app->sim.from_node == e.a ? along : 1 - along, 1e-4f);
}

TEST(Overlays, AlertAnswersThankConfirmAndRemove) {
  AppUi a(simulated_city());
  a.app->sim.reports.clear();
  drive_to_work(a);
  const size_t ahead = a.app->sim.upcoming.at(0);
  a.app->sim.push_report(ReportKind::Jam, ahead, "Nadia", 0.5f, 0);
  a.app->sim.sim_speed = 0;
  a.run(2);
  ASSERT_TRUE(window_shown("alert"));
  const uint32_t id = a.app->sim.reports[0].id;
  ASSERT_TRUE(a.click("Merci"));
  EXPECT_TRUE(a.app->session.handled(Board::City, id));
  a.run();
  EXPECT_FALSE(window_shown("alert"));  // answered reports are not alerted again

  a.app->sim.push_report(ReportKind::Danger, ahead, "Paul", 0.6f, 0);
  a.app->session.forget_handled(Board::City);
  a.app->sim.reports[0].t = 0.9f;  // the Danger one is now nearer
  a.run(2);
  ASSERT_TRUE(a.click("Toujours là"));
  EXPECT_EQ(a.app->session.points(), 1242u);
  a.run(2);
  ASSERT_TRUE(window_shown("alert"));
  ASSERT_TRUE(a.click("Plus là"));
  EXPECT_EQ(a.app->session.points(), 1244u);
  EXPECT_EQ(a.app->sim.reports.size(), 1u);
}

TEST(Overlays, AlertPicksTheNearestReportAheadWithin650Metres) {
  RaveluneApp app(offline_services());
  app.sim.city = generate(cities::all()[0]);
  app.sim.start_node = app.sim.city.places[0].node;
  app.sim.plan(app.sim.city.places[1].node, "Travail");
  app.sim.start_drive();
  app.sim.reports.clear();
  const Edge& cur = app.sim.city.edges[app.sim.cur_edge];
  app.sim.progress = cur.length * 0.5f;
  const bool forward = app.sim.from_node == cur.a;
  // Behind the car: never.
  app.sim.push_report(ReportKind::Police, app.sim.cur_edge, "Lucie", forward ? 0.25f : 0.75f, 0);
  EXPECT_FALSE(alert_report(app.sim));
  // Ahead on the same edge.
  app.sim.push_report(ReportKind::Jam, app.sim.cur_edge, "Marc", forward ? 0.75f : 0.25f, 0);
  std::optional<AlertTarget> t = alert_report(app.sim);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->index, 1u);
  EXPECT_NEAR(t->distance, cur.length * 0.25f, 0.01f);
  app.session.set_handled(Board::City, app.sim.reports[1].id);
  EXPECT_FALSE(alert_report(app.sim));
}

TEST(Overlays, FiveToastsShowTheLastFour) {
  AppUi a(simulated_city());
  for (int i = 1; i <= 5; ++i) a.app->session.toast("Message " + std::to_string(i), colors::accent_blue, 5.0);
  a.run();
  EXPECT_FALSE(a.ui.probe.has_text("Message 1"));
  for (int i = 2; i <= 5; ++i) EXPECT_TRUE(a.ui.probe.has_text("Message " + std::to_string(i)));
}

TEST(Overlays, BannerWithOnlyTheArrivalLeft) {
  AppUi a(simulated_city());
  drive_to_work(a);
  a.app->sim.upcoming.clear();
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("Arrivée : Travail"));
  EXPECT_FALSE(a.ui.probe.has_text("Ensuite"));
}

TEST(Overlays, SpeedBubbleShowsTheRoundedSpeed) {
  AppUi a(simulated_city());
  drive_to_work(a);
  a.app->sim.speed = 52.5f;
  a.app->sim.sim_speed = 0;  // hold the car still
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("53"));
}

TEST(Overlays, TheTripBarLeavesTheSpeedBubbleWholeFromTheSmallestWindowUp) {
  for (ImVec2 display : {ImVec2(960, 620), ImVec2(1100, 700), ImVec2(1360, 840)}) {
    AppUi a(simulated_city());
    ImGui::GetIO().DisplaySize = display;
    a.run();
    drive_to_work(a);
    a.app->sim.sim_speed = 0;
    a.run(2);
    const std::optional<ScreenRect> bar = window_rect("tripbar"), speed = window_rect("speed");
    ASSERT_TRUE(bar && speed) << display.x;
    EXPECT_FALSE(overlap(*bar, *speed)) << display.x << " × " << display.y << ": the bar ends at " << bar->max.x
                                        << ", the speed card begins at " << speed->min.x;
    EXPECT_TRUE(a.ui.probe.items.count("Signaler")) << display.x;
    EXPECT_LE(a.ui.probe.items.at("Signaler").max.x, bar->max.x) << display.x << ": the buttons stay inside";
  }
}

}  // namespace
