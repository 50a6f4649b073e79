// SPDX-License-Identifier: GPL-3.0-or-later
#include "realmap/real_controls.h"

#include "kit/cards.h"
#include "kit/paint.h"
#include "kit/scale_bar.h"

namespace {
// The compass card under the zoom card, as compass_corner places it: 10 below, 34 + 2 × 6 a side.
constexpr float compass_gap = 10;
constexpr float compass_side = 46;
}  // namespace

std::array<ScreenRect, 3> real_map_controls(const ScreenRect& map, bool compass) {
  ScreenRect column = zoom_card_room(map);
  if (compass) column.max.y += compass_gap + compass_side;
  const ImVec2 corner(map.min.x + layers_tile_inset, map.max.y - layers_tile_inset);
  const ScreenRect layers{corner - ImVec2(0, layers_tile_side), corner + ImVec2(layers_tile_side, 0)};
  return {column, layers, scale_bar_room(map)};
}
