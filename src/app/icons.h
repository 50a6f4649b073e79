#pragma once
#include <imgui.h>

#include "app/report.h"
#include "common/color.h"
#include "route/turn.h"

// The drawing helpers both modes share, in screen points (y grows downwards).

// The maneuver icon in a box of side about `size` around `centre`: an arrow, or a chequered flag
// for Arrive. A zero size draws a degenerate arrow.
void draw_turn_icon(ImDrawList* dl, Turn turn, Rgba color, ImVec2 centre, float size);

// The round report icon: shadow, disc in the kind's colour, white ring, the kind's white glyph.
void draw_report_icon(ImDrawList* dl, ReportKind kind, ImVec2 centre, float radius);

// The large rounded action button: white 16-point label on `fill`, at least `width` × 40 (a width of
// 0 or less keeps ImGui's meaning: 0 fits the label, negative aligns to the right edge). True when clicked.
bool big_button(const char* label, float width, Rgba fill);
