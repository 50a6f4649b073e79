// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/pin_card.h"

#include <imgui_internal.h>

#include "community/format.h"
#include "kit/frame_box.h"
#include "kit/icons.h"
#include "kit/widgets.h"

namespace {

constexpr float card_width = 340;  // as the alert card
constexpr float card_margin = 12;

// One of the three answers: pressed once, it stays in the card, disabled.
bool answer_button(const char* text, ImVec2 min_size, bool strong, bool answered) {
  ImGui::BeginDisabled(answered);
  const bool clicked = push_button(text, min_size, default_text_size, strong);
  ImGui::EndDisabled();
  return clicked && !answered;
}

}  // namespace

PinAnswer pin_card_content(const Palette& pal, const PinFacts& facts) {
  const ImVec2 c = square(44);
  draw_report_icon(ImGui::GetWindowDrawList(), facts.kind, c, 20);
  ImGui::SameLine();
  ImGui::BeginGroup();
  label(label(facts.kind), 17, pal.panel_text, true);
  label(description(facts.kind), 12, pal.panel_text);
  label(cat("Signalé par ", facts.author, " · ", facts.age, " · ", counted(facts.thanks, "merci", "mercis")), 12,
        pal.panel_muted);
  ImGui::EndGroup();
  space(4);
  if (facts.mine) return push_button("Retirer mon signalement", ImVec2(0, 30)) ? PinAnswer::RemoveMine : PinAnswer::None;
  PinAnswer answer = PinAnswer::None;
  if (answer_button("Merci", ImVec2(96, 30), true, facts.thanked)) answer = PinAnswer::Thank;
  ImGui::SameLine();
  if (answer_button("Toujours là", ImVec2(108, 30), false, facts.confirmed)) answer = PinAnswer::Confirm;
  ImGui::SameLine();
  if (push_button("Plus là", ImVec2(96, 30))) answer = PinAnswer::Remove;
  return answer;
}

PinAnswer pin_card(const char* id, ImVec2 road, ScreenRect map, const Palette& pal, const PinFacts& facts) {
  // Placed by its size in the last frame; before, by the width it takes and a row of answers.
  const ImGuiWindow* shown = ImGui::FindWindowByName(id);
  const ImVec2 size = shown && shown->WasActive ? shown->Size : ImVec2(card_width + 2 * card_margin, 130);
  begin_area(id, report_card_origin(road, size, map), ImVec2(0, 0));
  begin_box(card_style(pal.panel_fill, card_margin, card_margin, card_width));
  const PinAnswer answer = pin_card_content(pal, facts);
  end_box();
  end_area();
  return answer;
}
