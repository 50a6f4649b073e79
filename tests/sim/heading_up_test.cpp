// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated city's drive heading-up, through whole headless frames: the map turned with the car,
// which sits low on it, the pointer acting on the city point under it, and the way back to north-up.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/paint.h"
#include "support/app_ui.h"

namespace {

struct CityTurnedDrive : ::testing::Test {
  AppUi a{StartupEnv{std::string("drive-heading"), std::nullopt}, std::string("/dev/null")};
  SimCity& sim = a.app->sim;

  void SetUp() override {
    a.app->shot.reset();  // the staged scene, without the capture
    sim.sim_speed = 0;    // the car stays where it is
    a.run(3);
  }
  // The city point the context menu would act on, opened at `p`.
  Vec2 menu_point_at(ImVec2 p) {
    a.click_at(p, 1);
    a.ui.key(ImGuiKey_Escape, true);
    a.run();
    a.ui.key(ImGuiKey_Escape, false);
    a.run();
    return sim.menu_point;
  }
  ImVec2 low_centre() const {
    return ImVec2((sim.map_rect.min.x + sim.map_rect.max.x) / 2, sim.map_rect.min.y + 0.7f * sim.map_rect.height());
  }
};

TEST_F(CityTurnedDrive, TheCarsWayPointsUpAndThePointerActsWhereItPoints) {
  ASSERT_TRUE(sim.driving);
  EXPECT_TRUE(sim.view_turn().turned);
  const ScreenRect zoom = a.ui.probe.items.at("recentre"), compass = a.ui.probe.items.at("compass");
  EXPECT_GT(compass.min.y, zoom.max.y);  // under the zoom buttons
  const Vec2 car = sim.car_pos();
  Vec2 ahead = sim.city.nodes[sim.to_node].pos - sim.city.nodes[sim.from_node].pos;
  ahead = ahead * (1.0f / length(ahead));
  const Vec2 right{-ahead.y, ahead.x};

  // The car low on the map, the road ahead above it, its right to the right.
  struct Case {
    ImVec2 offset;
    Vec2 along;
  };
  for (const Case c : {Case{ImVec2(0, 0), Vec2{0, 0}}, Case{ImVec2(0, -200), ahead * 200.0f},
                       Case{ImVec2(120, 0), right * 120.0f}, Case{ImVec2(-90, 60), right * -90.0f + ahead * -60.0f}}) {
    const Vec2 w = menu_point_at(low_centre() + c.offset);
    const Vec2 expected = car + c.along * (1.0f / sim.zoom);
    EXPECT_NEAR(w.x, expected.x, 0.05f) << c.offset.x << ", " << c.offset.y;
    EXPECT_NEAR(w.y, expected.y, 0.05f) << c.offset.x << ", " << c.offset.y;
  }

  // A drag carries the city point under the pointer along; the wheel keeps the one under it.
  const ImVec2 press(700, 300), release(650, 390);
  const Vec2 grabbed = menu_point_at(press);
  a.ui.mouse_to(press);
  a.run();
  a.ui.mouse_button(0, true);
  a.run();
  for (int i = 1; i <= 4; ++i) {
    a.ui.mouse_to(press + (release - press) * (static_cast<float>(i) / 4));
    a.run();
  }
  a.ui.mouse_button(0, false);
  a.run();
  EXPECT_FALSE(sim.follow);
  const Vec2 dropped = menu_point_at(release);
  EXPECT_NEAR(dropped.x, grabbed.x, 0.05f);
  EXPECT_NEAR(dropped.y, grabbed.y, 0.05f);
  const ImVec2 over(1100, 250);
  const Vec2 before = menu_point_at(over);
  a.ui.mouse_to(over);
  a.ui.wheel(2);
  a.run();
  const Vec2 after = menu_point_at(over);
  EXPECT_NEAR(after.x, before.x, 0.05f);
  EXPECT_NEAR(after.y, before.y, 0.05f);

  // "nord en haut": the map turns back, asking for frames until it is there.
  ASSERT_TRUE(a.click("compass"));
  EXPECT_EQ(sim.orientation, MapOrientation::NorthUp);
  a.ui.mouse_to(ImVec2(0, 0));
  a.run(180);
  EXPECT_FALSE(sim.view_turn().turned);
}

// The staged drive held turned at several headings: every glyph of the frame reads left to right, along
// its street or level, never upside down; at an oblique heading some street names run along their street.
TEST_F(CityTurnedDrive, NoLabelIsUpsideDownWhicheverWayTheMapTurns) {
  constexpr float pi = 3.14159265f;
  sim.follow = false;  // the turn holds where it is put
  for (const float degrees : {0.0f, 37.0f, 135.0f, 200.0f, -70.0f}) {
    sim.turning = TurnEase{degrees * pi / 180, 1};
    a.run();
    ASSERT_NEAR(sim.turning.heading, degrees * pi / 180, 1e-6);
    size_t glyphs = 0, slanted = 0;
    const ImDrawData* dd = a.ui.draw_data();
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (int l = 0; l < dd->CmdListsCount; ++l) {
      const ImVector<ImDrawVert>& v = dd->CmdLists[l]->VtxBuffer;
      // A glyph's four corners: top-left, top-right, bottom-right, bottom-left in the atlas.
      for (int i = 0; i + 3 < v.Size; ++i) {
        const ImVec2 uv0 = v[i].uv, uv1 = v[i + 1].uv, uv2 = v[i + 2].uv, uv3 = v[i + 3].uv;
        if (uv0.x == white.x && uv0.y == white.y) continue;
        if (!(uv0.y == uv1.y && uv0.x < uv1.x && uv1.x == uv2.x && uv2.y > uv1.y && uv3.x == uv0.x && uv3.y == uv2.y))
          continue;
        const ImVec2 along = v[i + 1].pos - v[i].pos;
        const float length = std::hypot(along.x, along.y);
        ++glyphs;
        EXPECT_GE(along.x, -1e-3f * length) << degrees << "°: a glyph upside down at " << v[i].pos.x << ", " << v[i].pos.y;
        if (std::fabs(along.y) > 0.1f * length) ++slanted;
      }
    }
    EXPECT_GT(glyphs, 200u) << degrees;
    if (degrees == 37.0f) {
      EXPECT_GT(slanted, 20u);
    }
  }
}

}  // namespace
