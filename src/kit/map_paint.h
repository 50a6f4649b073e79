// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <span>
#include <vector>

#include "common/color.h"

// An open polyline through `pts` in screen points; fewer than two points draw nothing.
void polyline(ImDrawList* dl, std::span<const ImVec2> pts, Rgba color, float width);

// Buffers of screen points for the drawings of a frame, handed out empty by number (0 or 1, for a
// drawing that needs two at once): each keeps its room from frame to frame, so that drawing a line
// never allocates.
std::vector<ImVec2>& screen_points(size_t buffer = 0);
