// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include "common/color.h"

// Dear ImGui blends straight alpha, so premultiplied colours are divided back before drawing.
inline ImU32 to_imu32(Rgba c) {
  if (c.a == 255 || c.a == 0) return IM_COL32(c.r, c.g, c.b, c.a);
  auto unpremultiply = [a = c.a](uint8_t v) {
    unsigned s = (v * 255u + a / 2u) / a;
    return static_cast<unsigned>(s > 255u ? 255u : s);
  };
  return IM_COL32(unpremultiply(c.r), unpremultiply(c.g), unpremultiply(c.b), c.a);
}

inline ImVec4 to_imvec4(Rgba c) { return ImGui::ColorConvertU32ToFloat4(to_imu32(c)); }
