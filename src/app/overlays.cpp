#include "app/overlays.h"

#include "app/kit/cards.h"

#include <algorithm>
#include <cmath>

#include "app/kit/fonts.h"
#include "app/kit/format.h"
#include "app/kit/frame_box.h"
#include "app/kit/icons.h"
#include "app/kit/paint.h"
#include "app/sim_city.h"
#include "app/kit/ui_probe.h"
#include "app/kit/widgets.h"
#include "app/kit/imgui_color.h"

namespace {

constexpr Rgba speed_limit_red = rgb(210, 30, 40);
constexpr Rgba over_limit_red = rgb(220, 50, 50);
constexpr Rgba banner_navy = rgb(24, 40, 64);
constexpr Rgba banner_text = rgb(210, 225, 245);
constexpr Rgba banner_next = rgb(150, 170, 200);
constexpr Rgba shade = {0, 0, 0, 50};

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

void speed_card(const SimCity& app, const Palette& pal, ImVec2 m1) {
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

std::optional<AlertTarget> alert_report(const SimCity& app) {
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

void SimCity::overlays(const Palette& pal) {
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

void SimCity::map_keys() {
  ImGuiIO& io = ImGui::GetIO();
  if (io.WantTextInput) return;
  for (ImWchar ch : io.InputQueueCharacters) {
    if (ch == '+' || ch == '=') zoom = std::clamp(zoom * 1.3f, 0.15f, 3.0f);
    if (ch == '-' || ch == 0x2212) zoom = std::clamp(zoom * 0.7692308f, 0.15f, 3.0f);
  }
  if (escape_press(report_menu_open, arrival.has_value() && !driving) == EscapeCloses::Card) arrival.reset();
}
