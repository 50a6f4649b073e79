// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/press_guard.h"

#include <imgui.h>

#include <algorithm>

double double_click_seconds(double toolkit_seconds) {
  return std::max(toolkit_seconds, least_double_click_seconds);
}

double interface_time() { return ImGui::GetTime(); }

bool guard_holds(const PressGuard& guard) {
  return guard.holds(interface_time(), double_click_seconds(ImGui::GetIO().MouseDoubleClickTime));
}

void begin_guarded(bool holds) {
  // Disabled without the toolkit's dimming: the wait is too short to be seen.
  ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
  ImGui::BeginDisabled(holds);
}

void end_guarded() {
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
}
