// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/voice_controls.h"

#include <cmath>
#include <string>

#include "kit/imgui_color.h"
#include "kit/paint.h"
#include "kit/ui_probe.h"
#include "kit/widgets.h"

namespace {
constexpr std::string_view voice_line = "Guidage vocal";
}  // namespace

void voice_settings(Session& session, bool unavailable, std::string_view id_suffix, const Palette& pal) {
  const std::string box = std::string(voice_line) + std::string(id_suffix);
  bool on = session.voice().on;
  if (checkbox(box.c_str(), &on)) session.set_voice_on(on);
  const std::string slider = "Volume##voice" + std::string(id_suffix);
  int percent = static_cast<int>(std::lround(session.voice().volume * 100));
  ImGui::SetNextItemWidth(160);
  if (ImGui::SliderInt(slider.c_str(), &percent, 0, 100, "%d %%", ImGuiSliderFlags_AlwaysClamp))
    session.set_voice_volume(static_cast<float>(percent) / 100.0f);
  probe_item("Volume");
  if (unavailable) label(voice_unavailable_line, 11.5f, pal.panel_muted);
}

bool speaker_toggle(ImVec2 at, bool on, Rgba color) {
  ImGui::SetCursorScreenPos(at);
  const bool clicked = ImGui::InvisibleButton("##speaker", ImVec2(speaker_side, speaker_side));
  probe_item("speaker");
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 c = to_imu32(ImGui::IsItemHovered() ? color : with_opacity(color, 80));
  const float s = speaker_side / 26;
  const ImVec2 o = at + ImVec2(4 * s, 7 * s);
  // The speaker: a box and its cone.
  dl->AddRectFilled(o + ImVec2(0, 3 * s), o + ImVec2(4 * s, 9 * s), c);
  const ImVec2 cone[] = {o + ImVec2(4 * s, 3 * s), o + ImVec2(9 * s, -1 * s), o + ImVec2(9 * s, 13 * s),
                         o + ImVec2(4 * s, 9 * s)};
  dl->AddConvexPolyFilled(cone, 4, c);
  const ImVec2 mid = o + ImVec2(10 * s, 6 * s);
  if (on) {
    dl->PathArcTo(mid, 4 * s, -0.9f, 0.9f, 8);
    dl->PathStroke(c, 0, 1.6f * s);
    dl->PathArcTo(mid, 8 * s, -0.9f, 0.9f, 12);
    dl->PathStroke(c, 0, 1.6f * s);
  } else {
    dl->AddLine(mid + ImVec2(3 * s, -4 * s), mid + ImVec2(10 * s, 4 * s), c, 1.8f * s);
    dl->AddLine(mid + ImVec2(3 * s, 4 * s), mid + ImVec2(10 * s, -4 * s), c, 1.8f * s);
  }
  return clicked;
}
