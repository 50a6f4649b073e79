// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <cmath>

#include "common/vec2.h"

inline ImVec2 to_im(Vec2 v) { return ImVec2(v.x, v.y); }
inline ImVec2 operator+(ImVec2 a, ImVec2 b) { return ImVec2(a.x + b.x, a.y + b.y); }
inline ImVec2 operator-(ImVec2 a, ImVec2 b) { return ImVec2(a.x - b.x, a.y - b.y); }
inline ImVec2 operator*(ImVec2 a, float s) { return ImVec2(a.x * s, a.y * s); }
inline float distance(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Rotates the vertices added to `dl` since index `first` by `angle` radians about `centre`.
// Dear ImGui draws text axis-aligned only; this turns a laid-out label afterwards.
inline void rotate_vertices(ImDrawList* dl, int first, ImVec2 centre, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  for (int i = first; i < dl->VtxBuffer.Size; ++i) {
    ImVec2& p = dl->VtxBuffer[i].pos;
    const ImVec2 d = p - centre;
    p = ImVec2(centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c);
  }
}
