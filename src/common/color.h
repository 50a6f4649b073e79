// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// An 8-bit RGBA colour with premultiplied components, as every colour of the interface is written.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend constexpr bool operator==(Rgba, Rgba) = default;
};

constexpr Rgba rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b, 255}; }

// The colour at `percent` opacity: the four premultiplied components scaled and rounded to nearest.
constexpr Rgba with_opacity(Rgba c, float percent) {
  auto scale = [percent](uint8_t v) { return static_cast<uint8_t>(v * percent / 100.0f + 0.5f); };
  return {scale(c.r), scale(c.g), scale(c.b), scale(c.a)};
}

namespace colors {
inline constexpr Rgba accent_blue = rgb(34, 110, 230);
inline constexpr Rgba success_green = rgb(20, 160, 100);
inline constexpr Rgba alert_red = rgb(200, 60, 60);
inline constexpr Rgba report_orange = rgb(245, 140, 20);
inline constexpr Rgba white = rgb(255, 255, 255);
inline constexpr Rgba shade = {0, 0, 0, 50};             // the soft shadow under pins, bubbles and tiles
inline constexpr Rgba route_blue = rgb(20, 70, 170);     // the chosen itinerary's casing and its time tag
inline constexpr Rgba route_grey = rgb(110, 130, 160);   // the other itineraries' casing and time tags
inline constexpr Rgba route_fill = rgb(38, 120, 245);    // a route's fill: free-flowing traffic, the real itinerary
}  // namespace colors
