// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/cards.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "common/fixed_list.h"
#include "kit/fonts.h"
#include "community/format.h"
#include "kit/icons.h"
#include "kit/imgui_color.h"
#include "kit/paint.h"
#include "kit/press_guard.h"
#include "kit/stop_request.h"
#include "kit/ui_probe.h"

bool push_button(const char* text, ImVec2 min_size, float font_size, bool strong) {
  ImGui::PushFont(font_at(font_size, strong));
  ImVec2 ts = ImGui::CalcTextSize(text, nullptr, true);
  ImVec2 pad = ImGui::GetStyle().FramePadding;
  ImVec2 size(std::max(min_size.x, ts.x + 2 * pad.x), std::max(min_size.y, ts.y + 2 * pad.y));
  bool clicked = ImGui::Button(text, size);
  probe_item(text);
  ImGui::PopFont();
  return clicked;
}

ImVec2 square(float side) {
  ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(side, side));
  return p + ImVec2(side / 2, side / 2);
}

namespace {
constexpr float zoom_button = 34;  // "+", "−" and the recentre control, each square
constexpr float zoom_margin = 6;
constexpr float widest_item_spacing = 8;  // between the three, at most
}  // namespace

ImVec2 zoom_card_corner(ScreenRect map) { return ImVec2(map.max.x - 62, map.min.y + 16); }

ScreenRect zoom_card_room(ScreenRect map) {
  const ImVec2 corner = zoom_card_corner(map);
  return ScreenRect{corner, corner + ImVec2(zoom_button + 2 * zoom_margin,
                                            3 * zoom_button + 2 * widest_item_spacing + 2 * zoom_margin)};
}

ZoomCardAnswer zoom_card(const char* id, const char* recentre_id, ImVec2 pos, bool follow, const Palette& pal) {
  ZoomCardAnswer out;
  begin_area(id, pos, ImVec2(0, 0));
  begin_box(card_style(pal.panel_fill, zoom_margin, zoom_margin));
  out.zoom_in = push_button("+", ImVec2(zoom_button, zoom_button), 20);
  out.zoom_out = push_button("−", ImVec2(zoom_button, zoom_button), 20);
  ImVec2 p = ImGui::GetCursorScreenPos();
  out.recentre = ImGui::InvisibleButton(recentre_id, ImVec2(zoom_button, zoom_button));
  probe_item(recentre_id);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Recentrer sur ma position");
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImU32 k = to_imu32(follow ? colors::accent_blue : pal.panel_muted);
  dl->AddCircle(p + ImVec2(17, 17), 9, k, 0, 2);
  dl->AddCircleFilled(p + ImVec2(17, 17), 3.5f, k);
  end_box();
  end_area();
  return out;
}

