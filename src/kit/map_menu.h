// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <optional>

#include "community/report.h"
#include "kit/screen_rect.h"

// A map's context menu stays on the map point it acts on, fixed in the map when it was opened: while
// the map moves (following the car, a zoom, a drag) the menu follows that point on screen, and it closes
// once the point leaves the map.

// Where a menu of `size` goes: its top-left corner at `at`, the screen point it acts on, moved to the left
// of it or above it where it would cross the map's right or bottom edge.
ImVec2 map_menu_origin(ImVec2 at, ImVec2 size, ScreenRect map);

// Begins the map's context menu `menu_id` (which map_input opens) at map_menu_origin of `at`, the screen
// point this frame of the map point it acts on; closes it instead when `at` lies outside the map. Like
// ImGui::BeginPopup: when true, the caller fills the menu and calls ImGui::EndPopup.
bool begin_map_menu(const char* menu_id, ImVec2 at, ScreenRect map);

// The "Signaler ici :" part of a map's context menu, inside its popup: the bold title, then one button
// per report kind. A press closes the popup and returns the kind; the map reports it at its menu point.
// `id_per_kind` scopes each button's id by its kind (the real map's menu), otherwise by its label alone.
std::optional<ReportKind> report_here_menu(bool id_per_kind);
