// SPDX-License-Identifier: GPL-3.0-or-later
// A view fitted to an itinerary keeps the destination's pin clear of the real map's own controls: the
// zoom card and the compass, the layer switch, the scale bar.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <optional>

#include "kit/paint.h"
#include "kit/scale_bar.h"
#include "services/route_geometry.h"
#include "services/world_point.h"
#include "support/app_ui.h"

namespace {

// A straight itinerary from `from` to `to`.
RouteInfo straight(WorldPoint from, WorldPoint to) {
  RouteInfo r;
  r.points = {from, to};
  r.length = haversine(lat_of(from), lon_of(from), lat_of(to), lon_of(to));
  r.cumulative = {0, r.length};
  r.duration = r.length / 10;
  return r;
}

struct RealFit : ::testing::Test, StandInApp {
  void SetUp() override {
    ImGui::GetIO().DisplaySize = ImVec2(960, 620);
    run(2);
  }
  // Where the map shows a world point, north up.
  ImVec2 screen(WorldPoint w) const {
    const ScreenRect& m = app->realmap.map_rect;
    const double k = std::exp2(app->realmap.zoom);
    return ImVec2((m.min.x + m.max.x) / 2 + static_cast<float>((w.x - app->realmap.view_center.x) * k),
                  (m.min.y + m.max.y) / 2 + static_cast<float>((w.y - app->realmap.view_center.y) * k));
  }
};

TEST_F(RealFit, TheDestinationsPinStaysClearOfTheMapsControls) {
  const WorldPoint centre = world_from_lon_lat(2.35, 48.85);
  // Boxes of several shapes, the destination at each of their corners; 1.1 is the fitted area's own.
  int fitted = 0;
  for (double aspect : {0.6, 1.0, 1.1, 1.2, 2.0}) {
    for (int corner = 0; corner < 4; ++corner) {
      const double half_h = 0.004, half_w = half_h * aspect;
      const double sx = corner % 2 ? 1 : -1, sy = corner / 2 ? 1 : -1;  // the destination's side
      const WorldPoint to{centre.x + sx * half_w, centre.y + sy * half_h};
      const WorldPoint from{centre.x - sx * half_w, centre.y - sy * half_h};
      rm().dest = PlaceHit{"Destination", "", "", to};
      rm().set_routes({straight(from, to)});
      rm().fit_view(rm().routes()[0].points);
      run(2);
      ++fitted;
      const ImVec2 tip = screen(to);
      const ScreenRect pin{tip - ImVec2(12, 34), tip + ImVec2(12, 0)};
      const std::optional<ScaleBar> bar =
          scale_bar(mercator_metres_per_px(lat_of(rm().view_center), rm().zoom));
      ASSERT_TRUE(bar);
      const std::optional<ScreenRect> controls[] = {window_rect("real-zoom"), window_rect("real-compass"),
                                                    window_rect("real-layers"),
                                                    scale_bar_rect(scale_bar_corner(rm().map_rect), *bar)};
      for (size_t i = 0; i < std::size(controls); ++i) {
        if (!controls[i]) continue;  // the compass, when not shown
        EXPECT_FALSE(overlap(pin, *controls[i])) << "aspect " << aspect << ", corner " << corner << ": control " << i;
      }
      EXPECT_TRUE(overlap(pin, rm().map_rect)) << aspect << ", " << corner;
    }
  }
  EXPECT_EQ(fitted, 20);
  EXPECT_TRUE(window_rect("real-zoom") && window_rect("real-layers"));
}

}  // namespace
