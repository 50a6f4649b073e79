// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <optional>

#include "kit/map_turn.h"
#include "kit/screen_rect.h"

// Both maps read the pointer the same way: one invisible button over the whole available area, both
// mouse buttons, the context menu attached to it. What they do with it (their own pan and zoom rules,
// their own projection) stays with each map.

// Whether the pointer's motion in the very frame of the press already pans the map. The simulated map
// waits until the pointer has left the press point; the real map pans from the press on.
enum class PressMotion { Ignored, Pans };

// What the pointer did to a map this frame.
struct MapInput {
  ScreenRect rect;             // the whole available area, at least 1 × 1
  ImVec2 centre;               // (rect.min + rect.max) · 0.5
  bool pointer_known = false;  // false while the pointer is outside the window
  ImVec2 pointer;              // the pointer's position; meaningful only when pointer_known
  bool primary_click = false;  // released over the map after moving less than the drag threshold
  bool secondary_click = false;  // the context menu opened: the map remembers the point under the pointer
  std::optional<ImVec2> drag;  // screen points the map is dragged by this frame
  float wheel = 0;             // notches scrolled over the map this frame, 0 when it is not hovered

  // The screen point a wheel zoom holds still: the pointer, unless it is unknown or the view follows.
  ImVec2 zoom_anchor(bool follow) const { return pointer_known && !follow ? pointer : centre; }
  // The same point in the unturned picture of a map shown turned: the picture's centre is where the
  // followed car lies.
  ImVec2 zoom_anchor(bool follow, const MapTurn& turn) const {
    return pointer_known && !follow ? turn.picture(pointer) : centre;
  }
};

// Points of scroll one notch of the wheel counts as, on both maps.
inline constexpr float wheel_points_per_notch = 50.0f;

// A map zoomed by steps.
template <class Map>
concept SteppedZoom = requires(Map& map) {
  map.zoom_in();
  map.zoom_out();
};

// "+" / "=" and "−" / "-" typed this frame zoom the map one step each, in the order typed, unless a text
// field has the keyboard (then false: the keys belong to the field).
template <SteppedZoom Map>
bool zoom_keys(Map& map) {
  ImGuiIO& io = ImGui::GetIO();
  if (io.WantTextInput) return false;
  for (ImWchar ch : io.InputQueueCharacters) {
    if (ch == '+' || ch == '=') map.zoom_in();
    if (ch == '-' || ch == 0x2212) map.zoom_out();
  }
  return true;
}

// Lays out the input area `id` at the cursor and opens the popup `menu_id` on a secondary click.
MapInput map_input(const char* id, const char* menu_id, PressMotion press_motion);
