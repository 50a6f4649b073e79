// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <optional>

#include "kit/palette.h"
#include "kit/screen_rect.h"

// The scale bar both maps show at their bottom left: a round length and the screen points it spans.
struct ScaleBar {
  double metres = 0;    // 1, 2 or 5 × 10ⁿ, at least 1
  float px = 0;         // its length on screen
  char label[16] = {};  // "50 m" below 1000 m, whole kilometres above: "1 km", "20 km"
};

// The longest round length that fits `max_px` screen points at `metres_per_px`; nothing for a scale that
// is not a positive finite number. Below one metre per `max_px` the bar is 1 m, longer than `max_px`.
std::optional<ScaleBar> scale_bar(double metres_per_px, float max_px = 100);

// Ground metres per screen point of a Web-Mercator map at `zoom` (the world 256 points wide at zoom 0), at
// latitude `lat` in degrees, held within ±85° as the map's own projection holds it.
double mercator_metres_per_px(double lat, double zoom);

// The screen rectangle the bar takes with its backing, its bottom-left corner at `corner`.
ScreenRect scale_bar_rect(ImVec2 corner, const ScaleBar& bar);

// Where the bar's bottom-left corner sits on a map: 16 points in from the left, and high enough to clear
// the 16 + 78 points the real map's layer switch takes in that corner, so that both maps place it alike.
inline ImVec2 scale_bar_corner(const ScreenRect& map) { return ImVec2(map.min.x + 16, map.max.y - 104); }

// The most the bar takes on a map, at its longest, for views fitted clear of it.
ScreenRect scale_bar_room(const ScreenRect& map);

// Paints the bar in the palette's text colour on a translucent panel fill, so that it reads on tiles and
// on the drawn city, by day and by night; the label is probed.
void draw_scale_bar(ImDrawList* dl, ImVec2 corner, const ScaleBar& bar, const Palette& palette);
