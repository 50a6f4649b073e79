// SPDX-License-Identifier: GPL-3.0-or-later
// Picking a place low in a long list of the side panel brings the route options into view, once: the
// panel is free to scroll away from them afterwards.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

#include "support/app_ui.h"

namespace {

struct Shown {
  float top, bottom;
};

// The part of the side panel on screen.
Shown panel_shown() {
  ImGuiWindow* w = ImGui::FindWindowByName("side");
  return {w->Pos.y, w->Pos.y + w->Size.y};
}

void scroll_panel(AppUi& a, float notches, int frames) {
  a.ui.mouse_to(ImVec2(170, 300));
  for (int i = 0; i < frames; ++i) {
    a.ui.wheel(notches);
    a.run();
  }
}

TEST(PanelScroll, APlacePickedLowInTheListBringsItsOptionsIntoView) {
  struct Case {
    const char* query;  // a long list of results, or none for the favourites
  } cases[] = {{"e"}, {""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    AppUi a(simulated_city());
    ImGui::GetIO().DisplaySize = ImVec2(960, 620);
    SimCity& sim = a.app->sim;
    sim.sim_speed = 0;
    sim.query = c.query;
    a.run(2);
    // Down the list, a good way.
    for (int i = 0; i < 40 && ImGui::FindWindowByName("side")->Scroll.y < 400; ++i) scroll_panel(a, -1, 1);
    ASSERT_GE(ImGui::FindWindowByName("side")->Scroll.y, 400);
    // The lowest row on screen, a place's or a street's.
    const Shown shown = panel_shown();
    std::string lowest;
    float lowest_y = 0;
    auto consider = [&](std::string_view title) {
      auto it = a.ui.probe.items.find(title);
      if (it == a.ui.probe.items.end() || it->second.max.y > shown.bottom || it->second.min.y < shown.top) return;
      if (it->second.min.y > lowest_y) lowest = it->first, lowest_y = it->second.min.y;
    };
    for (const Place& p : sim.city.places) consider(p.name);
    for (const Edge& e : sim.city.edges) consider(e.name);
    ASSERT_FALSE(lowest.empty());
    ASSERT_GT(lowest_y, shown.top + 300) << "the list is not long enough";
    ASSERT_TRUE(a.click(lowest));
    ASSERT_TRUE(sim.dest_name);
    a.run(3);
    ASSERT_TRUE(a.ui.probe.items.count("option 0"));
    ASSERT_TRUE(a.ui.probe.items.count("Partir"));
    EXPECT_GE(a.ui.probe.items.at("option 0").min.y, shown.top) << "the first option is above the panel";
    EXPECT_LE(a.ui.probe.items.at("Partir").max.y, shown.bottom) << "\"Partir\" is below the panel";
    // Once: the user scrolls on, and the panel stays where the user put it.
    scroll_panel(a, -10, 10);
    const float scrolled = ImGui::FindWindowByName("side")->Scroll.y;
    a.run(5);
    EXPECT_FLOAT_EQ(ImGui::FindWindowByName("side")->Scroll.y, scrolled);
  }
}

}  // namespace
