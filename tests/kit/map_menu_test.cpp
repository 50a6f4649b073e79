// SPDX-License-Identifier: GPL-3.0-or-later
// A map's context menu stays on the map point it was opened on: it follows that point on screen while
// the map moves under it, keeps inside the map near its edges, and closes once the point leaves the map.
#include <gtest/gtest.h>

#include "kit/map_input.h"
#include "kit/map_menu.h"
#include "kit/paint.h"
#include "kit/ui_probe.h"
#include "support/headless_ui.h"

namespace {

const ScreenRect bare{{100, 100}, {700, 500}};

// One frame of a bare 600 × 400 map at (100, 100) whose menu acts on the point now at `at` on screen.
bool menu_frame(HeadlessUi& ui, ImVec2 at) {
  bool shown = false;
  ui.frame([&](const FrameContext&) {
    ImGui::SetNextWindowPos(bare.min);
    ImGui::SetNextWindowSize(ImVec2(bare.width(), bare.height()));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("bare-map", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    const MapInput in = map_input("map", "map-menu", PressMotion::Ignored);
    if (begin_map_menu("map-menu", at, in.rect)) {
      shown = true;
      ImGui::Button("Police");
      probe_item("Police");
      ImGui::EndPopup();
    }
    ImGui::End();
    ImGui::PopStyleVar();
  });
  return shown;
}

TEST(MapMenu, FollowsItsPointAsTheMapMovesAndClosesWhenItLeaves) {
  HeadlessUi ui;
  ImVec2 at(300, 300);
  menu_frame(ui, at);
  ui.mouse_to(at);
  ui.mouse_button(1, true);
  menu_frame(ui, at);
  ui.mouse_button(1, false);
  menu_frame(ui, at);
  ASSERT_TRUE(menu_frame(ui, at));
  ASSERT_TRUE(ui.probe.items.count("Police"));
  const ImVec2 offset = ui.probe.items.at("Police").min - at;
  // The map moves under the menu: the point goes left and down, frame after frame.
  for (int i = 0; i < 20; ++i) {
    at = at + ImVec2(-6, 4);
    ASSERT_TRUE(menu_frame(ui, at)) << i;
    const ImVec2 now = ui.probe.items.at("Police").min - at;
    EXPECT_NEAR(now.x, offset.x, 0.5f) << i;
    EXPECT_NEAR(now.y, offset.y, 0.5f) << i;
  }
  // Off the map's left edge: closed, and still closed when the point comes back.
  EXPECT_FALSE(menu_frame(ui, ImVec2(bare.min.x - 1, at.y)));
  EXPECT_FALSE(menu_frame(ui, at));
  EXPECT_FALSE(ui.probe.items.count("Police"));
}

TEST(MapMenu, StaysInsideTheMapNearItsRightAndBottomEdges) {
  const ImVec2 size(160, 220);
  struct Case {
    const char* where;
    ImVec2 at;
    ImVec2 origin;
  } cases[] = {
      {"middle", {300, 200}, {300, 200}},
      {"right edge", {650, 200}, {490, 200}},
      {"bottom edge", {300, 450}, {300, 230}},
      {"bottom-right corner", {690, 490}, {530, 270}},
      {"exactly fits", {540, 280}, {540, 280}},
  };
  for (const Case& c : cases) {
    const ImVec2 o = map_menu_origin(c.at, size, bare);
    EXPECT_FLOAT_EQ(o.x, c.origin.x) << c.where;
    EXPECT_FLOAT_EQ(o.y, c.origin.y) << c.where;
  }
}

}  // namespace
