// SPDX-License-Identifier: GPL-3.0-or-later
// The scale bar at the bottom left of both maps: the round length it picks for a scale, the ground
// resolution of the real map at its latitude, where it sits among the cards, and its day and night colours.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>
#include <string>

#include "kit/imgui_color.h"
#include "kit/paint.h"
#include "kit/palette.h"
#include "kit/scale_bar.h"
#include "services/route_geometry.h"
#include "support/app_ui.h"
#include "support/meridian_route.h"

namespace {

TEST(ScaleBar, TakesTheLongestRoundLengthThatFits) {
  struct Case {
    double metres_per_px;
    double metres;
    const char* label;
  } cases[] = {
      {0.5, 50, "50 m"},          // exactly 100 points fits
      {0.49, 20, "20 m"},         // 49 m: not 50
      {0.2, 20, "20 m"},          // 20 m: exactly
      {1.0, 100, "100 m"},
      {4.0, 200, "200 m"},
      {9.99, 500, "500 m"},       // just under 1 km
      {10.0, 1000, "1 km"},
      {25.0, 2000, "2 km"},
      {50.0, 5000, "5 km"},
      {199.0, 10000, "10 km"},
      {19567.88, 1000000, "1 000 km"},  // thousands apart, as French writes them
      {0.012, 1, "1 m"},
      {0.001, 1, "1 m"},          // a metre spans more than 100 points: still a metre, never "0 m"
  };
  for (const Case& c : cases) {
    const std::optional<ScaleBar> bar = scale_bar(c.metres_per_px);
    ASSERT_TRUE(bar) << c.metres_per_px;
    EXPECT_EQ(bar->metres, c.metres) << c.metres_per_px;
    EXPECT_STREQ(bar->label, c.label) << c.metres_per_px;
    EXPECT_FLOAT_EQ(bar->px, static_cast<float>(c.metres / c.metres_per_px)) << c.metres_per_px;
    if (c.metres > 1) {
      EXPECT_LE(bar->px, 100.0f + 1e-4f) << c.metres_per_px;
    }
    EXPECT_GT(bar->px, 40.0f) << c.metres_per_px;  // never less than the 2/5 of a step of 1, 2, 5
  }
  EXPECT_EQ(scale_bar(1.0, 250)->metres, 200);
  EXPECT_EQ(scale_bar(1.0, 500)->metres, 500);
}

TEST(ScaleBar, NoBarForAScaleThatIsNoPositiveNumber) {
  for (double v : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(scale_bar(v)) << v;
  EXPECT_FALSE(scale_bar(1.0, 0));
}

// The real map's bar over zooms and latitudes: the ground resolution shrinks with cos(latitude).
TEST(ScaleBar, RealMapLengthsAtZoomsAndLatitudes) {
  struct Case {
    double lat, zoom;
    const char* label;
  } cases[] = {
      {0, 13, "1 km"},          // 19.11 m per point
      {48.8566, 13, "1 km"},    // Paris, 12.57 m
      {60, 13, "500 m"},        // 9.55 m
      {0, 12, "2 km"},          // 38.2 m
      {48.8566, 16, "100 m"},   // 1.57 m
      {48.8566, 15.5, "200 m"}, // a fractional zoom, 2.22 m
      {0, 19, "20 m"},          // 0.30 m
      {85, 19, "2 m"},          // 0.026 m
      {89, 19, "2 m"},          // held at 85°, as the projection holds it
      {-48.8566, 16, "100 m"},  // south as north
      {48.8566, 3, "1 000 km"},  // 12 875 m
  };
  for (const Case& c : cases) {
    const double mpp = mercator_metres_per_px(c.lat, c.zoom);
    EXPECT_NEAR(mpp, 156543.03392 * std::cos(std::min(std::fabs(c.lat), 85.0) * M_PI / 180) / std::exp2(c.zoom),
                mpp * 1e-9)
        << c.lat << " " << c.zoom;
    const std::optional<ScaleBar> bar = scale_bar(mpp);
    ASSERT_TRUE(bar);
    EXPECT_STREQ(bar->label, c.label) << c.lat << " " << c.zoom;
  }
}

// The bar's length on screen is the ground the map shows there: a hundred points east of Paris measured
// along the ground agree with the resolution within the Earth's two radii (0.1 %).
TEST(ScaleBar, RealMapResolutionAgreesWithTheGroundDistance) {
  for (double zoom : {5.0, 13.0, 18.0}) {
    const WorldPoint a = world_from_lon_lat(2.3522, 48.8566);
    const WorldPoint b{a.x + 100 / std::exp2(zoom), a.y};
    EXPECT_NEAR(ground_distance(a, b) / (100 * mercator_metres_per_px(48.8566, zoom)), 1.0, 0.005) << zoom;
  }
}

// Whether a window drew a vertex of this colour inside the rectangle.
bool drew_inside(const char* window, ImU32 color, const ScreenRect& r) {
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  if (!w) return false;
  for (const ImDrawVert& v : w->DrawList->VtxBuffer)
    if (v.col == color && v.pos.x >= r.min.x && v.pos.x <= r.max.x && v.pos.y >= r.min.y && v.pos.y <= r.max.y)
      return true;
  return false;
}

struct MapCase {
  const char* name;
  bool real;
};
const MapCase maps[] = {{"simulated city", false}, {"real map", true}};

// The bar clears every card of the bottom of the map, the real map's layer switch above all, with or
// without a drive, in the largest and the smallest window.
TEST(ScaleBar, SitsAtTheBottomLeftClearOfTheCards) {
  for (const MapCase& m : maps) {
    for (ImVec2 display : {ImVec2(1360, 840), ImVec2(960, 620)}) {
      for (bool driving : {false, true}) {
        AppUi a(m.real ? StartupEnv{} : simulated_city());
        ImGui::GetIO().DisplaySize = display;
        a.run(2);
        if (driving && m.real) {
          RealMap& rm = a.app->realmap;
          rm.set_routes({meridian_route(3000)});
          rm.dest = PlaceHit{"Tour Eiffel", "", "", world_from_lon_lat(2.2945, 48.8584)};
          rm.start_nav();
          rm.sim_speed = 0;
        } else if (driving) {
          a.app->sim.plan(a.app->sim.city.places[1].node, "Travail");
          a.app->sim.start_drive();
          a.app->sim.sim_speed = 0;
        }
        a.run(3);
        const ScreenRect map = m.real ? a.app->realmap.map_rect : a.app->sim.map_rect;
        const double mpp = m.real ? mercator_metres_per_px(lat_of(a.app->realmap.view_center), a.app->realmap.zoom)
                                  : 1.0 / a.app->sim.zoom;
        const ScaleBar bar = *scale_bar(mpp);
        const ScreenRect box = scale_bar_rect(scale_bar_corner(map), bar);
        const std::string where = std::string(m.name) + (driving ? ", driving, " : ", ") +
                                  std::to_string(static_cast<int>(display.x));
        EXPECT_TRUE(a.ui.probe.has_text(bar.label)) << where;
        EXPECT_GE(box.min.x, map.min.x) << where;
        EXPECT_LE(box.max.y, map.max.y) << where;
        EXPECT_LE(box.max.x - box.min.x, 130) << where;  // 100 points and the label's margins
        const char* cards[] = {"real-layers", "real-trip", "real-speed", "real-toasts", "tripbar", "reportbtn",
                               "speed", "toasts", "real-zoom", "zoom"};
        for (const char* id : cards)
          if (window_shown(id)) {
            ASSERT_TRUE(window_rect(id)) << id;
            EXPECT_FALSE(overlap(box, *window_rect(id))) << where << ": " << id;
          }
        if (m.real) {
          ASSERT_TRUE(window_shown("real-layers"));
          ASSERT_TRUE(window_rect("real-layers"));
          EXPECT_LT(box.max.y, window_rect("real-layers")->min.y) << where << ": above the layer switch";
        }
      }
    }
  }
}

// Drawn in the text colour on the panel fill of the frame's palette: the night palette by night.
TEST(ScaleBar, TakesItsColoursFromTheNightPaletteByNight) {
  for (const MapCase& m : maps) {
    for (bool night : {false, true}) {
      AppUi a(m.real ? StartupEnv{} : simulated_city());
      a.app->session.set_night(night);
      a.run(2);
      const ScreenRect map = m.real ? a.app->realmap.map_rect : a.app->sim.map_rect;
      const double mpp = m.real ? mercator_metres_per_px(lat_of(a.app->realmap.view_center), a.app->realmap.zoom)
                                : 1.0 / a.app->sim.zoom;
      const ScreenRect box = scale_bar_rect(scale_bar_corner(map), *scale_bar(mpp));
      const char* central = m.real ? "real-central" : "central";
      const Palette& pal = palette_for(night), &other = palette_for(!night);
      const std::string where = std::string(m.name) + (night ? " by night" : " by day");
      EXPECT_TRUE(drew_inside(central, to_imu32(pal.panel_text), box)) << where;
      EXPECT_TRUE(drew_inside(central, to_imu32(with_opacity(pal.panel_fill, 80)), box)) << where;
      EXPECT_FALSE(drew_inside(central, to_imu32(with_opacity(other.panel_fill, 80)), box)) << where;
    }
  }
}

// The simulated city's metres: the zoom is screen points per metre.
TEST(ScaleBar, SimulatedCityLengthsFollowTheZoom) {
  struct Case {
    float zoom;
    const char* label;
  } cases[] = {{0.4f, "200 m"}, {3.0f, "20 m"}, {0.15f, "500 m"}, {1.0f, "100 m"}, {0.19f, "500 m"}, {0.21f, "200 m"}};
  AppUi a(simulated_city());
  for (const Case& c : cases) {
    a.app->sim.zoom = c.zoom;
    a.run();
    EXPECT_TRUE(a.ui.probe.has_text(c.label)) << c.zoom;
  }
}

}  // namespace