namespace {

// `text` broken at its spaces into lines no wider than `width` at `size`; a word wider stays whole.
FixedList<std::string_view, 4> wrapped_lines(std::string_view text, float size, float width) {
  FixedList<std::string_view, 4> lines;
  constexpr size_t none = std::string_view::npos;
  while (!text.empty()) {
    size_t end = text.size();
    if (text_size(text, size).x > width && lines.size() + 1 < lines.capacity) {
      size_t fit = none;  // the last space that keeps the line within the width
      for (size_t space = text.find(' '); space != none && text_size(text.substr(0, space), size).x <= width;
           space = text.find(' ', space + 1))
        fit = space;
      end = fit != none ? fit : std::min(text.find(' '), text.size());
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// "Arrêter", or once asked the second press's text at 12 points, its lines centred in the same button.
bool trip_stop_button(const StopButton& stop) {
  constexpr float stop_width = 90;
  begin_guarded(stop.waits);
  if (!stop.asked) {
    const bool clicked = big_button("Arrêter", stop_width, colors::alert_red);
    end_guarded();
    return clicked;
  }
  const bool clicked = big_button("##stop-again", stop_width, colors::alert_red);
  end_guarded();
  probe_item(stop_again_text);
  const ScreenRect r{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
  const float size = 12;
  const auto lines = wrapped_lines(stop_again_text, size, r.width() - 2 * ImGui::GetStyle().FramePadding.x);
  const float line_height = text_size(stop_again_text, size).y;
  float y = (r.min.y + r.max.y - line_height * static_cast<float>(lines.size())) * 0.5f;
  for (std::string_view line : lines) {
    const float w = text_size(line, size).x;
    paint_text(ImGui::GetWindowDrawList(), ImVec2((r.min.x + r.max.x - w) * 0.5f, y), size, colors::white, line);
    y += line_height;
  }
  return clicked;
}

}  // namespace

namespace {
constexpr float trip_bar_margin = 12;
constexpr float trip_bar_gap = 8;  // between the bar and the speed card
}  // namespace

float trip_bar_width(ScreenRect map, float widest) {
  return std::min(widest, map.width() - 2 * (speed_card_inset + trip_bar_gap + trip_bar_margin));
}

TripBarAnswer trip_bar(const char* id, ImVec2 pos, float width, std::string_view arrival, float seconds_left,
                       float metres_left, const StopButton& stop, const Palette& pal) {
  TripBarAnswer out;
  begin_area(id, pos, ImVec2(0.5f, 1));
  begin_box(card_style(pal.panel_fill, trip_bar_margin, trip_bar_margin, width));
  const float left = ImGui::GetCursorScreenPos().x;
  ImGui::BeginGroup();
  label(arrival, 24, colors::success_green, true);
  label("arrivée", 11, pal.panel_muted);
  ImGui::EndGroup();
  ImGui::SameLine(0, 10);
  ImGui::BeginGroup();
  label(fmt_dur(seconds_left), 18, pal.panel_text, true);
  label(fmt_dist(metres_left), 12, pal.panel_muted);
  ImGui::EndGroup();
  // The actions sit at the right end of the bar.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  ImGui::SameLine(std::max(ImGui::GetCursorScreenPos().x - left, width - 90 - 110 - spacing) +
                  (left - ImGui::GetWindowPos().x));
  out.stop = trip_stop_button(stop);
  ImGui::SameLine();
  out.report = big_button("Signaler", 110, colors::report_orange);
  end_box();
  end_area();
  return out;
}

bool banner_card(const char* id, ScreenRect map, const BannerLook& look, float distance, const BannerStep& next,
                 const std::optional<BannerStep>& then, std::optional<bool> voice) {
  begin_area(id, ImVec2(map.min.x + 16, map.min.y + 16), ImVec2(0, 0));
  const float width = std::clamp(map.width() - 140, 300.0f, 560.0f);
  begin_box(card_style(look.fill, 12, 12, width));
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  ImVec2 centre = square(64);
  draw_turn_icon(ImGui::GetWindowDrawList(), next.turn, colors::white, centre, 54);
  ImGui::SameLine(0, 6);
  ImGui::BeginGroup();
  label(fmt_dist(distance), 28, colors::white, true);
  label_wrapped(next.text, 16, look.instruction);
  ImGui::EndGroup();
  if (then) {
    space(4);
    ImGui::AlignTextToFramePadding();
    label("Ensuite", 12, look.next);
    ImGui::SameLine();
    ImVec2 c = square(18);
    draw_turn_icon(ImGui::GetWindowDrawList(), then->turn, look.next, c, 16);
    ImGui::SameLine();
    if (look.next_characters)
      label(clip_text(then->text, *look.next_characters, 12, ImGui::GetContentRegionAvail().x), 12, look.next);
    else
      label(then->text, 12, look.next);
  }
  const bool toggled = voice && speaker_toggle(top_left + ImVec2(width - speaker_side, 0), *voice, colors::white);
  end_box();
  end_area();
  return toggled;
}

void speed_card(const char* id, ImVec2 pos, double speed_kmh, std::optional<float> limit_kmh, const Palette& pal) {
  constexpr Rgba speed_limit_red = rgb(210, 30, 40);
  constexpr Rgba over_limit_red = rgb(220, 50, 50);
  begin_area(id, pos, ImVec2(0, 0));
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(84, limit_kmh ? 170.0f : 84.0f));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cx = top_left.x + 42;
  bool over = false;
  if (limit_kmh) {
    const ImVec2 sign(cx, top_left.y + 36);
    dl->AddCircleFilled(sign + ImVec2(0, 2), 33, to_imu32(colors::shade));
    dl->AddCircleFilled(sign, 32, to_imu32(colors::white));
    dl->AddCircle(sign, 28, to_imu32(speed_limit_red), 0, 6);
    const std::string limit_text = std::to_string(static_cast<int>(*limit_kmh));
    const ImVec2 ls = text_size(limit_text, 22, true);
    paint_text(dl, sign - ls * 0.5f, 22, rgb(0, 0, 0), limit_text, true);
    over = speed_kmh > *limit_kmh + 3;
  }
  // Under the sign, or alone in the middle of its square.
  const ImVec2 bubble(cx, top_left.y + (limit_kmh ? 122.0f : 42.0f));
  dl->AddCircleFilled(bubble + ImVec2(0, 2), 39, to_imu32(colors::shade));
  dl->AddCircleFilled(bubble, 38, to_imu32(over ? over_limit_red : pal.panel_fill));
  const Rgba text = over ? colors::white : pal.panel_text;
  const std::string speed_text = std::to_string(static_cast<long>(std::round(speed_kmh)));
  const ImVec2 ss = text_size(speed_text, 28, true);
  paint_text(dl, bubble + ImVec2(0, -6) - ss * 0.5f, 28, text, speed_text, true);
  probe_text(speed_text);
  const ImVec2 ks = text_size("km/h", 11);
  paint_text(dl, bubble + ImVec2(0, 18) - ks * 0.5f, 11, text, "km/h");
  end_area();
}

void toast_card(std::string_view text, Rgba color, const Palette& pal) {
  begin_box(card_style(pal.panel_fill, 12, 9));
  ImVec2 c = square(10);
  ImGui::GetWindowDrawList()->AddCircleFilled(c, 5, to_imu32(color));
  ImGui::SameLine();
  // The card's content is at most 460 wide: the dot, a space, then the text.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 460 - 10 - ImGui::GetStyle().ItemSpacing.x);
  label_wrapped(text, 13.5f, pal.panel_text);
  ImGui::PopTextWrapPos();
  end_box();
}

AlertAnswer alert_card_content(const Palette& pal, ReportKind kind, float distance, std::string_view author,
                               std::string_view age, uint32_t thanks) {
  ImVec2 c = square(44);
  draw_report_icon(ImGui::GetWindowDrawList(), kind, c, 20);
  ImGui::SameLine();
  ImGui::BeginGroup();
  label(cat(label(kind), " à ", fmt_dist(distance)), 17, pal.panel_text, true);
  label(cat("Signalé par ", author, " · ", age, " · ", counted(thanks, "merci", "mercis")), 12, pal.panel_muted);
  ImGui::EndGroup();
  space(4);
  AlertAnswer answer = AlertAnswer::None;
  if (push_button("Merci", ImVec2(96, 30), default_text_size, true)) answer = AlertAnswer::Thank;
  ImGui::SameLine();
  if (push_button("Toujours là", ImVec2(108, 30))) answer = AlertAnswer::Confirm;
  ImGui::SameLine();
  if (push_button("Plus là", ImVec2(96, 30))) answer = AlertAnswer::Remove;
  return answer;
}

AlertAnswer alert_card(const char* id, ScreenRect map, const Palette& pal, ReportKind kind, float distance,
                       std::string_view author, std::string_view age, uint32_t thanks) {
  begin_area(id, ImVec2(map.min.x + 16, map.min.y + 152), ImVec2(0, 0));
  begin_box(card_style(pal.panel_fill, 12, 12, 340));
  const AlertAnswer answer = alert_card_content(pal, kind, distance, author, age, thanks);
  end_box();
  end_area();
  return answer;
}

ReportMenuResult report_menu_content(const Palette& pal, const char* grid_id) {
  ReportMenuResult out;
  label("Que voyez-vous ?", 20, pal.panel_text, true);
  label("Votre signalement aide les conducteurs autour de vous.", default_text_size, pal.panel_muted);
  space(8);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(12, 12));
  ImGui::PushID(grid_id);
  for (size_t i = 0; i < all_report_kinds.size(); ++i) {
    ReportKind k = all_report_kinds[i];
    if (i % 3 != 0) ImGui::SameLine();
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::PushID(static_cast<int>(i));
    bool clicked = ImGui::InvisibleButton("tile", ImVec2(118, 104));
    probe_item(label(k));
    bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(p, p + ImVec2(118, 104), to_imu32(with_opacity(kind_color(k), hovered ? 22 : 10)), 12);
    draw_report_icon(dl, k, p + ImVec2(59, 52 - 14), 26);
    ImVec2 ts = text_size(label(k), 13.5f);
    paint_text(dl, ImVec2(p.x + 59 - ts.x / 2, p.y + 104 - 16 - ts.y / 2), 13.5f, pal.panel_text, label(k));
    if (clicked) out.kind = k;
  }
  ImGui::PopID();
  ImGui::PopStyleVar();
  space(8);
  if (push_button("Annuler", ImVec2(0, 0))) out.close = true;
  return out;
}

std::optional<ReportKind> report_menu(const char* id, const char* grid_id, ImVec2 centre, const Palette& pal,
                                      bool& open) {
  if (!open) return std::nullopt;
  begin_area(id, centre, ImVec2(0.5f, 0.5f));
  begin_box(card_style(pal.panel_fill, 18, 18));
  const ReportMenuResult chosen = report_menu_content(pal, grid_id);
  end_box();
  end_area();
  if (chosen.kind || chosen.close) open = false;
  return chosen.kind;
}

EscapeCloses escape_target(bool popup_open, bool report_menu_open, bool card_open) {
  if (popup_open) return EscapeCloses::Popup;
  if (report_menu_open) return EscapeCloses::ReportMenu;
  if (card_open) return EscapeCloses::Card;
  return EscapeCloses::Nothing;
}

EscapeCloses escape_press(bool& report_menu_open, bool card_open) {
  if (ImGui::GetIO().WantTextInput || !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
    return EscapeCloses::Nothing;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const EscapeCloses target = escape_target(g.OpenPopupStack.Size > 0, report_menu_open, card_open);
  if (target == EscapeCloses::Popup) ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
  if (target == EscapeCloses::ReportMenu) report_menu_open = false;
  return target;
}

ImVec2 report_card_origin(ImVec2 road, ImVec2 size, ScreenRect map) {
  const ImVec2 icon = road + ImVec2(0, -16);  // the pin's round head
  float x = road.x + 18;
  if (x + size.x > map.max.x) x = road.x - 18 - size.x;
  float y = road.y - 60;
  if (y < map.min.y)
    y = icon.y;  // below: its top level with the pin's head
  else if (y + size.y > map.max.y)
    y = icon.y - size.y;  // above: its bottom level with the pin's head
  x = std::max(map.min.x, std::min(x, map.max.x - size.x));
  y = std::max(map.min.y, std::min(y, map.max.y - size.y));
  return ImVec2(x, y);
}

void report_card(ImDrawList* dl, ImVec2 road, std::string_view text, const Palette& pal, ScreenRect map) {
  draw_report_card(dl, report_card_origin(road, report_card_size(text), map), text, pal.panel_fill, pal.panel_text,
                   with_opacity(pal.panel_muted, 50));
}
