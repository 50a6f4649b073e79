#include "app/side_panel.h"

#include <imgui.h>

#include <optional>
#include <string>

#include "app/fonts.h"
#include "app/ravelune_app.h"
#include "app/ui_probe.h"
#include "app/widgets.h"
#include "common/imgui_color.h"

namespace {

void points_card(const RaveluneApp& app, const Palette& palette) {
  const Rgba fill = app.night ? rgb(44, 52, 70) : rgb(240, 245, 255);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorScreenPos(ImVec2(top_left.x + 12, top_left.y + 8));
  ImGui::BeginGroup();
  label(std::to_string(app.points) + " pts", default_text_size, colors::accent_blue, true);
  ImGui::SameLine();
  label(std::string("· ") + level_title(app.points) + " · " + std::to_string(app.my_reports) + " signalements",
        default_text_size, palette.panel_muted);
  ImGui::EndGroup();
  ImVec2 inner_max = ImGui::GetItemRectMax();
  ImVec2 bottom_right(top_left.x + width, inner_max.y + 8);
  dl->ChannelsSetCurrent(0);
  dl->AddRectFilled(top_left, bottom_right, to_imu32(fill), 10);
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos(top_left);
  ImGui::Dummy(ImVec2(width, bottom_right.y - top_left.y));
}

void mode_switch(RaveluneApp& app) {
  if (selectable_button("Carte réelle", false)) app.real_mode = true;
  ImGui::SameLine();
  selectable_button("Plan simulé (hors ligne)", true);
}

// Returns the catalogue index the user chose, when it differs from the current city.
std::optional<size_t> city_choice(const RaveluneApp& app, const Palette& palette) {
  std::optional<size_t> chosen;
  ImGui::AlignTextToFramePadding();
  label("Ville", default_text_size, palette.panel_text);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 4);
  // The font stays pushed through the list: an open combo begins its popup window inside BeginCombo.
  ImGui::PushFont(font_at(15));
  bool open = ImGui::BeginCombo("##city", std::string(app.cities[app.city_index].name).c_str());
  probe_item("city");
  if (open) {
    for (size_t i = 0; i < app.cities.size(); ++i) {
      const CityConfig& c = app.cities[i];
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(std::string(c.name).c_str(), i == app.city_index) && i != app.city_index) chosen = i;
      probe_item(c.name);
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(c.tagline).c_str());
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopFont();
  return chosen;
}

void settings(RaveluneApp& app, const Palette& palette) {
  ImGui::Separator();
  if (!collapsing_header("Réglages", default_text_size, palette.panel_text)) return;
  if (checkbox("Éviter les voies rapides", &app.avoid_fast)) app.reports_changed = true;
  checkbox("Mode nuit", &app.night);
  ImGui::AlignTextToFramePadding();
  label("Vitesse de la simulation", default_text_size, palette.panel_text);
  static constexpr struct {
    const char* text;
    float value;
  } speeds[] = {{"×1", 1.0f}, {"×3", 3.0f}, {"×10", 10.0f}};
  for (const auto& s : speeds) {
    ImGui::SameLine();
    if (selectable_button(s.text, app.sim_speed == s.value)) app.sim_speed = s.value;
  }
  label_wrapped("Clic droit sur la carte : aller ici, partir d'ici, signaler un endroit.", 11.5f,
                palette.panel_muted);
}

}  // namespace

void side_panel(RaveluneApp& app, const Palette& palette) {
  brand_header(palette, "La route, ensemble");
  space(6);
  points_card(app, palette);
  space(6);
  mode_switch(app);
  space(8);
  std::optional<size_t> chosen = city_choice(app, palette);
  label(std::string(app.cities[app.city_index].tagline) + " · plan simplifié", 11.5f, palette.panel_muted);
  space(10);
  settings(app, palette);
  if (chosen) app.load_city(*chosen);
}
