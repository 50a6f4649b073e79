// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/arrow_pan.h"

#include <imgui_internal.h>

bool text_field_has_keyboard() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  return ImGui::GetIO().WantTextInput || (g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId);
}

std::optional<ImVec2> arrow_pan(const ScreenRect& map) {
  if (text_field_has_keyboard()) return std::nullopt;
  auto presses = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true) ? 1.0f : 0.0f; };
  const float across = presses(ImGuiKey_LeftArrow) - presses(ImGuiKey_RightArrow);
  const float down = presses(ImGuiKey_UpArrow) - presses(ImGuiKey_DownArrow);
  if (across == 0 && down == 0) return std::nullopt;
  // A drag moves the ground with the pointer: to look east the ground goes west.
  return ImVec2(across * map.width() / 8, down * map.height() / 8);
}
