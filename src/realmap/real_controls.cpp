// SPDX-License-Identifier: GPL-3.0-or-later
#include "realmap/real_controls.h"

#include "kit/cards.h"
#include "kit/compass.h"
#include "kit/paint.h"
#include "kit/scale_bar.h"

std::array<ScreenRect, 3> real_map_controls(const ScreenRect& map, bool compass) {
  const ScreenRect column = control_column(map, compass);
  const ImVec2 corner(map.min.x + layers_tile_inset, map.max.y - layers_tile_inset);
  const ScreenRect layers{corner - ImVec2(0, layers_tile_side), corner + ImVec2(layers_tile_side, 0)};
  return {column, layers, scale_bar_room(map)};
}
