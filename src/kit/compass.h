// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <concepts>

#include "kit/map_turn.h"
#include "kit/palette.h"
#include "kit/screen_rect.h"

// The compass card under a map's zoom card: its needle points to the north as the map shows it, its ring
// is blue while "sens de la marche" is chosen, and a click toggles the orientation (the caller's).
// Returns whether it was clicked.
bool compass_card(const char* id, ImVec2 pos, double heading, MapOrientation orientation, const Palette& pal);

// The compass card's top-left corner: under the zoom card of `map`, which sits at its top right.
ImVec2 compass_corner(ScreenRect map);

// The column of controls at the map's top right that a fitted view keeps clear of: the zoom card, and the
// compass under it when the map shows one.
ScreenRect control_column(ScreenRect map, bool compass);

// A map the compass drives: where it lies, whether it shows the compass, its orientation and turn.
template <class Map>
concept TurnableMap = requires(Map& map) {
  { map.map_rect } -> std::convertible_to<ScreenRect>;
  { map.compass_shown } -> std::convertible_to<bool>;
  { map.orientation } -> std::convertible_to<MapOrientation>;
  { map.turning.heading } -> std::convertible_to<double>;
  map.toggle_orientation();
};

// The compass of a map, its click sent to the map's toggle_orientation.
template <TurnableMap Map>
void compass_control(const char* id, Map& map, const Palette& pal) {
  if (!map.compass_shown) return;
  if (compass_card(id, compass_corner(map.map_rect), map.turning.heading, map.orientation, pal)) map.toggle_orientation();
}
