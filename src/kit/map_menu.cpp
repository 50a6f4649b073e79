// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/map_menu.h"

#include <imgui_internal.h>

#include "kit/fonts.h"
#include "kit/ui_probe.h"

ImVec2 map_menu_origin(ImVec2 at, ImVec2 size, ScreenRect map) {
  ImVec2 o = at;
  if (o.x + size.x > map.max.x) o.x = at.x - size.x;
  if (o.y + size.y > map.max.y) o.y = at.y - size.y;
  return o;
}

bool begin_map_menu(const char* menu_id, ImVec2 at, ScreenRect map) {
  if (!ImGui::IsPopupOpen(menu_id)) return false;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const int level = g.BeginPopupStack.Size;  // where IsPopupOpen found it
  if (at.x < map.min.x || at.x > map.max.x || at.y < map.min.y || at.y > map.max.y) {
    ImGui::ClosePopupToLevel(level, true);
    return false;
  }
  // The size the menu takes this frame, from its content as last laid out; none yet in the frame it
  // opens, which the toolkit does not show.
  ImGuiWindow* shown = g.OpenPopupStack[level].Window;
  const ImVec2 size = shown ? ImGui::CalcWindowNextAutoFitSize(shown) : ImVec2(0, 0);
  ImGui::SetNextWindowPos(map_menu_origin(at, size, map));
  return ImGui::BeginPopup(menu_id);
}

std::optional<ReportKind> report_here_menu(bool id_per_kind) {
  ImGui::PushFont(font_at(default_text_size, true));
  ImGui::TextUnformatted("Signaler ici :");
  probe_text("Signaler ici :");
  ImGui::PopFont();
  std::optional<ReportKind> chosen;
  for (ReportKind k : all_report_kinds) {
    if (id_per_kind) ImGui::PushID(static_cast<int>(k));
    if (ImGui::Button(label(k).data())) {
      chosen = k;
      ImGui::CloseCurrentPopup();
    }
    probe_item(label(k));
    if (id_per_kind) ImGui::PopID();
  }
  return chosen;
}
