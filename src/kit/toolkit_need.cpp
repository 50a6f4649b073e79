// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/toolkit_need.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

namespace {
constexpr double blink_period = 1.2;  // Dear ImGui's caret: shown 0.8 s of every 1.2 s
constexpr double blink_shown = 0.8;
}  // namespace

double caret_toggle_in(float anim) {
  if (anim < 0) return -static_cast<double>(anim) + blink_shown;
  const double phase = std::fmod(static_cast<double>(anim), blink_period);
  return phase < blink_shown ? blink_shown - phase : blink_period - phase;
}

FrameNeed toolkit_need() {
  FrameNeed need;
  const ImGuiIO& io = ImGui::GetIO();
  for (bool down : io.MouseDown)
    if (down) need.animate();
  for (bool down : io.KeysDown)
    if (down) need.animate();
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // A window placing itself (a popup or a card just opened, hidden while it measures itself, or fitting
  // its size) shows only on a frame to come, whose picture nothing else would ask for.
  for (const ImGuiWindow* window : g.Windows)
    if (window->Active && (window->Hidden || window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0))
      need.animate();
  if (io.ConfigInputTextCursorBlink && g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId)
    need.due(caret_toggle_in(g.InputTextState.CursorAnim));
  return need;
}
