#include "kit/compass.h"

#include <cmath>

#include "kit/frame_box.h"
#include "kit/imgui_color.h"
#include "kit/paint.h"
#include "kit/ui_probe.h"

namespace {

// The zoom card's layout (zoom_card): three 34-point buttons inside margins of 6, 16 below the map's top
// and 62 left of its right edge; the compass keeps 10 points under it.
constexpr float zoom_button = 34;
constexpr float zoom_margin = 6;
constexpr float zoom_top = 16;
constexpr float zoom_left = 62;
constexpr float gap = 10;
constexpr float needle = 11;       // from the compass's centre to either tip
constexpr float needle_half = 4;   // half its width at the centre

}  // namespace

ImVec2 compass_corner(ScreenRect map) {
  const float zoom_height = 2 * zoom_margin + 3 * zoom_button + 2 * ImGui::GetStyle().ItemSpacing.y;
  return ImVec2(map.max.x - zoom_left, map.min.y + zoom_top + zoom_height + gap);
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
