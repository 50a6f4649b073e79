// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/compass.h"

#include <cmath>

#include "kit/cards.h"
#include "kit/frame_box.h"
#include "kit/imgui_color.h"
#include "kit/paint.h"
#include "kit/ui_probe.h"

namespace {

// One button of the zoom card's size in a card of its margins, 10 points under the zoom card.
constexpr float zoom_button = 34;
constexpr float zoom_margin = 6;
constexpr float gap = 10;
constexpr float needle = 11;       // from the compass's centre to either tip
constexpr float needle_half = 4;   // half its width at the centre

}  // namespace

ImVec2 compass_corner(ScreenRect map) {
  const ScreenRect zoom = zoom_card_room(map);
  return ImVec2(zoom.min.x, zoom.max.y + gap);
}

ScreenRect control_column(ScreenRect map, bool compass) {
  ScreenRect column = zoom_card_room(map);
  if (compass) column.max.y = compass_corner(map).y + zoom_button + 2 * zoom_margin;
  return column;
}

bool compass_card(const char* id, ImVec2 pos, double heading, MapOrientation orientation, const Palette& pal) {
  begin_area(id, pos, ImVec2(0, 0));
  begin_box(card_style(pal.panel_fill, zoom_margin, zoom_margin));
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(zoom_button, zoom_button));
  probe_item(id);
  if (ImGui::IsItemHovered()) {
    ImGui::SetTooltip("%s", orientation_text(orientation));
    probe_text(orientation_text(orientation));
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 c = p + ImVec2(zoom_button / 2, zoom_button / 2);
  const bool heading_up = orientation == MapOrientation::HeadingUp;
  dl->AddCircle(c, 14, to_imu32(heading_up ? colors::accent_blue : pal.panel_muted), 0, heading_up ? 2.0f : 1.0f);
  // North on screen, for a map whose `heading` is shown up.
  const ImVec2 north(static_cast<float>(-std::sin(heading)), static_cast<float>(-std::cos(heading)));
  const ImVec2 side(-north.y * needle_half, north.x * needle_half);
  dl->AddTriangleFilled(c + north * needle, c + side, c - side, to_imu32(colors::alert_red));
  dl->AddTriangleFilled(c - north * needle, c - side, c + side, to_imu32(pal.panel_muted));
  end_box();
  end_area();
  return clicked;
}
