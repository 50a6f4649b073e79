// SPDX-License-Identifier: GPL-3.0-or-later
// The real map in the central area (RealMap::map): the input area, the tile pass, the layers back to
// front, then the click and the context menu. The pan, the zoom and the menu's actions are RealMap's
// (real_actions.cpp).
//
// [SECTION] Colours, projection, pins
// [SECTION] Input: pan, wheel zoom, the menu's point
// [SECTION] Itineraries
// [SECTION] Search and destination pins
// [SECTION] Reports
// [SECTION] Position marker
// [SECTION] Hovered report card
// [SECTION] Attribution and outage notice
// [SECTION] Click
// [SECTION] Context menu
// [SECTION] RealMap::map (the tile pass is TileLayer::draw_tiles, tile_pass.cpp)

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/arrow_pan.h"
#include "kit/cards.h"
#include "kit/fonts.h"
#include "community/format.h"
#include "kit/icons.h"
#include "kit/imgui_color.h"
#include "kit/map_input.h"
#include "kit/map_menu.h"
#include "kit/map_turn.h"
#include "kit/map_paint.h"
#include "kit/paint.h"
#include "kit/scale_bar.h"
#include "kit/ui_probe.h"
#include "realmap/real_map.h"
#include "services/route_geometry.h"

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Colours, projection, pins
//-----------------------------------------------------------------------------
constexpr Rgba other_inner = rgb(170, 190, 220);
constexpr Rgba driven = rgb(150, 160, 175);
constexpr Rgba pin_body = rgb(219, 68, 55);
constexpr Rgba pin_dot = rgb(120, 20, 20);
constexpr Rgba marker_halo = {6, 20, 41, 46};
constexpr Rgba attribution_text = rgb(60, 60, 60);
constexpr Rgba attribution_fill = {200, 200, 200, 200};
constexpr double copied_toast_seconds = 2.0;

// World points to the screen: the unturned picture, then the view's turn.
struct Projection {
  double cx, cy;  // centre of the map rectangle
  WorldPoint centre;
  double k;  // screen points per world unit
  MapTurn turn;
  ImVec2 screen(WorldPoint w) const {
    if (!turn.turned)
      return ImVec2(static_cast<float>(cx + (w.x - centre.x) * k), static_cast<float>(cy + (w.y - centre.y) * k));
    const TurnPoint s = turn.screen_of((w.x - centre.x) * k, (w.y - centre.y) * k);
    return ImVec2(static_cast<float>(s.x), static_cast<float>(s.y));
  }
  WorldPoint world(ImVec2 s) const {
    if (!turn.turned) return WorldPoint{centre.x + (s.x - cx) / k, centre.y + (s.y - cy) / k};
    const TurnPoint o = turn.offset_of(s.x, s.y);
    return WorldPoint{centre.x + o.x / k, centre.y + o.y / k};
  }
};

// A map pin whose tip is at `tip`: a numbered head, or a plain one with a dark dot.
void pin(ImDrawList* dl, std::string_view text, ImVec2 tip) {
  const ImVec2 h = tip + ImVec2(0, -22);
  dl->AddCircleFilled(ImVec2(h.x, h.y + 2), 12, to_imu32(colors::shade));
  dl->AddTriangleFilled(ImVec2(h.x - 8.5f, h.y + 7), ImVec2(h.x + 8.5f, h.y + 7), tip, to_imu32(pin_body));
  dl->AddCircleFilled(h, 11, to_imu32(pin_body));
  if (!text.empty())
    paint_text(dl, h - text_size(text, 12) * 0.5f, 12, colors::white, text);
  else
    dl->AddCircleFilled(h, 4, to_imu32(pin_dot));
}

//-----------------------------------------------------------------------------
// [SECTION] Input: pan, wheel zoom, the menu's point
//-----------------------------------------------------------------------------

