// SPDX-License-Identifier: GPL-3.0-or-later
// The pointer input both maps read: the press frame's motion, drags, clicks, the wheel.
#include <gtest/gtest.h>

#include "kit/map_input.h"
#include "support/headless_ui.h"

namespace {

struct Read {
  MapInput in;
  bool menu_open = false;
};

// One frame of a bare 600 × 400 map at (100, 100).
Read read_map(HeadlessUi& ui, PressMotion motion) {
  Read out;
  ui.frame([&](const FrameContext&) {
    ImGui::SetNextWindowPos(ImVec2(100, 100));
    ImGui::SetNextWindowSize(ImVec2(600, 400));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("bare-map", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    out.in = map_input("map", "map-menu", motion);
    out.menu_open = ImGui::IsPopupOpen("map-menu");
    if (ImGui::BeginPopup("map-menu")) ImGui::EndPopup();
    ImGui::End();
    ImGui::PopStyleVar();
  });
  return out;
}

TEST(MapInput, ThePressFramesMotionPansOnlyWhereAsked) {
  struct Case {
    PressMotion motion;
    bool pans_on_press;
  } cases[] = {{PressMotion::Ignored, false}, {PressMotion::Pans, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pans_on_press ? "Pans" : "Ignored");
    HeadlessUi ui;
    ui.mouse_to(ImVec2(300, 300));
    read_map(ui, c.motion);
    // Moved and pressed in the same frame: the distance from the press point is still 0.
    ui.mouse_to(ImVec2(330, 290));
    ui.mouse_button(0, true);
    Read press = read_map(ui, c.motion);
    EXPECT_EQ(press.in.drag.has_value(), c.pans_on_press);
    if (press.in.drag) {
      EXPECT_FLOAT_EQ(press.in.drag->x, 30);
      EXPECT_FLOAT_EQ(press.in.drag->y, -10);
    }
    ui.mouse_to(ImVec2(335, 296));
    Read move = read_map(ui, c.motion);
    ASSERT_TRUE(move.in.drag);
    EXPECT_FLOAT_EQ(move.in.drag->x, 5);
    EXPECT_FLOAT_EQ(move.in.drag->y, 6);
    ui.mouse_button(0, false);
    Read release = read_map(ui, c.motion);
    EXPECT_FALSE(release.in.primary_click);  // 7.8 points from the press: a drag, not a click
    EXPECT_FALSE(release.in.drag);
  }
}

TEST(MapInput, ClicksAndTheWheelOverTheMapOnly) {
  HeadlessUi ui;
  ui.mouse_to(ImVec2(300, 300));
  Read still = read_map(ui, PressMotion::Ignored);
  EXPECT_FLOAT_EQ(still.in.rect.min.x, 100);
  EXPECT_FLOAT_EQ(still.in.rect.max.y, 500);
  EXPECT_FLOAT_EQ(still.in.centre.x, 400);
  EXPECT_FLOAT_EQ(still.in.centre.y, 300);
  EXPECT_TRUE(still.in.pointer_known);
  EXPECT_FALSE(still.in.primary_click);

  ui.mouse_button(0, true);
  read_map(ui, PressMotion::Ignored);
  ui.mouse_to(ImVec2(303, 302));  // within the drag threshold
  read_map(ui, PressMotion::Ignored);
  ui.mouse_button(0, false);
  EXPECT_TRUE(read_map(ui, PressMotion::Ignored).in.primary_click);

  ui.wheel(2);
  EXPECT_FLOAT_EQ(read_map(ui, PressMotion::Ignored).in.wheel, 2);
  ui.mouse_to(ImVec2(50, 50));
  ui.wheel(2);
  EXPECT_FLOAT_EQ(read_map(ui, PressMotion::Ignored).in.wheel, 0);

  ui.mouse_to(ImVec2(500, 200));
  ui.mouse_button(1, true);
  Read secondary = read_map(ui, PressMotion::Ignored);
  EXPECT_TRUE(secondary.in.secondary_click);
  EXPECT_FALSE(secondary.in.primary_click);
  ui.mouse_button(1, false);
  EXPECT_TRUE(read_map(ui, PressMotion::Ignored).menu_open);
}

}  // namespace
