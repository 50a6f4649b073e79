// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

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

// How many controls a fitted view steers its point past, one after another, at most.
inline constexpr int max_controls_passed = 8;

// The largest scale, at most `scale`, at which the point (dx, dy) map units from the view's centre, drawn
// about the map's centre, lies at least `clearance` points outside each of the map's own `controls` (its
// zoom card, its scale bar…): a fitted view shrinks towards its centre until the point is clear of them,
// so that what was in view stays in view. A control over the map's centre is not avoided.
template <class Real>
Real clear_scale(const ScreenRect& map, Real dx, Real dy, Real scale, std::span<const ScreenRect> controls,
                 Real clearance) {
  const Real cx = (Real(map.min.x) + Real(map.max.x)) / 2, cy = (Real(map.min.y) + Real(map.max.y)) / 2;
  // The scales at which the point lies within the range lo..hi of one axis, from the centre c.
  struct Range {
    Real from, to;
  };
  auto along = [](Real c, Real d, Real lo, Real hi) -> Range {
    constexpr Real always = std::numeric_limits<Real>::infinity();
    if (d == 0) return c >= lo && c <= hi ? Range{Real(0), always} : Range{Real(1), Real(0)};  // all or none
    const Real a = (lo - c) / d, b = (hi - c) / d;
    return Range{std::min(a, b), std::max(a, b)};
  };
  if (dx == 0 && dy == 0) return scale;
  const Real step = Real(0.5) / std::max(std::fabs(dx), std::fabs(dy));  // half a point towards the centre
  Real s = scale;
  for (int passed = 0; passed < max_controls_passed; ++passed) {
    bool moved = false;
    for (const ScreenRect& r : controls) {
      const Range x = along(cx, dx, Real(r.min.x) - clearance, Real(r.max.x) + clearance);
      const Range y = along(cy, dy, Real(r.min.y) - clearance, Real(r.max.y) + clearance);
      const Real from = std::max(x.from, y.from), to = std::min(x.to, y.to);
      if (from > to || from <= 0 || s < from || s > to) continue;
      s = from - step;
      moved = true;
    }
    if (!moved) break;
  }
  return std::max(s, Real(0));
}
