#include "kit/map_menu.h"

#include <imgui.h>

#include "kit/fonts.h"
#include "kit/ui_probe.h"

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
