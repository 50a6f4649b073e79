#pragma once
#include <imgui.h>

#include <vector>

#include "common/color.h"

// An open polyline through `pts` in screen points; fewer than two points draw nothing.
void polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, Rgba color, float width);
