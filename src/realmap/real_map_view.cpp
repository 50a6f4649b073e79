#include <algorithm>
#include <cmath>

#include "app/kit/fonts.h"
#include "app/kit/format.h"
#include "app/kit/icons.h"
#include "app/kit/cards.h"
#include "app/kit/paint.h"
#include "app/kit/ui_probe.h"
#include "app/kit/widgets.h"
#include "app/kit/imgui_color.h"
#include "realmap/services/place_search.h"
#include "realmap/real_map.h"
#include "realmap/services/route_geometry.h"

namespace {

constexpr Rgba route_outer = rgb(20, 70, 170);
constexpr Rgba route_inner = rgb(38, 120, 245);
constexpr Rgba other_outer = rgb(110, 130, 160);
constexpr Rgba other_inner = rgb(170, 190, 220);
constexpr Rgba driven = rgb(150, 160, 175);
constexpr Rgba pin_body = rgb(219, 68, 55);
constexpr Rgba pin_dot = rgb(120, 20, 20);
constexpr Rgba shade = {0, 0, 0, 50};
constexpr Rgba marker_halo = {6, 20, 41, 46};
constexpr Rgba attribution_text = rgb(60, 60, 60);
constexpr Rgba attribution_fill = {200, 200, 200, 200};

struct Projection {
  double cx, cy;  // centre of the map rectangle
  WorldPoint centre;
  double k;  // screen points per world unit
  ImVec2 screen(WorldPoint w) const {
    return ImVec2(static_cast<float>(cx + (w.x - centre.x) * k), static_cast<float>(cy + (w.y - centre.y) * k));
  }
  WorldPoint world(ImVec2 s) const { return WorldPoint{centre.x + (s.x - cx) / k, centre.y + (s.y - cy) / k}; }
};

void polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, Rgba color, float width) {
  if (pts.size() >= 2) dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), to_imu32(color), 0, width);
}

std::vector<ImVec2> projected(const Projection& pr, const std::vector<WorldPoint>& pts) {
  std::vector<ImVec2> out;
  out.reserve(pts.size());
  for (WorldPoint w : pts) out.push_back(pr.screen(w));
  return out;
}

// A map pin whose tip is at `tip`: a numbered head, or a plain one with a dark dot.
void pin(ImDrawList* dl, std::string_view text, ImVec2 tip) {
  const ImVec2 h = tip + ImVec2(0, -22);
  dl->AddCircleFilled(ImVec2(h.x, h.y + 2), 12, to_imu32(shade));
  dl->AddTriangleFilled(ImVec2(h.x - 8.5f, h.y + 7), ImVec2(h.x + 8.5f, h.y + 7), tip, to_imu32(pin_body));
  dl->AddCircleFilled(h, 11, to_imu32(pin_body));
  if (!text.empty())
    paint_text(dl, h - text_size(text, 12) * 0.5f, 12, colors::white, text);
  else
    dl->AddCircleFilled(h, 4, to_imu32(pin_dot));
}

PlaceHit picked_point(WorldPoint w) { return PlaceHit{"Lieu sélectionné", coordinates_text(w), "", w}; }

}  // namespace

