// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <string>
#include <string_view>

#include "community/report.h"
#include "common/color.h"
#include "route/turn.h"

// The drawing helpers both modes share, in screen points (y grows downwards).

// The maneuver icon in a box of side about `size` around `centre`: an arrow (a U-turn's bends over a half
// circle, a roundabout's leaves a ring), or a chequered flag for Arrive. A zero size draws a degenerate
// arrow.
void draw_turn_icon(ImDrawList* dl, Turn turn, Rgba color, ImVec2 centre, float size);

// The round report icon: shadow, disc in the kind's colour, white ring, the kind's white glyph.
void draw_report_icon(ImDrawList* dl, ReportKind kind, ImVec2 centre, float radius);

// The large rounded action button: white 16-point label on `fill`, at least `width` × 40 (a width of
// 0 or less keeps ImGui's meaning: 0 fits the label, negative aligns to the right edge). True when clicked.
bool big_button(const char* label, float width, Rgba fill);

// A report pinned above its point: the tail triangle in the kind's colour, then the round icon at p.
void draw_report_pin(ImDrawList* dl, ReportKind kind, ImVec2 p);

// The car: a halo, a white disc and the blue arrow along the unit heading d (zero: no direction).
void draw_car(ImDrawList* dl, ImVec2 p, ImVec2 d, Rgba halo);

// The details card of a hovered report: wrapped text on a panel-filled card with a muted outline.
// The size of a report's details card: its text at 12.5 wrapped at 320, plus a margin of (16, 12).
ImVec2 report_card_size(std::string_view text);
void draw_report_card(ImDrawList* dl, ImVec2 top_left, std::string_view text, Rgba fill, Rgba text_color,
                      Rgba outline);
