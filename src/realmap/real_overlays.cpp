// SPDX-License-Identifier: GPL-3.0-or-later
// The real map's cards over the map, one function per card in the order they are shown.
#include <algorithm>

#include "kit/cards.h"
#include "kit/compass.h"
#include "kit/frame_box.h"
#include "kit/imgui_color.h"
#include "kit/paint.h"
#include "kit/pin_card.h"
#include "kit/press_guard.h"
#include "kit/ui_probe.h"
#include "kit/widgets.h"
#include "realmap/real_controls.h"
#include "realmap/real_map.h"

namespace {

// Green, and the "Ensuite" text cut after its first 60 characters.
constexpr BannerLook green_banner{rgb(15, 107, 67), rgb(220, 245, 230), rgb(170, 220, 190), size_t{60}};

// The layer switch: a preview of the layer a click shows.
void layers_tile(RealMap& rm) {
  begin_area("real-layers", ImVec2(rm.map_rect.min.x + layers_tile_inset, rm.map_rect.max.y - layers_tile_inset),
             ImVec2(0, 1));
  ImVec2 p = ImGui::GetCursorScreenPos();
  bool clicked = ImGui::InvisibleButton("layers", ImVec2(layers_tile_side, layers_tile_side));
  probe_item("real-layers");
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 q = p + ImVec2(layers_tile_side, layers_tile_side), c = p + ImVec2(layers_tile_side, layers_tile_side) * 0.5f;
  dl->PushClipRectFullScreen();
  dl->AddRectFilled(p + ImVec2(0, 2), q + ImVec2(0, 2), to_imu32(colors::shade), 10);
  dl->PopClipRect();
  if (rm.satellite) {
    dl->AddRectFilled(p, q, to_imu32(rgb(232, 228, 216)), 10);
    dl->AddLine(ImVec2(p.x, c.y), ImVec2(q.x, c.y), to_imu32(colors::white), 5);
    dl->AddLine(ImVec2(c.x, p.y), ImVec2(c.x, q.y), to_imu32(rgb(255, 214, 120)), 4);
  } else {
    dl->AddRectFilled(p, q, to_imu32(rgb(52, 88, 60)), 10);
    dl->AddCircleFilled(c + ImVec2(-14, -10), 14, to_imu32(rgb(78, 120, 70)));
    dl->AddCircleFilled(c + ImVec2(16, 6), 18, to_imu32(rgb(64, 104, 84)));
  }
  dl->AddRect(p, q, to_imu32(colors::white), 10, 0, 2);
  dl->AddRectFilled(ImVec2(p.x, q.y - 22), q, IM_COL32(0, 0, 0, 120), 10, ImDrawFlags_RoundCornersBottom);
  const char* caption = rm.satellite ? "Plan" : "Satellite";
  ImVec2 ts = text_size(caption, 12.5f);
  paint_text(dl, ImVec2(c.x - ts.x / 2, q.y - 11 - ts.y / 2), 12.5f, colors::white, caption);
  probe_text(caption);
  end_area();
  if (clicked) rm.toggle_satellite();
}

// The first two steps ahead of the car.
void show_banner(const RealMap& rm) {
  const std::vector<std::pair<Step, double>> s = rm.steps_ahead(2);
  if (s.empty()) return;
  std::optional<BannerStep> then;
  if (s.size() > 1) then = BannerStep{s[1].first.turn, s[1].first.text};
  // The speaker shows where a voice can be heard.
  const std::optional<bool> voice = rm.voice ? std::optional<bool>(rm.session.voice().on) : std::nullopt;
  if (banner_card("real-banner", rm.map_rect, green_banner, static_cast<float>(s[0].second),
                  BannerStep{s[0].first.turn, s[0].first.text}, then, voice))
    rm.session.toggle_voice();
}

void show_alert(RealMap& rm, const Palette& pal) {
  if (std::optional<AlertTarget> target = rm.alert_target()) alert_area("real-alert", rm.map_rect, pal, rm, *target);
}

// The bubble alone: the real map knows no speed limits.
void show_speed(const RealMap& rm, const Palette& pal) {
  speed_card("real-speed", ImVec2(rm.map_rect.max.x - 100, rm.map_rect.max.y - 120), rm.nav->speed, std::nullopt,
             pal);
}

void show_trip_bar(RealMap& rm, const Palette& pal) {
  const ScreenRect& m = rm.map_rect;
  const double now = interface_time();
  const auto left = rm.nav_remaining();
  const TripBarAnswer t = trip_bar("real-trip", ImVec2((m.min.x + m.max.x) * 0.5f, m.max.y - 16),
                                   std::min(m.width() - 260, 540.0f), rm.nav_arrival_time(),
                                   static_cast<float>(left.time), static_cast<float>(left.distance),
                                   StopButton{rm.stop_request.asked(now), guard_holds(rm.press_guard)}, pal);
  if (t.stop) rm.press_stop(now);
  if (t.report) rm.toggle_report_menu();
}

// The user's report lands where the car is, or at the user's position.
void show_report_menu(RealMap& rm, const Palette& pal) {
  const ImVec2 c = (rm.map_rect.min + rm.map_rect.max) * 0.5f;
  if (std::optional<ReportKind> kind = report_menu("real-reportmenu", "real-kinds", c, pal, rm.report_menu_open))
    rm.add_my_report(*kind, rm.car_position());
}

}  // namespace

void RealMap::overlays(const Palette& pal) {
  zoom_control("real-zoom", "real-recentre", *this, pal);
  compass_control("real-compass", *this, pal);
  layers_tile(*this);
  const float centre_x = (map_rect.min.x + map_rect.max.x) * 0.5f;
  toast_stack("real-toasts", ImVec2(centre_x, nav ? map_rect.max.y - 112 : map_rect.max.y - 24), session.toasts(), pal);
  if (nav) {
    show_banner(*this);
    show_alert(*this, pal);
  }
  // Asked again after the alert's answer.
  if (nav) {
    show_speed(*this, pal);
    show_trip_bar(*this, pal);
  }
  pin_card_area("real-pincard", Board::RealMap, pal, *this);
  show_report_menu(*this, pal);
}
