// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

// Where a street's name goes on screen: beside its segment, along it, never upside down.
struct StreetLabel {
  ImVec2 centre;    // `offset` away from the segment's middle, across the street
  ImVec2 top_left;  // where the unrotated text starts: centre − size / 2
  float angle;      // the turn about the centre, within ±π/2 so that the name reads left to right
};

// An angle turned by π when it points left, so that text along it is never upside down.
float upright(float theta);

// The label of a name of laid-out `size` for the screen segment from `a` to `b`: with M its middle and θ
// its upright angle, the centre is M + offset × (−sin θ, cos θ).
StreetLabel street_label(ImVec2 a, ImVec2 b, ImVec2 size, float offset);
