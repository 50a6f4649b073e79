// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>

#include "kit/screen_rect.h"

// The layer switch at the real map's bottom left: a square of this side, this far in from the corner.
inline constexpr float layers_tile_side = 78;
inline constexpr float layers_tile_inset = 16;

// The real map's own controls, which a view fitted to itineraries keeps their destination clear of: the
// zoom card with the compass under it (when shown), the layer switch and the scale bar.
std::array<ScreenRect, 3> real_map_controls(const ScreenRect& map, bool compass);
