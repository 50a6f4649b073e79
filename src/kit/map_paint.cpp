// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/map_paint.h"

#include "kit/imgui_color.h"

void polyline(ImDrawList* dl, std::span<const ImVec2> pts, Rgba color, float width) {
  if (pts.size() >= 2) dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), to_imu32(color), 0, width);
}

std::vector<ImVec2>& screen_points(size_t buffer) {
  static std::vector<ImVec2> points[2];
  std::vector<ImVec2>& out = points[buffer];
  out.clear();
  return out;
}