// The frame's drag, arrow keys and wheel applied to the view, which is then fixed for the frame's drawing;
// a secondary click remembers the world point under the pointer for the context menu. On a turned map the
// screen's motions are turned back into the picture's.
Projection apply_input(RealMap& rm, const MapInput& in) {
  rm.map_rect = in.rect;
  const MapTurn turn = rm.view_turn();
  if (in.drag) rm.pan_view(turn.picture_vector(*in.drag));
  if (std::optional<ImVec2> keys = arrow_pan(in.rect)) rm.pan_view(turn.picture_vector(*keys));  // stops following
  rm.wheel_zoom(in.wheel, in.zoom_anchor(rm.follow, turn));
  const ImVec2 m0 = rm.map_rect.min, m1 = rm.map_rect.max;
  const Projection pr{(m0.x + m1.x) / 2.0, (m0.y + m1.y) / 2.0, rm.view_center, std::exp2(rm.zoom), turn};
  if (in.secondary_click && in.pointer_known) rm.menu_point = pr.world(in.pointer);
  return pr;
}

//-----------------------------------------------------------------------------
// [SECTION] Itineraries
//-----------------------------------------------------------------------------

// The kept points of a route on screen, drawn as the runs of segments that meet the map, each run with
// one more segment at either end so that a line leaving the map is not cut at its edge.
void draw_visible(ImDrawList* dl, std::span<const ImVec2> pts, ScreenRect map, Rgba color, float width) {
  const size_t n = pts.size();
  if (n < 2) return;
  const float margin = width;
  const auto meets = [&](size_t i) {
    const ImVec2 a = pts[i], b = pts[i + 1];
    return std::max(a.x, b.x) >= map.min.x - margin && std::min(a.x, b.x) <= map.max.x + margin &&
           std::max(a.y, b.y) >= map.min.y - margin && std::min(a.y, b.y) <= map.max.y + margin;
  };
  for (size_t i = 0; i + 1 < n;) {
    if (!meets(i)) {
      ++i;
      continue;
    }
    const size_t first = i > 0 ? i - 1 : i;
    while (i + 1 < n && meets(i)) ++i;
    const size_t last = std::min(i + 1, n - 1);  // the end of the segment after the run
    polyline(dl, pts.subspan(first, last + 1 - first), color, width);
  }
}

// The route's points kept at this zoom, on screen, in the frame's first buffer of points.
const std::vector<ImVec2>& kept_on_screen(const RealMap& rm, ItineraryKey key, const RouteInfo& route,
                                          const Projection& pr) {
  const std::vector<uint32_t>& kept = rm.route_drawings.kept(key, route, rm.zoom);
  std::vector<ImVec2>& out = screen_points(0);
  for (uint32_t i : kept) out.push_back(pr.screen(route.points[i]));
  return out;
}

// While navigating: the route, greyed where already driven, up to the car itself.
void draw_nav_route(ImDrawList* dl, const RealMap& rm, const Nav& nav, const Projection& pr) {
  const std::vector<ImVec2>& pts = kept_on_screen(rm, nav.key, nav.route, pr);
  draw_visible(dl, pts, rm.map_rect, colors::route_blue, 10);
  draw_visible(dl, pts, rm.map_rect, colors::route_fill, 7);
  // The points behind the car: those short of its progress, the distances being non-decreasing.
  const std::vector<double>& along_route = nav.route.cumulative;
  size_t m = static_cast<size_t>(std::lower_bound(along_route.begin(), along_route.end(), nav.progress) -
                                 along_route.begin());
  m = std::max<size_t>(m, 1);
  const std::vector<uint32_t>& kept = rm.route_drawings.kept(nav.key, nav.route, rm.zoom);
  std::vector<ImVec2>& done = screen_points(1);
  for (size_t k = 0; k < kept.size() && k < pts.size() && kept[k] < m; ++k) done.push_back(pts[k]);
  done.push_back(pr.screen(point_at(nav.route, nav.progress).pos));
  draw_visible(dl, done, rm.map_rect, driven, 7);
}

