// SPDX-License-Identifier: GPL-3.0-or-later
// Check boxes, combos and text fields of both side panels, by day and by night: each draws a frame edge
// that stands out from the panel, and its fill differs from the panel's.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/palette.h"
#include "kit/toolkit_need.h"
#include "kit/imgui_color.h"
#include "support/app_ui.h"

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(ImVec4 c) {
  auto linear = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.x) + 0.7152 * linear(c.y) + 0.0722 * linear(c.z);
}
double contrast(ImVec4 a, ImVec4 b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// A style colour as it shows over an opaque background.
ImVec4 over(ImVec4 c, ImVec4 background) {
  auto mix = [&](float x, float y) { return x * c.w + y * (1 - c.w); };
  return ImVec4(mix(c.x, background.x), mix(c.y, background.y), mix(c.z, background.z), 1);
}

// Whether the window's draw list holds a line of the frame-edge colour around the widget's rectangle.
bool framed(const char* window_name, const ScreenRect& item) {
  ImGuiWindow* window = ImGui::FindWindowByName(window_name);
  if (!window) return false;
  const ImU32 edge = ImGui::GetColorU32(ImGuiCol_Border);
  int on_edge = 0;
  for (const ImDrawVert& v : window->DrawList->VtxBuffer)
    on_edge += v.col == edge && v.pos.x >= item.min.x - 1 && v.pos.x <= item.max.x + 1 &&
               v.pos.y >= item.min.y - 1 && v.pos.y <= item.max.y + 1;
  return on_edge >= 4;
}

void expect_field_colours(const Palette& pal, const char* when) {
  const ImVec4* c = ImGui::GetStyle().Colors;
  const ImVec4 panel = to_imvec4(pal.panel_fill);
  EXPECT_GT(c[ImGuiCol_Border].w, 0.0f) << when;
  EXPECT_GE(contrast(over(c[ImGuiCol_Border], panel), panel), 3.0) << when << ": the edge is too faint";
  for (ImGuiCol fill : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
    EXPECT_GT(contrast(over(c[fill], panel), panel), 1.04) << when << ": a field's fill is the panel's";
}

// Tall enough for both panels to show every row without scrolling.
const ImVec2 tall_display(1360, 2400);

TEST(Controls, FieldsOfBothModesAreFramedByDayAndNight) {
  const struct {
    StartupEnv env;
    const char* panel;
    std::vector<const char*> items;
  } modes[] = {
      {simulated_city(), "side", {"Éviter les voies rapides", "Mode nuit", "city", "query"}},
      {StartupEnv{}, "real-side", {"Mode nuit", "Vue satellite", "real-city", "real-query"}},
  };
  for (const auto& mode : modes) {
    AppUi a(mode.env);
    ImGui::GetIO().DisplaySize = tall_display;
    a.run();
    ASSERT_TRUE(a.click("Réglages")) << mode.panel;
    for (bool night : {false, true}) {
      const std::string when = std::string(mode.panel) + (night ? " by night" : " by day");
      a.app->session.set_night(night);
      a.run(2);
      expect_field_colours(palette_for(night), when.c_str());
      for (const char* item : mode.items) {
        ASSERT_TRUE(a.ui.probe.items.count(item)) << item << ", " << when;
        EXPECT_TRUE(framed(mode.panel, a.ui.probe.items.at(item))) << item << ", " << when;
      }
    }
  }
}

TEST(Controls, ButtonsKeepTheirBareLook) {
  // Only fields get the edge: the mode switch and the zoom card's buttons draw none.
  AppUi a(simulated_city());
  a.run(2);
  for (const auto& [window, item] : {std::pair{"side", "Carte réelle"}, std::pair{"zoom", "+"}}) {
    ASSERT_TRUE(a.ui.probe.items.count(item)) << item;
    EXPECT_FALSE(framed(window, a.ui.probe.items.at(item))) << item;
  }
}

TEST(Controls, TheFieldColoursFollowThePalette) {
  for (const Palette* pal : {&day_palette, &night_palette}) {
    const FieldColors f = field_colors(*pal);
    EXPECT_EQ(f.edge, pal->panel_muted);
    EXPECT_NE(f.fill, pal->panel_fill);
    EXPECT_NE(f.hovered, f.fill);
    EXPECT_NE(f.active, f.hovered);
  }
  EXPECT_EQ(field_colors(day_palette).fill, rgb(243, 244, 245));
  EXPECT_EQ(blend(rgb(0, 100, 200), rgb(200, 100, 0), 50), rgb(100, 100, 100));
}

TEST(Controls, TheCityListIsOpaqueByDayAndNight) {
  AppUi a(simulated_city());
  a.run();
  for (bool night : {false, true}) {
    a.app->session.set_night(night);
    a.run(2);
    ASSERT_TRUE(a.click("city")) << night;
    a.run();
    ASSERT_TRUE(window_shown("##Combo_00")) << night;
    EXPECT_EQ(window_background("##Combo_00"), to_imu32(palette_for(night).panel_fill)) << night;
    a.ui.key(ImGuiKey_Escape, true);
    a.run();
    a.ui.key(ImGuiKey_Escape, false);
    a.run();
    ASSERT_FALSE(window_shown("##Combo_00")) << night;
  }
}

// The list opens hidden on the click's frame, while it measures itself: that frame asks for the next, or a
// window waiting for events would show the list only at the next input.
TEST(Controls, AListJustOpenedAsksForTheFrameThatShowsIt) {
  AppUi a(simulated_city());
  a.run(2);
  EXPECT_FALSE(toolkit_need().animating);
  ASSERT_TRUE(a.click("city"));
  const ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->Hidden);
  EXPECT_TRUE(toolkit_need().animating);
  a.run();
  ASSERT_FALSE(list->Hidden);
  a.run();
  EXPECT_FALSE(toolkit_need().animating);
}

}  // namespace
