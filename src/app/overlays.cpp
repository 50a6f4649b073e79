#include "app/overlays.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/fonts.h"
#include "app/format.h"
#include "app/frame_box.h"
#include "app/icons.h"
#include "app/paint.h"
#include "app/ravelune_app.h"
#include "app/ui_probe.h"
#include "app/widgets.h"
#include "common/imgui_color.h"

namespace {

constexpr Rgba speed_limit_red = rgb(210, 30, 40);
constexpr Rgba over_limit_red = rgb(220, 50, 50);
constexpr Rgba banner_navy = rgb(24, 40, 64);
constexpr Rgba banner_text = rgb(210, 225, 245);
constexpr Rgba banner_next = rgb(150, 170, 200);
constexpr Rgba shade = {0, 0, 0, 50};

bool push_button(const char* text, ImVec2 min_size, float font_size = default_text_size, bool strong = false) {
  ImGui::PushFont(font_at(font_size, strong));
  ImVec2 ts = ImGui::CalcTextSize(text, nullptr, true);
  ImVec2 pad = ImGui::GetStyle().FramePadding;
  ImVec2 size(std::max(min_size.x, ts.x + 2 * pad.x), std::max(min_size.y, ts.y + 2 * pad.y));
  bool clicked = ImGui::Button(text, size);
  probe_item(text);
  ImGui::PopFont();
  return clicked;
}

// A square of the given side reserved in the layout; returns its centre.
ImVec2 square(float side) {
  ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(side, side));
  return p + ImVec2(side / 2, side / 2);
}

void banner_card(const std::vector<Maneuver>& m, float w, ImVec2 m0) {
  begin_area("banner", ImVec2(m0.x + 16, m0.y + 16), ImVec2(0, 0));
  BoxStyle style = card_style(banner_navy, 12, 12, std::clamp(w - 140, 300.0f, 560.0f));
  begin_box(style);
  ImVec2 centre = square(64);
  draw_turn_icon(ImGui::GetWindowDrawList(), m[0].turn, colors::white, centre, 54);
  ImGui::SameLine(0, 6);
  ImGui::BeginGroup();
  label(fmt_dist(m[0].distance), 28, colors::white, true);
  std::string instruction =
      m[0].turn == Turn::Arrive ? "Arrivée : " + m[0].street : phrase(m[0].turn, m[0].street);
  label_wrapped(instruction, 16, banner_text);
  ImGui::EndGroup();
  if (m.size() > 1) {
    space(4);
    ImGui::AlignTextToFramePadding();
    label("Ensuite", 12, banner_next);
    ImGui::SameLine();
    ImVec2 c = square(18);
    draw_turn_icon(ImGui::GetWindowDrawList(), m[1].turn, banner_next, c, 16);
    ImGui::SameLine();
    label(m[1].turn == Turn::Arrive ? std::string("Arrivée") : m[1].street, 12, banner_next);
  }
  end_box();
  end_area();
}

void speed_card(const RaveluneApp& app, const Palette& pal, ImVec2 m1) {
  begin_area("speed", ImVec2(m1.x - 100, m1.y - 200), ImVec2(0, 0));
  ImVec2 top_left = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(84, 170));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cx = top_left.x + 42, top = top_left.y;
  const float limit = base_speed_kmh(app.city.edges[app.cur_edge].road_class);

  dl->AddCircleFilled(ImVec2(cx, top + 38), 33, to_imu32(shade));
  dl->AddCircleFilled(ImVec2(cx, top + 36), 32, to_imu32(colors::white));
  dl->AddCircle(ImVec2(cx, top + 36), 28, to_imu32(speed_limit_red), 0, 6);
  std::string limit_text = std::to_string(static_cast<int>(limit));
  ImVec2 ls = text_size(limit_text, 22, true);
  paint_text(dl, ImVec2(cx, top + 36) - ls * 0.5f, 22, rgb(0, 0, 0), limit_text, true);

  const bool over = app.speed > limit + 3;
  dl->AddCircleFilled(ImVec2(cx, top + 124), 39, to_imu32(shade));
  dl->AddCircleFilled(ImVec2(cx, top + 122), 38, to_imu32(over ? over_limit_red : pal.panel_fill));
  const Rgba text = over ? colors::white : pal.panel_text;
  std::string speed_text = std::to_string(static_cast<long>(std::round(app.speed)));
  ImVec2 ss = text_size(speed_text, 28, true);
  paint_text(dl, ImVec2(cx, top + 116) - ss * 0.5f, 28, text, speed_text, true);
  probe_text(speed_text);
  ImVec2 ks = text_size("km/h", 11);
  paint_text(dl, ImVec2(cx, top + 140) - ks * 0.5f, 11, text, "km/h");
  end_area();
}

}  // namespace

