#include <algorithm>
#include <cmath>

#include "app/kit/fonts.h"
#include "app/kit/format.h"
#include "app/kit/frame_box.h"
#include "app/kit/icons.h"
#include "app/kit/cards.h"
#include "app/kit/paint.h"
#include "app/kit/ui_probe.h"
#include "app/kit/widgets.h"
#include "app/kit/imgui_color.h"
#include "realmap/real_map.h"
#include "realmap/services/route_geometry.h"

namespace {

constexpr Rgba banner_green = rgb(15, 107, 67);
constexpr Rgba banner_text = rgb(220, 245, 230);
constexpr Rgba banner_next = rgb(170, 220, 190);
constexpr Rgba shade = {0, 0, 0, 50};

void layers_tile(RealMap& rm, ImVec2 m0, ImVec2 m1) {
  begin_area("real-layers", ImVec2(m0.x + 16, m1.y - 16), ImVec2(0, 1));
  ImVec2 p = ImGui::GetCursorScreenPos();
  bool clicked = ImGui::InvisibleButton("layers", ImVec2(78, 78));
  probe_item("real-layers");
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 q = p + ImVec2(78, 78), c = p + ImVec2(39, 39);
  dl->PushClipRectFullScreen();
  dl->AddRectFilled(p + ImVec2(0, 2), q + ImVec2(0, 2), to_imu32(shade), 10);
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
  if (clicked) rm.satellite = !rm.satellite;
}

}  // namespace

void RealMap::overlays(const Palette& pal) {
  const ImVec2 m0 = map_rect.min, m1 = map_rect.max;
  const ImVec2 c = (m0 + m1) * 0.5f;
  const float w = map_rect.width();

  // Zoom and recentre.
  ZoomCardAnswer z = zoom_card("real-zoom", "real-recentre", ImVec2(m1.x - 62, m0.y + 16), follow, pal);
  if (z.zoom_in) zoom = std::clamp(zoom + 1, 3.0, 19.0);
  if (z.zoom_out) zoom = std::clamp(zoom - 1, 3.0, 19.0);
  if (z.recentre) {
    follow = true;
    if (zoom < 15) zoom = 16;
  }

  layers_tile(*this, m0, m1);

  toast_stack("real-toasts", ImVec2(c.x, nav ? m1.y - 112 : m1.y - 24), toasts, pal);

  if (nav) {
    // The next steps.
    std::vector<std::pair<Step, double>> s = steps_ahead(2);
    if (!s.empty()) {
      begin_area("real-banner", ImVec2(m0.x + 16, m0.y + 16), ImVec2(0, 0));
      begin_box(card_style(banner_green, 12, 12, std::clamp(w - 140, 300.0f, 560.0f)));
      ImVec2 p = ImGui::GetCursorScreenPos();
      ImGui::Dummy(ImVec2(64, 64));
      draw_turn_icon(ImGui::GetWindowDrawList(), s[0].first.turn, colors::white, p + ImVec2(32, 32), 54);
      ImGui::SameLine(0, 6);
      ImGui::BeginGroup();
      label(fmt_dist(static_cast<float>(s[0].second)), 28, colors::white, true);
      label_wrapped(s[0].first.text, 16, banner_text);
      ImGui::EndGroup();
      if (s.size() > 1) {
        space(4);
        ImGui::AlignTextToFramePadding();
        label("Ensuite", 12, banner_next);
        ImGui::SameLine();
        ImVec2 q = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(18, 18));
        draw_turn_icon(ImGui::GetWindowDrawList(), s[1].first.turn, banner_next, q + ImVec2(9, 9), 16);
        ImGui::SameLine();
        label(clip_text(s[1].first.text, 60, 12, ImGui::GetContentRegionAvail().x), 12, banner_next);
      }
      end_box();
      end_area();
    }

    // The report ahead.
    if (std::optional<AlertTarget> target = alert_target()) {
      const GeoReport& r = reports[target->index];
      const uint32_t id = r.id;
      begin_area("real-alert", ImVec2(m0.x + 16, m0.y + 152), ImVec2(0, 0));
      begin_box(card_style(pal.panel_fill, 12, 12, 340));
      AlertAnswer a = alert_card_content(pal, r.kind, static_cast<float>(target->distance), r.author,
                                         report_age(clock, r.created), r.thanks);
      end_box();
      end_area();
      if (a == AlertAnswer::Thank) thank_report(id);
      if (a == AlertAnswer::Confirm) confirm_report(id);
      if (a == AlertAnswer::Remove) remove_report(id);
    }
  }

  if (nav) {
    // The speed bubble.
    begin_area("real-speed", ImVec2(m1.x - 100, m1.y - 120), ImVec2(0, 0));
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(84, 84));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 centre = p + ImVec2(42, 42);
    dl->AddCircleFilled(centre + ImVec2(0, 2), 39, to_imu32(shade));
    dl->AddCircleFilled(centre, 38, to_imu32(pal.panel_fill));
    std::string speed_text = std::to_string(static_cast<long>(std::round(nav->speed)));
    ImVec2 ss = text_size(speed_text, 28, true);
    paint_text(dl, centre + ImVec2(0, -6) - ss * 0.5f, 28, pal.panel_text, speed_text, true);
    probe_text(speed_text);
    ImVec2 ks = text_size("km/h", 11);
    paint_text(dl, centre + ImVec2(0, 18) - ks * 0.5f, 11, pal.panel_text, "km/h");
    end_area();

    // The trip bar.
    Remaining left = nav_remaining();
    TripBarAnswer t = trip_bar("real-trip", ImVec2(c.x, m1.y - 16), std::min(w - 260, 540.0f), nav_arrival_time(),
                               static_cast<float>(left.time), static_cast<float>(left.distance), pal);
    if (t.stop) stop_nav();
    if (t.report) report_menu_open = !report_menu_open;
  }

  if (report_menu_open) {
    begin_area("real-reportmenu", c, ImVec2(0.5f, 0.5f));
    begin_box(card_style(pal.panel_fill, 18, 18));
    ReportMenuResult chosen = report_menu_content(pal, "real-kinds");
    end_box();
    end_area();
    if (chosen.kind) {
      add_my_report(*chosen.kind, car_position());
      report_menu_open = false;
    } else if (chosen.close) {
      report_menu_open = false;
    }
  }
}
