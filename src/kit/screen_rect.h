// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

// A rectangle of the window in logical points.
struct ScreenRect {
  ImVec2 min;
  ImVec2 max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};