ZoomCardAnswer zoom_card(const char* id, const char* recentre_id, ImVec2 pos, bool follow, const Palette& pal) {
  ZoomCardAnswer out;
  begin_area(id, pos, ImVec2(0, 0));
  begin_box(card_style(pal.panel_fill, 6, 6));
  out.zoom_in = push_button("+", ImVec2(34, 34), 20);
  out.zoom_out = push_button("−", ImVec2(34, 34), 20);
  ImVec2 p = ImGui::GetCursorScreenPos();
  out.recentre = ImGui::InvisibleButton(recentre_id, ImVec2(34, 34));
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

TripBarAnswer trip_bar(const char* id, ImVec2 pos, float width, const std::string& arrival, float seconds_left,
                       float metres_left, const Palette& pal) {
  TripBarAnswer out;
  begin_area(id, pos, ImVec2(0.5f, 1));
  begin_box(card_style(pal.panel_fill, 12, 12, width));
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
  out.stop = big_button("Arrêter", 90, colors::alert_red);
  ImGui::SameLine();
  out.report = big_button("Signaler", 110, colors::report_orange);
  end_box();
  end_area();
  return out;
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

std::optional<AlertTarget> alert_report(const RaveluneApp& app) {
  if (!app.driving) return std::nullopt;
  std::optional<AlertTarget> best;
  auto consider = [&](size_t i, float d) {
    if (app.handled.count(app.reports[i].id)) return;
    if (!(d > 0 && d < 650)) return;
    if (!best || d < best->distance) best = AlertTarget{i, d};
  };
  const Edge& cur = app.city.edges[app.cur_edge];
  const float L = cur.length;
  for (size_t i = 0; i < app.reports.size(); ++i) {
    const Report& r = app.reports[i];
    if (r.edge != app.cur_edge) continue;
    consider(i, app.from_node == cur.a ? r.t * L - app.progress : (L - app.progress) - r.t * L);
  }
  float acc = L - app.progress;
  size_t entry = app.to_node;
  for (size_t e : app.upcoming) {
    if (acc > 650) break;
    const Edge& edge = app.city.edges[e];
    for (size_t i = 0; i < app.reports.size(); ++i) {
      const Report& r = app.reports[i];
      if (r.edge != e) continue;
      float u = entry == edge.a ? r.t : 1 - r.t;
      consider(i, acc + u * edge.length);
    }
    acc += edge.length;
    entry = edge.a == entry ? edge.b : edge.a;
  }
  return best;
}

AlertAnswer alert_card_content(const Palette& pal, ReportKind kind, float distance, const std::string& author,
                               const std::string& age, uint32_t thanks) {
  ImVec2 c = square(44);
  draw_report_icon(ImGui::GetWindowDrawList(), kind, c, 20);
  ImGui::SameLine();
  ImGui::BeginGroup();
  label(std::string(label(kind)) + " à " + fmt_dist(distance), 17, pal.panel_text, true);
  label("Signalé par " + author + " · " + age + " · " + std::to_string(thanks) + " merci", 12, pal.panel_muted);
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

void RaveluneApp::overlays(const Palette& pal) {
  const ImVec2 m0 = map_rect.min, m1 = map_rect.max;
  const ImVec2 c = (m0 + m1) * 0.5f;
  const float w = map_rect.width();

  ZoomCardAnswer z = zoom_card("zoom", "recentre", ImVec2(m1.x - 62, m0.y + 16), follow, pal);
  if (z.zoom_in) zoom = std::clamp(zoom * 1.3f, 0.15f, 3.0f);
  if (z.zoom_out) zoom = std::clamp(zoom * 0.7692308f, 0.15f, 3.0f);
  if (z.recentre) {
    follow = true;
    view_center = car_pos();
    if (zoom < 0.6f) zoom = 0.9f;
  }

  toast_stack("toasts", ImVec2(c.x, driving ? m1.y - 112 : m1.y - 24), toasts, pal);

  // Decided once, from the trip as the side panel and the map left it this frame.
  const bool trip_cards = driving;
  if (trip_cards) {
    std::vector<Maneuver> m = maneuvers(2);
    if (!m.empty()) banner_card(m, w, m0);

    if (std::optional<AlertTarget> target = alert_report(*this)) {
      const Report& r = reports[target->index];
      const uint32_t id = r.id;
      begin_area("alert", ImVec2(m0.x + 16, m0.y + 152), ImVec2(0, 0));
      begin_box(card_style(pal.panel_fill, 12, 12, 340));
      AlertAnswer a = alert_card_content(pal, r.kind, target->distance, r.author, report_age(clock, r.created), r.thanks);
      end_box();
      end_area();
      if (a == AlertAnswer::Thank) thank_report(id);
      if (a == AlertAnswer::Confirm) confirm_report(id);
      if (a == AlertAnswer::Remove) remove_report(id);
    }
    speed_card(*this, pal, m1);
    Remaining r = remaining();
    TripBarAnswer t = trip_bar("tripbar", ImVec2(c.x, m1.y - 16), std::min(w - 160, 540.0f), clock_time(clock, r.time),
                               r.time, r.distance, pal);
    if (t.stop) stop_drive();
    if (t.report) report_menu_open = !report_menu_open;
  } else {
    begin_area("reportbtn", ImVec2(m1.x - 20, m1.y - 20), ImVec2(1, 1));
    if (big_button("Signaler", 120, colors::report_orange)) report_menu_open = !report_menu_open;
    end_area();
  }

  if (report_menu_open) {
    begin_area("reportmenu", c, ImVec2(0.5f, 0.5f));
    begin_box(card_style(pal.panel_fill, 18, 18));
    ReportMenuResult chosen = report_menu_content(pal);
    end_box();
    end_area();
    if (chosen.kind) {
      // The user's report lands where the car is.
      size_t edge;
      float t;
      if (driving) {
        const Edge& e = city.edges[cur_edge];
        edge = cur_edge;
        t = std::clamp(progress / e.length, 0.0f, 1.0f);
        if (from_node == e.b) t = 1 - t;
      } else {
        EdgeHit hit = nearest_edge(city, car_pos());
        edge = hit.edge;
        t = hit.t;
      }
      if (!city.edges.empty()) add_my_report(*chosen.kind, edge, t);
      report_menu_open = false;
    } else if (chosen.close) {
      report_menu_open = false;
    }
  }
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

void report_card(ImDrawList* dl, ImVec2 road, const std::string& text, const Palette& pal, ScreenRect map) {
  draw_report_card(dl, report_card_origin(road, report_card_size(text), map), text, pal.panel_fill, pal.panel_text,
                   with_opacity(pal.panel_muted, 50));
}

void RaveluneApp::map_keys() {
  ImGuiIO& io = ImGui::GetIO();
  if (io.WantTextInput) return;
  for (ImWchar ch : io.InputQueueCharacters) {
    if (ch == '+' || ch == '=') zoom = std::clamp(zoom * 1.3f, 0.15f, 3.0f);
    if (ch == '-' || ch == 0x2212) zoom = std::clamp(zoom * 0.7692308f, 0.15f, 3.0f);
  }
  if (escape_press(report_menu_open, arrival.has_value() && !driving) == EscapeCloses::Card) arrival.reset();
}
