// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/panel_cards.h"

#include <imgui.h>

#include "kit/fonts.h"
#include "community/format.h"
#include "kit/frame_box.h"
#include "kit/icons.h"
#include "kit/imgui_color.h"
#include "kit/paint.h"
#include "kit/ui_probe.h"
#include "kit/widgets.h"

bool mode_switch(bool real_map_shown) {
  const bool real = selectable_button("Carte réelle", real_map_shown);
  ImGui::SameLine();
  const bool simulated = selectable_button("Plan simulé (hors ligne)", !real_map_shown);
  return real_map_shown ? simulated : real;
}

void drive_heading(std::string_view destination, float metres_left, float seconds_left, std::string_view arrival,
                   const Palette& pal) {
  label_wrapped(cat("En route vers ", destination), 16, pal.panel_text, true);
  label(cat(fmt_dist(metres_left), " restants · ", fmt_dur(seconds_left), " · arrivée ", arrival), default_text_size,
        pal.panel_text);
}

void step_row(const StepRowLook& look, Turn turn, std::string_view text, float distance, const Palette& pal) {
  ImVec2 p = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::Dummy(ImVec2(width, look.height));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  draw_turn_icon(dl, turn, pal.panel_text, p + ImVec2(look.icon_x, look.height / 2), look.icon_size);
  // A row of fixed height: a longer instruction ends in "…".
  const float room = width - look.text_x;
  const Text line = look.characters ? clip_text(text, *look.characters, look.text_size, room)
                                           : fit_text(text, look.text_size, room);
  paint_text(dl, p + ImVec2(look.text_x, 3), look.text_size, pal.panel_text, line);
  probe_text(line);
  paint_text(dl, p + ImVec2(look.text_x, look.distance_y), 11.5f, pal.panel_muted, fmt_dist(distance));
}

bool route_card(const RouteCard& card, bool chosen, std::string_view probe_name, const Palette& pal) {
  BoxStyle style;
  style.margin_x = style.margin_y = 10;
  style.rounding = 10;
  style.width = ImGui::GetContentRegionAvail().x - 20;
  if (chosen) {
    style.fill = Rgba{5, 15, 32, 36};
    style.stroke = colors::accent_blue;
    style.stroke_width = 2;
  } else {
    style.stroke = with_opacity(pal.panel_muted, 40);
    style.stroke_width = 1;
  }
  begin_box(style);
  label(card.time, 20, card.time_color);
  ImGui::SameLine();
  label(card.distance, default_text_size, pal.panel_muted);
  if (card.tag) {
    ImGui::SameLine();
    label(card.tag->text, 11, card.tag->color);
  }
  for (const CardLine& line : card.lines) {
    if (line.wrapped)
      label_wrapped(line.text, line.size, line.color);
    else
      label(line.text, line.size, line.color);
  }
  const ScreenRect box = end_box();
  probe_item(probe_name);
  return ImGui::IsMouseHoveringRect(box.min, box.max) && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
         ImGui::IsWindowHovered();
}

bool speed_choice(std::string_view caption, std::string_view id_suffix, float* sim_speed, const Palette& pal) {
  ImGui::AlignTextToFramePadding();
  label(caption, default_text_size, pal.panel_text);
  static constexpr struct {
    std::string_view text;
    float value;
  } speeds[] = {{"×1", 1.0f}, {"×3", 3.0f}, {"×10", 10.0f}};
  bool changed = false;
  for (const auto& s : speeds) {
    ImGui::SameLine();
    const std::string id = std::string(s.text) + std::string(id_suffix);
    if (selectable_button(id.c_str(), *sim_speed == s.value)) {
      *sim_speed = s.value;
      changed = true;
    }
  }
  return changed;
}