// Otherwise: the alternatives from the last, the selected one on top, then a duration badge on each.
void draw_route_choices(ImDrawList* dl, const RealMap& rm, const Projection& pr) {
  const std::vector<RouteInfo>& routes = rm.routes();
  for (size_t i = routes.size(); i-- > 0;) {
    if (i == rm.selected) continue;
    const std::vector<ImVec2>& pts = kept_on_screen(rm, rm.itinerary_key(i), routes[i], pr);
    draw_visible(dl, pts, rm.map_rect, colors::route_grey, 10);
    draw_visible(dl, pts, rm.map_rect, other_inner, 7);
  }
  if (rm.selected < routes.size()) {
    const std::vector<ImVec2>& pts = kept_on_screen(rm, rm.itinerary_key(rm.selected), routes[rm.selected], pr);
    draw_visible(dl, pts, rm.map_rect, colors::route_blue, 10);
    draw_visible(dl, pts, rm.map_rect, colors::route_fill, 7);
  }
  for (size_t i = 0; i < routes.size(); ++i) {
    const RouteInfo& r = routes[i];
    if (r.points.empty()) continue;
    ImVec2 anchor = pr.screen(point_at(r, (0.4 + 0.15 * static_cast<double>(i)) * r.length).pos) + ImVec2(0, -20);
    std::string text = fmt_dur(static_cast<float>(r.duration));
    ImVec2 ts = text_size(text, 14);
    ImVec2 b0 = anchor - (ts + ImVec2(16, 8)) * 0.5f;
    dl->AddRectFilled(b0, b0 + ts + ImVec2(16, 8), to_imu32(i == rm.selected ? colors::route_blue : colors::route_grey), 8);
    paint_text(dl, anchor - ts * 0.5f, 14, colors::white, text);
  }
}

void draw_itineraries(ImDrawList* dl, const RealMap& rm, const Projection& pr) {
  if (rm.nav)
    draw_nav_route(dl, rm, *rm.nav, pr);
  else
    draw_route_choices(dl, rm, pr);
}

//-----------------------------------------------------------------------------
// [SECTION] Search and destination pins
//-----------------------------------------------------------------------------

// The numbered search results, then the destination: the route's end while navigating, else the place.
void draw_pins(ImDrawList* dl, const RealMap& rm, const Projection& pr) {
  for (size_t i = 0; i < rm.hits.size(); ++i) pin(dl, std::to_string(i + 1), pr.screen(rm.hits[i].pos));
  if (rm.nav)
    pin(dl, "", pr.screen(point_at(rm.nav->route, rm.nav->route.length).pos));
  else if (rm.place)
    pin(dl, "", pr.screen(rm.place->pos));
}

//-----------------------------------------------------------------------------
// [SECTION] Reports
//-----------------------------------------------------------------------------

// Every report near the map as a pin; returns the last one under the pointer. The open pin card learns
// where its pin is.
const GeoReport* draw_reports(ImDrawList* dl, RealMap& rm, const Projection& pr, const MapInput& in) {
  const ImVec2 m0 = rm.map_rect.min, m1 = rm.map_rect.max;
  const GeoReport* hovered = nullptr;
  std::optional<ImVec2> card_pin;
  for (const GeoReport& r : rm.reports) {
    ImVec2 p = pr.screen(r.pos) + ImVec2(0, -16);
    if (p.x < m0.x - 30 || p.x > m1.x + 30 || p.y < m0.y - 30 || p.y > m1.y + 30) continue;
    draw_report_pin(dl, r.kind, p);
    if (in.pointer_known && distance(in.pointer, p) < 14) hovered = &r;
    if (rm.pin_card.report == r.id) card_pin = pr.screen(r.pos);
  }
  rm.pin_card.drawn_at(card_pin);
  return hovered;
}

//-----------------------------------------------------------------------------
// [SECTION] Position marker
//-----------------------------------------------------------------------------

