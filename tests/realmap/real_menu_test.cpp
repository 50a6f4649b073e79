// SPDX-License-Identifier: GPL-3.0-or-later
// The real map's context menu stays on the point it was opened on while the map follows the drive, and
// the report chosen in it lands there.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/paint.h"
#include "services/world_point.h"
#include "support/app_ui.h"
#include "support/meridian_route.h"

namespace {

class RealMenu : public ::testing::Test, public StandInApp {
 protected:
  void SetUp() override { run(); }
  ImVec2 map_point(float dx, float dy) const {
    const ScreenRect& m = app->realmap.map_rect;
    return ImVec2((m.min.x + m.max.x) / 2 + dx, (m.min.y + m.max.y) / 2 + dy);
  }
  // Where the map shows a world point, north up.
  ImVec2 screen(WorldPoint w) const {
    const double k = std::exp2(app->realmap.zoom);
    const ImVec2 c = map_point(0, 0);
    return ImVec2(c.x + static_cast<float>((w.x - app->realmap.view_center.x) * k),
                  c.y + static_cast<float>((w.y - app->realmap.view_center.y) * k));
  }
};

TEST_F(RealMenu, TheMenuFollowsItsPointWhileTheMapFollowsTheDriveAndReportsThere) {
  rm().set_routes({meridian_route(3000)});
  rm().dest = PlaceHit{"Bastille", "", "", world_from_lon_lat(2.3692, 48.88)};
  rm().start_nav();
  rm().zoom = 16;
  rm().sim_speed = 10;
  run(20);
  ASSERT_TRUE(rm().follow);
  const ImVec2 clicked = map_point(-160, -200);  // the drive heads north: the map moves down
  click_at(clicked, 1);
  run();
  ASSERT_TRUE(ui.probe.items.count("Route fermée"));
  const WorldPoint point = rm().menu_point;
  const ImVec2 offset = ui.probe.items.at("Route fermée").min - screen(point);
  for (int i = 0; i < 60; ++i) {
    run();
    ASSERT_TRUE(ui.probe.items.count("Route fermée")) << i;
    const ImVec2 now = ui.probe.items.at("Route fermée").min - screen(point);
    ASSERT_NEAR(now.x, offset.x, 1.0f) << i;  // a window lies on whole points
    ASSERT_NEAR(now.y, offset.y, 1.0f) << i;
  }
  ASSERT_GT(distance(screen(point), clicked), 20) << "the map did not move";
  const size_t before = rm().reports.size();
  ASSERT_TRUE(click("Route fermée"));
  ASSERT_EQ(rm().reports.size(), before + 1);
  const GeoReport& mine = rm().reports.back();
  EXPECT_EQ(mine.author, "Vous");
  EXPECT_EQ(mine.kind, ReportKind::Closed);
  EXPECT_EQ(mine.pos, point);
}

}  // namespace
