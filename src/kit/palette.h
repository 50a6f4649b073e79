// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "common/color.h"

// The interface colours of one frame, day or night; every entry is opaque.
struct Palette {
  Rgba background;     // simulated map background and the central panel behind it
  Rgba block_built;    // built-up blocks
  Rgba block_park;     // park blocks
  Rgba block_river;    // blocks crossed by a river
  Rgba water;          // sea and rivers
  Rgba casing;         // outline of roads of class 0 to 2
  Rgba road_class0;
  Rgba road_class12;
  Rgba road_class3;
  Rgba casing_class3;
  Rgba street_label;
  Rgba water_label;
  Rgba panel_fill;     // side panel, label boxes, cards
  Rgba panel_text;
  Rgba panel_muted;    // muted text, card outline
};

inline constexpr Palette day_palette{
    rgb(238, 235, 228), rgb(228, 223, 214), rgb(196, 228, 178), rgb(208, 234, 196), rgb(160, 208, 240),
    rgb(200, 193, 182), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 214, 120), rgb(222, 160, 60),
    rgb(96, 100, 110),  rgb(50, 110, 170),  rgb(255, 255, 255), rgb(30, 34, 44),    rgb(110, 116, 128),
};

inline constexpr Palette night_palette{
    rgb(27, 33, 46),   rgb(36, 43, 58),    rgb(30, 58, 46),    rgb(32, 52, 50),    rgb(26, 64, 104),
    rgb(20, 24, 33),   rgb(64, 74, 96),    rgb(84, 96, 124),   rgb(150, 120, 60),  rgb(70, 56, 30),
    rgb(170, 180, 200), rgb(120, 170, 220), rgb(32, 38, 52),   rgb(232, 236, 244), rgb(150, 160, 180),
};

constexpr const Palette& palette_for(bool night) { return night ? night_palette : day_palette; }

// Check boxes, combos and text fields: a fill set apart from the panel's and a 1-point edge in the muted
// colour, so that an empty field or an unchecked box never vanishes into the panel (white on white by day).
struct FieldColors {
  Rgba fill;
  Rgba hovered;
  Rgba active;
  Rgba edge;
};

// `a` moved towards `b` by `percent`, for opaque colours.
constexpr Rgba blend(Rgba a, Rgba b, float percent) {
  auto mix = [percent](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(x + (static_cast<float>(y) - static_cast<float>(x)) * percent / 100.0f + 0.5f);
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

constexpr FieldColors field_colors(const Palette& p) {
  return {blend(p.panel_fill, p.panel_muted, 8), blend(p.panel_fill, p.panel_muted, 16),
          blend(p.panel_fill, p.panel_muted, 24), p.panel_muted};
}