// The car while navigating, the user's position otherwise.
void draw_marker(ImDrawList* dl, const RealMap& rm, const Projection& pr) {
  if (rm.nav) {
    RoutePoint car = point_at(rm.nav->route, rm.nav->progress);
    draw_car(dl, pr.screen(car.pos), pr.turn.screen_vector(ImVec2(car.heading_x, car.heading_y)), marker_halo);
  } else {
    ImVec2 p = pr.screen(rm.me);
    dl->AddCircleFilled(p, 22, to_imu32(marker_halo));
    dl->AddCircleFilled(p, 10, to_imu32(colors::white));
    dl->AddCircleFilled(p, 7.5f, to_imu32(colors::accent_blue));
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Hovered report card
//-----------------------------------------------------------------------------

void draw_hovered_card(ImDrawList* dl, const RealMap& rm, const Palette& pal, const Projection& pr,
                       const GeoReport* hovered) {
  if (!hovered || rm.pin_card.report == hovered->id) return;  // its own card is open
  const GeoReport& r = *hovered;
  std::string text = std::string(label(r.kind)) + " — " + std::string(description(r.kind)) + "\npar " + r.author +
                     " · " + report_age(rm.clock, r.created) + " · " + counted(r.thanks, "merci", "mercis").str();
  report_card(dl, pr.screen(r.pos), text, pal, rm.map_rect);
}

//-----------------------------------------------------------------------------
// [SECTION] Attribution and outage notice
//-----------------------------------------------------------------------------

// The attribution, whatever the night setting; then, while most of the view's tiles failed, when they
// are asked for again, at the top centre.
const char* attribution_text_of(const RealMap& rm) {
  return rm.satellite ? "Imagerie © Esri · Itinéraires © OSRM / OpenStreetMap"
                      : "© les contributeurs d'OpenStreetMap · Itinéraires OSRM";
}

// The attribution's box at the map's bottom-right corner; a click there opens the provider's page.
ScreenRect attribution_box(const RealMap& rm) {
  const ImVec2 ts = text_size(attribution_text_of(rm), 11);
  return ScreenRect{rm.map_rect.max - ts - ImVec2(12, 6), rm.map_rect.max};
}

// Where the tiles' provider says who made them.
const char* attribution_url(const RealMap& rm) {
  return rm.satellite ? "https://www.esri.com/" : "https://www.openstreetmap.org/copyright";
}

void draw_notices(ImDrawList* dl, const RealMap& rm, const Palette& pal) {
  const char* text = attribution_text_of(rm);
  const ImVec2 b0 = attribution_box(rm).min;
  dl->AddRectFilled(b0, rm.map_rect.max, to_imu32(attribution_fill));
  paint_text(dl, b0 + ImVec2(6, 3), 11, attribution_text, text);
  probe_text(text);
  rm.tiles.draw_outage_notice(dl, rm.map_rect, pal);
}

//-----------------------------------------------------------------------------
// [SECTION] Click
//-----------------------------------------------------------------------------

// A click: the attribution opens its provider's page; a report pin, `pin`, its card, also while driving;
// then a result pin, otherwise a picked point named by reverse geocoding. A click off the report pins
// closes the card.
void click(RealMap& rm, const Projection& pr, const MapInput& in, Host& host, const GeoReport* pin) {
  if (!(in.primary_click && in.pointer_known)) return;
  const ScreenRect box = attribution_box(rm);
  if (in.pointer.x >= box.min.x && in.pointer.y >= box.min.y && in.pointer.x < box.max.x && in.pointer.y < box.max.y) {
    host.open_url(attribution_url(rm));
    return;
  }
  if (pin) {
    rm.pin_card.open(pin->id, pr.screen(pin->pos));
    return;
  }
  rm.pin_card.close();
  if (rm.nav) return;
  std::optional<size_t> hit;
  for (size_t i = 0; i < rm.hits.size(); ++i)
    if (distance(in.pointer, pr.screen(rm.hits[i].pos) + ImVec2(0, -20)) < 18) hit = i;
  if (hit)
    rm.select_place(PlaceHit(rm.hits[*hit]));
  else
    rm.reverse(pr.world(in.pointer));
}

//-----------------------------------------------------------------------------
// [SECTION] Context menu
//-----------------------------------------------------------------------------

// The menu's point as the clipboard gets it: latitude first, six decimals (about 10 cm).
void copy_coordinates(WorldPoint w) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f, %.6f", lat_of(w), lon_of(w));
  ImGui::SetClipboardText(text);
}

constexpr std::string_view provisional_name = "Lieu sélectionné";  // picked_point's, until an answer names it

// The selected place when the geocoder has named it (not the provisional "Lieu sélectionné" of a point
// whose reverse answer is still to come or never came) and the menu was opened on it: on its pin or on the
// point it stands on, within the 18 points a click on a pin is allowed.
const PlaceHit* named_place_at(const RealMap& rm, const Projection& pr, WorldPoint w) {
  if (!rm.place || rm.naming || rm.place->name == provisional_name) return nullptr;
  const ImVec2 p = pr.screen(w), tip = pr.screen(rm.place->pos);
  if (distance(p, tip) < 18 || distance(p, tip + ImVec2(0, -20)) < 18) return &*rm.place;
  return nullptr;
}

// The place's name with its address line, as its card shows them one under the other.
void copy_address(Session& session, const PlaceHit& place) {
  std::string text = place.name;
  if (!place.detail.empty()) text.append(", ").append(place.detail);
  ImGui::SetClipboardText(text.c_str());
  session.toast("Adresse copiée", colors::success_green, copied_toast_seconds);
}

// OpenStreetMap's page for telling what is wrong on the map, at the point and the view's level.
std::string fix_the_map_url(WorldPoint w, double zoom) {
  char url[160];
  std::snprintf(url, sizeof url, "https://www.openstreetmap.org/fixthemap?lat=%.6f&lon=%.6f&zoom=%d", lat_of(w),
                lon_of(w), static_cast<int>(std::clamp(std::round(zoom), min_zoom_level, max_zoom_level)));
  return url;
}

// The "real-map-menu" popup, acting on the point under the last secondary click, and on screen beside it.
// The copies come after the entries that act on the point, before the separator that ends their group.
void context_menu(RealMap& rm, const Projection& pr, Host& host) {
  if (!begin_map_menu("real-map-menu", pr.screen(rm.menu_point), rm.map_rect)) return;
  const WorldPoint w = rm.menu_point;
  if (!rm.nav) {
    if (ImGui::Button("Itinéraire vers ce lieu")) {
      rm.route_to_point(w);
      ImGui::CloseCurrentPopup();
    }
    probe_item("Itinéraire vers ce lieu");
    if (ImGui::Button("Définir comme ma position")) {
      rm.set_position(w);
      ImGui::CloseCurrentPopup();
    }
    probe_item("Définir comme ma position");
    if (ImGui::Button("Copier les coordonnées")) {
      copy_coordinates(w);
      rm.session.toast("Coordonnées copiées", colors::success_green, copied_toast_seconds);
      ImGui::CloseCurrentPopup();
    }
    probe_item("Copier les coordonnées");
    if (const PlaceHit* named = named_place_at(rm, pr, w)) {
      if (ImGui::Button("Copier l'adresse")) {
        copy_address(rm.session, *named);
        ImGui::CloseCurrentPopup();
      }
      probe_item("Copier l'adresse");
    }
    if (ImGui::Button("Signaler une erreur sur la carte")) {
      host.open_url(fix_the_map_url(w, rm.zoom));
      ImGui::CloseCurrentPopup();
    }
    probe_item("Signaler une erreur sur la carte");
    ImGui::Separator();
  }
  if (std::optional<ReportKind> kind = report_here_menu(true)) rm.add_my_report(*kind, w);
  ImGui::EndPopup();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] RealMap::map
//-----------------------------------------------------------------------------

void RealMap::map(const Palette& pal, Host& host) {
  const MapInput in = map_input("real-map", "real-map-menu", PressMotion::Pans);
  const Projection pr = apply_input(*this, in);

  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(map_rect.min, map_rect.max, true);
  tiles.draw_tiles(dl, map_rect, view_center, zoom, satellite, host, pr.turn);
  draw_itineraries(dl, *this, pr);
  draw_pins(dl, *this, pr);
  const GeoReport* hovered = draw_reports(dl, *this, pr, in);
  draw_marker(dl, *this, pr);
  // Exact at the latitude of the view's centre: Web Mercator stretches the ground away from the equator.
  if (std::optional<ScaleBar> bar = scale_bar(mercator_metres_per_px(lat_of(view_center), zoom)))
    draw_scale_bar(dl, scale_bar_corner(map_rect), *bar, pal);
  draw_hovered_card(dl, *this, pal, pr, hovered);
  draw_notices(dl, *this, pal);
  dl->PopClipRect();

  click(*this, pr, in, host, hovered);
  context_menu(*this, pr, host);
}
