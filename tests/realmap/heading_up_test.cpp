// SPDX-License-Identifier: GPL-3.0-or-later
// The real map heading-up in a drive, through whole headless frames: the compass turns the map with the
// car, which then sits low on it, and the pointer acts on the world point under it on the turned map.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/paint.h"
#include "services/route_geometry.h"
#include "shell/ravelune_app.h"
#include "support/headless_ui.h"
#include "support/offline_services.h"

namespace {

constexpr double degree = 3.141592653589793 / 180;
constexpr double heading = 37 * degree;

// 3 km from the Bastille, straight on 37° east of north, a point every 100 m.
RouteInfo straight_route() {
  const WorldPoint start = world_from_lon_lat(2.3692, 48.8532);
  const double unit_per_metre = 256.0 / (40075016.686 * std::cos(48.8532 * degree));
  RouteInfo r;
  for (int i = 0; i <= 30; ++i) {
    const double d = 100.0 * i;
    r.points.push_back(WorldPoint{start.x + d * unit_per_metre * std::sin(heading),
                                  start.y - d * unit_per_metre * std::cos(heading)});
    r.cumulative.push_back(d);
  }
  r.length = 3000;
  r.duration = 300;
  return r;
}

struct TurnedDrive : ::testing::Test {
  HeadlessUi ui;
  std::unique_ptr<RaveluneApp> app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
  HeadlessUi::Frame frame = [this](const FrameContext& f) { app->ui(f); };
  RealMap& rm = app->realmap;
  WorldPoint car;

  void SetUp() override {
    rm.tiles.workers_started = true;  // no tiles: the map's fill shows
    rm.set_routes({straight_route()});
    rm.dest = PlaceHit{"Gare du Nord", "", "", rm.routes()[0].points.back()};
    rm.start_nav();
    rm.nav->progress = 1000;
    rm.sim_speed = 0;  // the car stays where it is
    rm.next_report = 1e18;
    car = rm.car_position();
    rm.view_center = car;
    ui.frames(2, frame);
  }
  // The world point the context menu would act on, opened at `p`.
  WorldPoint menu_point_at(ImVec2 p) {
    ui.click_at(p, frame, 1);
    ui.key(ImGuiKey_Escape, true);
    ui.frame(frame);
    ui.key(ImGuiKey_Escape, false);
    ui.frame(frame);
    return rm.menu_point;
  }
  ImVec2 car_on_screen() const {
    return ImVec2((rm.map_rect.min.x + rm.map_rect.max.x) / 2, rm.map_rect.min.y + 0.7f * rm.map_rect.height());
  }
};

TEST_F(TurnedDrive, TheCompassTurnsTheMapWithTheCarAndThePointerActsWhereItPoints) {
  ASSERT_EQ(rm.orientation, MapOrientation::NorthUp);
  const ScreenRect zoom = ui.probe.items.at("real-recentre"), compass = ui.probe.items.at("real-compass");
  EXPECT_GT(compass.min.y, zoom.max.y);  // under the zoom buttons
  ASSERT_TRUE(ui.click("real-compass", frame));
  EXPECT_EQ(rm.orientation, MapOrientation::HeadingUp);
  ui.mouse_to(ImVec2(0, 0));  // off the map
  ui.frames(120, frame);  // two seconds: the turn is done
  EXPECT_NEAR(rm.turning.heading, heading, 1e-6);  // the route's heading is 32-bit
  EXPECT_EQ(rm.turning.lift, 1);

  // Ahead of the car is up, its right is right: 150 points from the car either way, in world units.
  const double k = std::exp2(rm.zoom);
  const WorldPoint ahead = menu_point_at(car_on_screen() + ImVec2(0, -150));
  EXPECT_NEAR(ahead.x, car.x + 150 / k * std::sin(heading), 1e-3 / k);
  EXPECT_NEAR(ahead.y, car.y - 150 / k * std::cos(heading), 1e-3 / k);
  const WorldPoint right = menu_point_at(car_on_screen() + ImVec2(150, 0));
  EXPECT_NEAR(right.x, car.x + 150 / k * std::cos(heading), 1e-3 / k);
  EXPECT_NEAR(right.y, car.y + 150 / k * std::sin(heading), 1e-3 / k);

  // A drag carries the point under the pointer along with it; the map stays turned.
  const ImVec2 press(700, 300), release(760, 380);
  const WorldPoint grabbed = menu_point_at(press);
  ui.mouse_to(press);
  ui.frame(frame);
  ui.mouse_button(0, true);
  ui.frame(frame);
  for (int i = 1; i <= 4; ++i) {
    ui.mouse_to(press + (release - press) * (static_cast<float>(i) / 4));
    ui.frame(frame);
  }
  ui.mouse_button(0, false);
  ui.frame(frame);
  EXPECT_FALSE(rm.follow);
  EXPECT_NEAR(rm.turning.heading, heading, 1e-6);  // the route's heading is 32-bit
  const WorldPoint dropped = menu_point_at(release);
  EXPECT_NEAR(dropped.x, grabbed.x, 0.05 / k);
  EXPECT_NEAR(dropped.y, grabbed.y, 0.05 / k);

  // The wheel zooms about the pointer: the point under it stays.
  const ImVec2 over(1100, 200);
  const WorldPoint before = menu_point_at(over);
  const double zoom_before = rm.zoom;
  ui.mouse_to(over);
  ui.wheel(3);
  ui.frame(frame);
  EXPECT_GT(rm.zoom, zoom_before);
  const WorldPoint after = menu_point_at(over);
  EXPECT_NEAR(after.x, before.x, 0.05 / std::exp2(rm.zoom));
  EXPECT_NEAR(after.y, before.y, 0.05 / std::exp2(rm.zoom));

  // The drive over, the map turns back to north-up, asking for frames until it is there.
  rm.stop_nav();
  ui.frame(frame);
  EXPECT_TRUE(rm.frame_need(0).animating);
  ui.frames(180, frame);
  EXPECT_FALSE(rm.view_turn().turned);
  EXPECT_FALSE(rm.frame_need(0).animating);
}

}  // namespace
