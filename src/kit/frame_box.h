// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <optional>

#include "common/color.h"
#include "kit/screen_rect.h"

// A framed box around laid-out content: fill, corner radius, inner margins, an optional outline and a
// soft shadow. Dear ImGui has no such container, so the content is laid out first on a channel of its
// own and the frame is painted beneath it once its size is known.
struct BoxStyle {
  Rgba fill{0, 0, 0, 0};
  float margin_x = 0;  // left and right
  float margin_y = 0;  // top and bottom
  float rounding = 0;
  std::optional<Rgba> stroke;
  float stroke_width = 1;
  bool shadow = false;  // (0, 0, 0, 50), offset (0, 3), blur 12
  float width = 0;      // fixed content width; 0 fits the content
};

void begin_box(const BoxStyle& style);
// Returns the box's rectangle; the layout moves on below it.
ScreenRect end_box();

// The floating-card style over the map: panel fill, radius 14, shadow.
BoxStyle card_style(Rgba fill, float margin_x, float margin_y, float width = 0);

// A floating area at `pos`, placed through `pivot` (0..1 of its size), not movable, above the map.
void begin_area(const char* id, ImVec2 pos, ImVec2 pivot);
void end_area();

// The soft shadow of a card: translucent rounded rectangles growing outwards.
void paint_shadow(ImDrawList* dl, ImVec2 min, ImVec2 max, float rounding);
