// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/street_label.h"

#include <cmath>

namespace {
constexpr float pi = 3.14159265f;
}  // namespace

float upright(float theta) {
  if (theta > pi / 2) return theta - pi;
  if (theta < -pi / 2) return theta + pi;
  return theta;
}

StreetLabel street_label(ImVec2 a, ImVec2 b, ImVec2 size, float offset) {
  const float theta = upright(std::atan2(b.y - a.y, b.x - a.x));
  const ImVec2 centre((a.x + b.x) * 0.5f - offset * std::sin(theta), (a.y + b.y) * 0.5f + offset * std::cos(theta));
  return StreetLabel{centre, ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f), theta};
}