void RealMap::map(const Palette& pal, Host& host) {
  ImGuiIO& io = ImGui::GetIO();

  // Layout and input.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImVec2 avail = ImGui::GetContentRegionAvail();
  avail = ImVec2(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f));
  const bool released =
      ImGui::InvisibleButton("real-map", avail, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  const bool secondary_click = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  ImGui::OpenPopupOnItemClick("real-map-menu", ImGuiPopupFlags_MouseButtonRight);
  map_rect = ScreenRect{origin, origin + avail};
  const ImVec2 m0 = map_rect.min, m1 = map_rect.max;
  const double cx = (m0.x + m1.x) / 2.0, cy = (m0.y + m1.y) / 2.0;
  const bool pointer_known = ImGui::IsMousePosValid();
  const ImVec2 pointer = io.MousePos;
  const float threshold = io.MouseDragThreshold;
  const bool primary_click = released && io.MouseReleased[ImGuiMouseButton_Left] &&
                             io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < threshold * threshold;

  if (active && ImGui::IsMouseDown(ImGuiMouseButton_Left) && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0)) {
    const double k = std::exp2(zoom);
    view_center = WorldPoint{view_center.x - io.MouseDelta.x / k, view_center.y - io.MouseDelta.y / k};
    follow = false;
  }
  if (hovered) {
    const double v = io.MouseWheel * 50.0;  // one notch counts as 50 points of scroll
    const double f = std::exp(0.003 * v);
    if (std::fabs(f - 1.0) > 0.0001) {
      const double ax = (pointer_known && !follow) ? pointer.x : cx;
      const double ay = (pointer_known && !follow) ? pointer.y : cy;
      const double k1 = std::exp2(zoom);
      zoom = std::clamp(zoom + std::log2(f), 3.0, 19.0);
      const double k2 = std::exp2(zoom);
      view_center = WorldPoint{view_center.x + (ax - cx) / k1 - (ax - cx) / k2,
                               view_center.y + (ay - cy) / k1 - (ay - cy) / k2};
    }
  }
  const Projection pr{cx, cy, view_center, std::exp2(zoom)};
  if (secondary_click && pointer_known) menu_point = pr.world(pointer);

  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(m0, m1, true);
  tiles.draw_tiles(dl, map_rect, view_center, zoom, satellite, host);

  // Itineraries.
  if (nav) {
    std::vector<ImVec2> pts = projected(pr, nav->route.points);
    polyline(dl, pts, route_outer, 10);
    polyline(dl, pts, route_inner, 7);
    size_t m = 0;
    for (double c : nav->route.cumulative) m += c < nav->progress;
    m = std::max<size_t>(m, 1);
    std::vector<ImVec2> done(pts.begin(), pts.begin() + static_cast<long>(std::min(m, pts.size())));
    done.push_back(pr.screen(point_at(nav->route, nav->progress).pos));
    polyline(dl, done, driven, 7);
  } else {
    for (size_t i = routes.size(); i-- > 0;) {
      if (i == selected) continue;
      std::vector<ImVec2> pts = projected(pr, routes[i].points);
      polyline(dl, pts, other_outer, 10);
      polyline(dl, pts, other_inner, 7);
    }
    if (selected < routes.size()) {
      std::vector<ImVec2> pts = projected(pr, routes[selected].points);
      polyline(dl, pts, route_outer, 10);
      polyline(dl, pts, route_inner, 7);
    }
    for (size_t i = 0; i < routes.size(); ++i) {
      const RouteInfo& r = routes[i];
      if (r.points.empty()) continue;
      ImVec2 anchor = pr.screen(point_at(r, (0.4 + 0.15 * static_cast<double>(i)) * r.length).pos) + ImVec2(0, -20);
      std::string text = fmt_dur(static_cast<float>(r.duration));
      ImVec2 ts = text_size(text, 14);
      ImVec2 b0 = anchor - (ts + ImVec2(16, 8)) * 0.5f;
      dl->AddRectFilled(b0, b0 + ts + ImVec2(16, 8), to_imu32(i == selected ? route_outer : other_outer), 8);
      paint_text(dl, anchor - ts * 0.5f, 14, colors::white, text);
    }
  }

  // Search results, then the destination.
  for (size_t i = 0; i < hits.size(); ++i) pin(dl, std::to_string(i + 1), pr.screen(hits[i].pos));
  if (nav)
    pin(dl, "", pr.screen(point_at(nav->route, nav->route.length).pos));
  else if (place)
    pin(dl, "", pr.screen(place->pos));

  // Reports.
  const GeoReport* hovered_report = nullptr;
  for (const GeoReport& r : reports) {
    ImVec2 p = pr.screen(r.pos) + ImVec2(0, -16);
    if (p.x < m0.x - 30 || p.x > m1.x + 30 || p.y < m0.y - 30 || p.y > m1.y + 30) continue;
    draw_report_pin(dl, r.kind, p);
    if (pointer_known && distance(pointer, p) < 14) hovered_report = &r;
  }

  // The position marker: the car while navigating, the user otherwise.
  if (nav) {
    RoutePoint car = point_at(nav->route, nav->progress);
    draw_car(dl, pr.screen(car.pos), ImVec2(car.heading_x, car.heading_y), marker_halo);
  } else {
    ImVec2 p = pr.screen(me);
    dl->AddCircleFilled(p, 22, to_imu32(marker_halo));
    dl->AddCircleFilled(p, 10, to_imu32(colors::white));
    dl->AddCircleFilled(p, 7.5f, to_imu32(colors::accent_blue));
  }

  // Details of the hovered report.
  if (hovered_report) {
    const GeoReport& r = *hovered_report;
    std::string text = std::string(label(r.kind)) + " — " + std::string(description(r.kind)) + "\npar " + r.author +
                       " · " + report_age(clock, r.created) + " · " + std::to_string(r.thanks) + " merci";
    report_card(dl, pr.screen(r.pos), text, pal, map_rect);
  }

  // Attribution, whatever the night setting.
  {
    const char* text = satellite ? "Imagerie © Esri · Itinéraires © OSRM / OpenStreetMap"
                                 : "© les contributeurs d'OpenStreetMap · Itinéraires OSRM";
    ImVec2 ts = text_size(text, 11);
    ImVec2 b0 = m1 - ts - ImVec2(12, 6);
    dl->AddRectFilled(b0, m1, to_imu32(attribution_fill));
    paint_text(dl, b0 + ImVec2(6, 3), 11, attribution_text, text);
    probe_text(text);
  }
  // While most of the view's tiles failed: when they are asked for again, at the top centre.
  tiles.draw_outage_notice(dl, map_rect, pal);
  dl->PopClipRect();

  // A click: a result pin first, otherwise a picked point named by reverse geocoding.
  if (primary_click && !nav && pointer_known) {
    std::optional<size_t> hit;
    for (size_t i = 0; i < hits.size(); ++i)
      if (distance(pointer, pr.screen(hits[i].pos) + ImVec2(0, -20)) < 18) hit = i;
    if (hit)
      select_place(PlaceHit(hits[*hit]));
    else
      reverse(pr.world(pointer));
  }

  // The context menu.
  if (ImGui::BeginPopup("real-map-menu")) {
    const WorldPoint w = menu_point;
    if (!nav) {
      if (ImGui::Button("Itinéraire vers ce lieu")) {
        set_place(picked_point(w));
        request_route(*place);
        ImGui::CloseCurrentPopup();
      }
      probe_item("Itinéraire vers ce lieu");
      if (ImGui::Button("Définir comme ma position")) {
        me = w;
        origin_label = "ma position";
        routes.clear();
        drop_route();
        ImGui::CloseCurrentPopup();
      }
      probe_item("Définir comme ma position");
      ImGui::Separator();
    }
    ImGui::PushFont(font_at(default_text_size, true));
    ImGui::TextUnformatted("Signaler ici :");
    probe_text("Signaler ici :");
    ImGui::PopFont();
    for (ReportKind k : all_report_kinds) {
      ImGui::PushID(static_cast<int>(k));
      if (ImGui::Button(label(k).data())) {
        add_my_report(k, w);
        ImGui::CloseCurrentPopup();
      }
      probe_item(label(k));
      ImGui::PopID();
    }
    ImGui::EndPopup();
  }
}
