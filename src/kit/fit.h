#pragma once
#include <algorithm>

#include "kit/screen_rect.h"

// The scale at which a box of box_w × box_h fits in the map rectangle less the margins kept for the
// cards (each side of what is left at least 200 points), the box's sides counted as at least min_side.
// In the map's own precision: the simulated city fits in 32-bit floats, the real map in 64-bit.
template <class Real>
Real fit_scale(const ScreenRect& map, Real margin_x, Real margin_y, Real box_w, Real box_h, Real min_side) {
  const Real aw = std::max(static_cast<Real>(map.width()) - margin_x, Real(200));
  const Real ah = std::max(static_cast<Real>(map.height()) - margin_y, Real(200));
  return std::min(aw / std::max(box_w, min_side), ah / std::max(box_h, min_side));
}
