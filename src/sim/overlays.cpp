// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated city's cards over the map, one function per card in the order they are shown.
#include "sim/overlays.h"

#include <algorithm>

#include "kit/cards.h"
#include "kit/compass.h"
#include "kit/frame_box.h"
#include "kit/icons.h"
#include "kit/map_input.h"
#include "kit/paint.h"
#include "kit/scale_bar.h"
#include "kit/pin_card.h"
#include "kit/press_guard.h"
#include "sim/sim_city.h"

namespace {

constexpr BannerLook navy_banner{rgb(24, 40, 64), rgb(210, 225, 245), rgb(150, 170, 200), std::nullopt};

void show_banner(const SimCity& app) {
  const Maneuvers m = app.maneuvers(2);
  if (m.empty()) return;
  std::optional<BannerStep> then;
  if (m.size() > 1) then = BannerStep{m[1].turn, m[1].turn == Turn::Arrive ? std::string_view("Arrivée") : m[1].street};
  const Text first = instruction(m[0]);
  // The speaker shows where a voice can be heard.
  const std::optional<bool> voice = app.voice ? std::optional<bool>(app.session.voice().on) : std::nullopt;
  if (banner_card("banner", app.map_rect, navy_banner, m[0].distance, BannerStep{m[0].turn, first}, then, voice))
    app.session.toggle_voice();
}

void show_alert(SimCity& app, const Palette& pal) {
  if (std::optional<AlertTarget> target = alert_report(app)) alert_area("alert", app.map_rect, pal, app, *target);
}

void show_speed(const SimCity& app, const Palette& pal) {
  const float limit = base_speed_kmh(app.city.edges[app.cur_edge].road_class);
  speed_card("speed", ImVec2(app.map_rect.max.x - speed_card_inset, app.map_rect.max.y - 200), app.speed, limit, pal);
}

void show_trip_bar(SimCity& app, const Palette& pal) {
  const ScreenRect& m = app.map_rect;
  const double now = interface_time();
  const auto r = app.remaining();
  const float width = trip_bar_width(m, std::min(m.width() - 160, 540.0f));
  const TripBarAnswer t = trip_bar("tripbar", ImVec2((m.min.x + m.max.x) * 0.5f, m.max.y - 16),
                                   width, clock_time(app.clock, r.time), r.time,
                                   r.distance, StopButton{app.stop_request.asked(now), guard_holds(app.press_guard)},
                                   pal);
  if (t.stop) app.press_stop(now);
  if (t.report) app.report_menu_open = !app.report_menu_open;
}

// "Signaler" at the map's bottom right, while no trip runs.
constexpr float report_button_inset = 20;
constexpr float report_button_width = 120;
constexpr float report_button_height = 40;  // big_button's

void show_report_button(SimCity& app) {
  const ImVec2 corner = app.map_rect.max - ImVec2(report_button_inset, report_button_inset);
  begin_area("reportbtn", corner, ImVec2(1, 1));
  if (big_button("Signaler", report_button_width, colors::report_orange)) app.report_menu_open = !app.report_menu_open;
  end_area();
}

void show_report_menu(SimCity& app, const Palette& pal) {
  const ImVec2 c = (app.map_rect.min + app.map_rect.max) * 0.5f;
  if (std::optional<ReportKind> kind = report_menu("reportmenu", "kinds", c, pal, app.report_menu_open))
    app.report_at_car(*kind);
}

}  // namespace

std::array<ScreenRect, 3> map_controls(const ScreenRect& map, bool compass) {
  const ImVec2 corner = map.max - ImVec2(report_button_inset, report_button_inset);
  const ScreenRect report_button{corner - ImVec2(report_button_width, report_button_height), corner};
  return {control_column(map, compass), scale_bar_room(map), report_button};
}

Text instruction(const Maneuver& m) {
  return m.turn == Turn::Arrive ? cat("Arrivée : ", m.street) : phrase_text(m.turn, m.street);
}

std::optional<AlertTarget> alert_report(const SimCity& app) {
  if (!app.driving) return std::nullopt;
  std::optional<AlertTarget> best;
  auto consider = [&](size_t i, float d) {
    if (app.session.handled(Board::City, app.reports[i].id)) return;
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
  zoom_control("zoom", "recentre", *this, pal);
  compass_control("compass", *this, pal);
  const float centre_x = (map_rect.min.x + map_rect.max.x) * 0.5f;
  toast_stack("toasts", ImVec2(centre_x, driving ? map_rect.max.y - 112 : map_rect.max.y - 24), session.toasts(), pal);
  // Decided once, from the trip as the side panel and the map left it this frame.
  if (driving) {
    show_banner(*this);
    show_alert(*this, pal);
    show_speed(*this, pal);
    show_trip_bar(*this, pal);
  } else {
    show_report_button(*this);
  }
  pin_card_area("pincard", Board::City, pal, *this);
  show_report_menu(*this, pal);
}

void SimCity::map_keys() {
  if (!zoom_keys(*this)) return;
  // The pin's card lies over the arrival card's panel: it closes first.
  if (escape_press(report_menu_open, pin_card.is_open() || (arrival.has_value() && !driving)) != EscapeCloses::Card)
    return;
  if (pin_card.is_open())
    pin_card.close();
  else
    close_arrival();
}
