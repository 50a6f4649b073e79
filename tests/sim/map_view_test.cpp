// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated map under the pointer: pan, zoom, clicks on places, the context menu.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>

#include "kit/cards.h"
#include "kit/paint.h"
#include "kit/scale_bar.h"
#include "kit/imgui_color.h"
#include "support/app_ui.h"
#include "support/card_placement.h"

namespace {

ImVec2 map_centre(const AppUi& a) {
  return ImVec2((a.app->sim.map_rect.min.x + a.app->sim.map_rect.max.x) / 2, (a.app->sim.map_rect.min.y + a.app->sim.map_rect.max.y) / 2);
}

TEST(MapView, WheelZoomStopsAtItsLimitsAndKeepsThePointUnderThePointer) {
  AppUi a(simulated_city());
  a.run();
  const ImVec2 pointer(700, 300);
  a.ui.mouse_to(pointer);
  a.run();
  auto under_pointer = [&] {
    ImVec2 c = map_centre(a);
    return Vec2{a.app->sim.view_center.x + (pointer.x - c.x) / a.app->sim.zoom,
                a.app->sim.view_center.y + (pointer.y - c.y) / a.app->sim.zoom};
  };
  Vec2 before = under_pointer();
  for (int i = 0; i < 40; ++i) {
    a.ui.wheel(5);
    a.run();
  }
  EXPECT_FLOAT_EQ(a.app->sim.zoom, 3.0f);
  Vec2 after = under_pointer();
  EXPECT_NEAR(after.x, before.x, 0.05f);
  EXPECT_NEAR(after.y, before.y, 0.05f);
  for (int i = 0; i < 60; ++i) {
    a.ui.wheel(-5);
    a.run();
  }
  EXPECT_FLOAT_EQ(a.app->sim.zoom, 0.15f);
}

TEST(MapView, DraggingPansAndStopsFollowingTheCar) {
  AppUi a(simulated_city());
  a.app->sim.follow = true;
  a.run();
  Vec2 start = a.app->sim.view_center;
  a.ui.mouse_to(ImVec2(800, 400));
  a.run();
  a.ui.mouse_button(0, true);
  a.run();
  a.ui.mouse_to(ImVec2(840, 380));
  a.run();
  a.ui.mouse_button(0, false);
  a.run();
  EXPECT_FALSE(a.app->sim.follow);
  EXPECT_NEAR(a.app->sim.view_center.x, start.x - 40 / a.app->sim.zoom, 0.01f);
  EXPECT_NEAR(a.app->sim.view_center.y, start.y + 20 / a.app->sim.zoom, 0.01f);
  EXPECT_FALSE(a.app->sim.dest_name);  // a drag is not a click
}

TEST(MapView, ClickingAPlaceMarkerPlansToItButNotDuringATrip) {
  AppUi a(simulated_city());
  a.run();
  const Place& tower = a.app->sim.city.places[2];
  ImVec2 marker = a.screen(a.app->sim.city.nodes[tower.node].pos);
  marker.y -= 14;
  a.click_at(marker);
  EXPECT_EQ(a.app->sim.dest_name, std::string(tower.name));

  a.app->sim.plan(a.app->sim.city.places[1].node, "Travail");
  a.app->sim.start_drive();
  a.run();
  a.click_at(a.screen(a.app->sim.city.nodes[a.app->sim.city.places[3].node].pos) + ImVec2(0, -14));
  EXPECT_EQ(a.app->sim.dest_name, "Travail");
}

// The last vertex of a colour in a window's draw list, inside `area` when one is given (-1: none).
int last_vertex(const char* window, Rgba color, std::optional<ScreenRect> area = std::nullopt) {
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  int last = -1;
  if (!w) return last;
  const ImU32 col = to_imu32(color) | IM_COL32_A_MASK;
  for (int i = 0; i < w->DrawList->VtxBuffer.Size; ++i) {
    const ImDrawVert& v = w->DrawList->VtxBuffer[i];
    if ((v.col | IM_COL32_A_MASK) != col) continue;
    if (area && !(v.pos.x >= area->min.x && v.pos.x <= area->max.x && v.pos.y >= area->min.y && v.pos.y <= area->max.y))
      continue;
    last = i;
  }
  return last;
}

TEST(MapView, RouteTimeBadgesAreDrawnOverThePlaceMarkers) {
  AppUi a(simulated_city());
  a.app->sim.reports.clear();
  a.app->sim.plan(a.app->sim.city.places[2].node, std::string(a.app->sim.city.places[2].name));
  a.run(2);
  const SimCity& sim = a.app->sim;
  ASSERT_FALSE(sim.options.empty());
  for (size_t i = 0; i < sim.options.size(); ++i) {
    const RouteOption& o = sim.options[i];
    const ImVec2 anchor = a.screen(sim.city.nodes[o.nodes[o.nodes.size() / 2]].pos) + ImVec2(0, -22);
    const ScreenRect badge{anchor - ImVec2(40, 14), anchor + ImVec2(40, 14)};  // the box's outline within
    const int drawn = last_vertex("central", i == sim.selected ? colors::route_blue : colors::route_grey, badge);
    const int markers = last_vertex("central", colors::shade);  // the place markers' shadows
    ASSERT_GE(drawn, 0) << i;
    ASSERT_GE(markers, 0);
    EXPECT_GT(drawn, markers) << "option " << i;
  }
}

TEST(MapView, AFittedRouteKeepsItsDestinationClearOfTheMapsControls) {
  AppUi a(simulated_city());
  ImGui::GetIO().DisplaySize = ImVec2(960, 620);
  SimCity& sim = a.app->sim;
  sim.sim_speed = 0;
  a.run(2);
  // The room kept for the zoom card holds it.
  const std::optional<ScreenRect> card = window_rect("zoom");
  ASSERT_TRUE(card);
  const ScreenRect room = zoom_card_room(sim.map_rect);
  EXPECT_TRUE(card->min.x >= room.min.x - 0.5f && card->min.y >= room.min.y - 0.5f &&
              card->max.x <= room.max.x + 0.5f && card->max.y <= room.max.y + 0.5f);
  int planned = 0;
  // From a few starts across the city to every node: routes of every shape and size.
  const size_t nodes = sim.city.nodes.size();
  for (size_t start : {size_t(0), nodes / 5, 2 * nodes / 5, 3 * nodes / 5, 4 * nodes / 5}) {
    sim.start_node = start;
    for (size_t node = 0; node < sim.city.nodes.size(); ++node) {
      if (sim.city.nodes[node].edges.empty() || node == start) continue;
      sim.plan(node, "Point sur la carte");
      a.run();
      ++planned;
      // The destination's disc, and a place's marker standing over it.
      const ImVec2 d = a.screen(sim.city.nodes[node].pos);
      const ScreenRect marker{d - ImVec2(12, 26), d + ImVec2(12, 9)};
      const std::optional<ScaleBar> bar = scale_bar(1.0 / static_cast<double>(sim.zoom));
      ASSERT_TRUE(bar);
      const std::optional<ScreenRect> controls[] = {window_rect("zoom"), window_rect("compass"), window_rect("reportbtn"),
                                                    scale_bar_rect(scale_bar_corner(sim.map_rect), *bar)};
      for (const std::optional<ScreenRect>& c : controls) {
        ASSERT_TRUE(c) << node;
        EXPECT_FALSE(overlap(marker, *c)) << "from " << start << " to " << node << ": at " << d.x << ", " << d.y
                                          << " under " << c->min.x << ", " << c->min.y << " – " << c->max.x << ", "
                                          << c->max.y;
      }
      EXPECT_TRUE(overlap(marker, sim.map_rect)) << node;
    }
  }
  EXPECT_GT(planned, 500);
}

TEST(MapView, ContextMenuGoesStartsOrReportsAtThePoint) {
  AppUi a(simulated_city());
  a.app->sim.reports.clear();
  a.run();
  const size_t node = a.app->sim.city.places[4].node;
  ImVec2 p = a.screen(a.app->sim.city.nodes[node].pos) + ImVec2(2, 3);
  a.click_at(p, 1);
  a.run();
  ASSERT_TRUE(a.ui.probe.items.count("Aller ici"));
  ASSERT_TRUE(a.click("Aller ici"));
  EXPECT_EQ(a.app->sim.dest_name, "Point sur la carte");
  EXPECT_EQ(a.app->sim.dest_node, node);

  p = a.screen(a.app->sim.city.nodes[node].pos);
  a.click_at(p, 1);
  a.run();
  ASSERT_TRUE(a.click("Partir d'ici"));
  EXPECT_EQ(a.app->sim.start_node, node);
  EXPECT_TRUE(a.app->sim.reports_changed || !a.app->sim.options.empty());

  a.click_at(p, 1);
  a.run();
  ASSERT_TRUE(a.click("Police"));
  ASSERT_EQ(a.app->sim.reports.size(), 1u);
  EXPECT_EQ(a.app->sim.reports[0].author, "Vous");
  EXPECT_EQ(a.app->sim.reports[0].kind, ReportKind::Police);
  EXPECT_EQ(a.app->sim.reports[0].edge, nearest_edge(a.app->sim.city, a.app->sim.menu_point).edge);
}

TEST(MapView, TheMenuFollowsItsCityPointWhileTheMapFollowsTheCarAndReportsThere) {
  AppUi a(simulated_city());
  SimCity& sim = a.app->sim;
  sim.reports.clear();
  sim.plan(sim.city.places[1].node, "Travail");
  sim.start_drive();
  sim.sim_speed = 10;
  a.run(30);
  ASSERT_TRUE(sim.follow);
  // A point a little away from the car, right-clicked.
  const ImVec2 clicked = a.screen(sim.car_pos() + Vec2{120, 90});
  a.click_at(clicked, 1);
  a.run();
  ASSERT_TRUE(a.ui.probe.items.count("Route fermée"));
  const Vec2 menu_point = sim.menu_point;
  const ImVec2 offset = a.ui.probe.items.at("Route fermée").min - a.screen(menu_point);
  for (int i = 0; i < 90; ++i) {
    a.run();
    ASSERT_TRUE(a.ui.probe.items.count("Route fermée")) << i;
    const ImVec2 now = a.ui.probe.items.at("Route fermée").min - a.screen(menu_point);
    ASSERT_NEAR(now.x, offset.x, 1.0f) << i;  // a window lies on whole points
    ASSERT_NEAR(now.y, offset.y, 1.0f) << i;
  }
  ASSERT_GT(distance(a.screen(menu_point), clicked), 20) << "the map did not move";
  ASSERT_TRUE(a.click("Route fermée"));
  // On the road under the pointer when it was clicked.
  const EdgeHit at = nearest_edge(sim.city, menu_point);
  ASSERT_EQ(sim.reports.size(), 1u);
  EXPECT_EQ(sim.reports[0].edge, at.edge);
  EXPECT_FLOAT_EQ(sim.reports[0].t, at.t);
}

TEST(MapView, TheMenuClosesWhenItsPointLeavesTheMap) {
  AppUi a(simulated_city());
  a.run();
  a.click_at(a.screen(a.app->sim.city.nodes[a.app->sim.city.places[4].node].pos), 1);
  a.run();
  ASSERT_TRUE(a.ui.probe.items.count("Aller ici"));
  // The view moves on until the point lies beyond the map's left edge.
  const float width = a.app->sim.map_rect.width();
  a.app->sim.view_center = a.app->sim.menu_point + Vec2{width / a.app->sim.zoom, 0};
  a.run();
  EXPECT_FALSE(a.ui.probe.items.count("Aller ici"));
  a.app->sim.view_center = a.app->sim.menu_point;
  a.run();
  EXPECT_FALSE(a.ui.probe.items.count("Aller ici"));
}

TEST(MapView, DuringATripTheMenuOnlyReports) {
  AppUi a(simulated_city());
  a.app->sim.plan(a.app->sim.city.places[1].node, "Travail");
  a.app->sim.start_drive();
  a.run();
  a.click_at(ImVec2(600, 500), 1);
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("Signaler ici :"));
  EXPECT_FALSE(a.ui.probe.items.count("Aller ici"));
  EXPECT_TRUE(a.ui.probe.items.count("Route fermée"));
}

TEST(MapView, TheHoveredReportsCardStaysWholeInsideTheMapNearEveryEdge) {
  AppUi a(simulated_city());
  a.app->sim.reports.clear();
  a.app->sim.sim_speed = 0;
  a.run();
  const Vec2 pos = a.app->sim.report_pos(a.app->sim.push_report(ReportKind::Jam, 40, "Nadia", 0.5f, 0));
  const ScreenRect m = a.app->sim.map_rect;
  const ImU32 outline = to_imu32(with_opacity(day_palette.panel_muted, 50));
  for (const CardPlacement& c : card_placements(m)) {
    // Move the view so that the report's road point sits at c.road, and point at the pin.
    const ImVec2 centre = (m.min + m.max) * 0.5f;
    a.app->sim.view_center = pos - Vec2{(c.road.x - centre.x) / a.app->sim.zoom, (c.road.y - centre.y) / a.app->sim.zoom};
    a.ui.mouse_to(c.road + ImVec2(0, -16));
    a.run(2);
    expect_card_placed(drawn_in("central", outline), m, c);
  }
}

}  // namespace
