#include "realmap/real_map.h"

#include <algorithm>
#include <string>

#include "app/fonts.h"
#include "app/widgets.h"

namespace {

constexpr float side_width = 360.0f;
constexpr float side_margin = 16.0f;
constexpr Rgba map_fill = rgb(230, 228, 222);

// Returns true when "Plan simulé (hors ligne)" was pressed.
bool side(RealMap& rm, const Palette& palette, bool& night) {
  brand_header(palette, std::to_string(rm.points) + " pts · carte réelle");
  space(6);
  selectable_button("Carte réelle", true);
  ImGui::SameLine();
  bool back = selectable_button("Plan simulé (hors ligne)", false);
  space(6);

  ImGui::Separator();
  if (collapsing_header("Réglages##real", default_text_size, palette.panel_text)) {
    checkbox("Mode nuit", &night);
    checkbox("Vue satellite", &rm.satellite);
    ImGui::AlignTextToFramePadding();
    label("Vitesse de la simulation :", default_text_size, palette.panel_text);
    static constexpr struct {
      const char* text;
      float value;
    } speeds[] = {{"×1##real", 1.0f}, {"×3##real", 3.0f}, {"×10##real", 10.0f}};
    for (const auto& s : speeds) {
      ImGui::SameLine();
      if (selectable_button(s.text, rm.sim_speed == s.value)) rm.sim_speed = s.value;
    }
    label_wrapped("Le trajet est simulé : la voiture avance seule sur le vrai itinéraire. Les signalements des "
                  "autres conducteurs sont simulés eux aussi.",
                  11.5f, palette.panel_muted);
    label_wrapped("Clic sur la carte : choisir un lieu. Clic droit : itinéraire, ma position, signaler.", 11.5f,
                  palette.panel_muted);
  }
  return back;
}

}  // namespace

void RealMap::toast(std::string text, Rgba color) {
  toasts.push_back(RealToast{std::move(text), -5.0, color});
  if (toasts.size() > 4) toasts.erase(toasts.begin());
}

bool RealMap::ui(const FrameContext& frame, const Palette& palette, bool& night, bool fixed_step) {
  const double now = frame.time;
  const float dt = fixed_step ? 1.0f / 60.0f : std::min(frame.stable_dt, 0.1f);

  for (RealToast& t : toasts)
    if (t.until < 0) t.until = now - t.until;
  std::erase_if(toasts, [now](const RealToast& t) { return t.until <= now; });

  clock += static_cast<double>(dt * sim_speed);

  begin_side_panel("real-side", side_width, side_margin, palette.panel_fill);
  bool back = side(*this, palette, night);
  end_panel();

  begin_central_panel("real-central", side_width, map_fill);
  ImVec2 pos = ImGui::GetWindowPos();
  ImVec2 size = ImGui::GetWindowSize();
  map_rect = ScreenRect{pos, ImVec2(pos.x + size.x, pos.y + size.y)};
  end_panel();

  return back;
}
