// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated city's map in the central panel (SimCity::map): the input area, the layers back to front,
// then the context menu. The pan, the zoom and the menu's actions are SimCity's (sim_actions.cpp).
//
// [SECTION] Colours, road widths, small helpers
// [SECTION] Input: pan, wheel zoom, the menu's point
// [SECTION] Background, blocks and sea
// [SECTION] Rivers
// [SECTION] Road casing
// [SECTION] Road fill and traffic
// [SECTION] The running route, or the options
// [SECTION] Street names
// [SECTION] River names
// [SECTION] Places
// [SECTION] Destination
// [SECTION] Route-time badges
// [SECTION] Report pins
// [SECTION] The car
// [SECTION] Hovered report card
// [SECTION] Context menu
// [SECTION] SimCity::map

#include <algorithm>
#include <cmath>
#include <limits>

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
#include "sim/sim_city.h"
#include "sim/street_label.h"

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Colours, road widths, small helpers
//-----------------------------------------------------------------------------
constexpr Rgba other_inner = rgb(160, 182, 214);
constexpr Rgba traffic_slow = rgb(245, 150, 30);
constexpr Rgba traffic_heavy = rgb(214, 48, 49);
constexpr Rgba overlay_slow = {208, 128, 26, 217};
constexpr Rgba overlay_heavy = {187, 43, 43, 217};
constexpr Rgba destination_red = rgb(220, 40, 60);
constexpr Rgba car_halo = {5, 17, 35, 38};

constexpr float road_base_width[] = {8, 11, 14, 17};
constexpr float road_min_width[] = {2, 3, 3.5f, 4.5f};

float road_width(uint8_t road_class, float zoom) {
  return std::max(road_base_width[road_class] * zoom, road_min_width[road_class]);
}

Rgba road_fill(const Palette& p, uint8_t road_class) {
  return road_class == 0 ? p.road_class0 : road_class == 3 ? p.road_class3 : p.road_class12;
}

Rgba road_casing(const Palette& p, uint8_t road_class) { return road_class == 3 ? p.casing_class3 : p.casing; }

float traffic_factor(const SimCity& app, size_t edge) {
  return ::traffic_factor(app.city, app.reports, app.clock, edge);
}

Rgba route_traffic_color(float factor) {
  switch (traffic_tint(factor)) {
    case TrafficTint::Heavy: return traffic_heavy;
    case TrafficTint::Slow: return traffic_slow;
    case TrafficTint::Free: break;
  }
  return colors::route_fill;
}

// A label with its unrotated top-left corner at `top_left`, turned by `theta` about its own centre.
void rotated_text(ImDrawList* dl, ImVec2 top_left, ImVec2 size, float font_size, Rgba color, std::string_view text,
                  float theta) {
  int first = dl->VtxBuffer.Size;
  paint_text(dl, top_left, font_size, color, text);
  rotate_vertices(dl, first, top_left + size * 0.5f, theta);
}

// City points to the screen: the unturned picture, then the view's turn.
struct View {
  ImVec2 c;
  Vec2 center;
  float zoom;
  MapTurn turn;
  ImVec2 screen(Vec2 p) const {
    return turn.screen(ImVec2(c.x + (p.x - center.x) * zoom, c.y + (p.y - center.y) * zoom));
  }
  Vec2 city(ImVec2 screen_point) const {
    const ImVec2 s = turn.picture(screen_point);
    return Vec2{center.x + (s.x - c.x) / zoom, center.y + (s.y - c.y) / zoom};
  }
};

bool inside(ImVec2 p, ImVec2 lo, ImVec2 hi) { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; }

size_t nearest_node(const City& city, Vec2 p) {
  size_t best = 0;
  float best_d = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < city.nodes.size(); ++i) {
    Vec2 d = city.nodes[i].pos - p;
    float d2 = d.x * d.x + d.y * d.y;
    if (d2 < best_d) best_d = d2, best = i;
  }
  return best;
}

// Highest road class among a node's edges.
uint8_t node_class(const City& city, const Node& node) {
  uint8_t c = 0;
  for (size_t e : node.edges) c = std::max(c, city.edges[e].road_class);
  return c;
}

//-----------------------------------------------------------------------------
// [SECTION] Input: pan, wheel zoom, the menu's point
//-----------------------------------------------------------------------------

// The frame's drag, arrow keys and wheel applied to the view, which is then fixed for the frame's drawing;
// a secondary click remembers the city point under the pointer for the context menu. On a turned map the
// screen's motions are turned back into the picture's.
View apply_input(SimCity& app, const MapInput& in) {
  app.map_rect = in.rect;
  const MapTurn turn = app.view_turn();
  if (in.drag) app.pan_view(turn.picture_vector(*in.drag));
  if (std::optional<ImVec2> keys = arrow_pan(in.rect)) app.pan_view(turn.picture_vector(*keys));  // stops following
  app.wheel_zoom(in.wheel, in.zoom_anchor(app.follow, turn));
  const View view{in.centre, app.view_center, app.zoom, turn};
  if (in.secondary_click && in.pointer_known) app.menu_point = view.city(in.pointer);
  return view;
}

//-----------------------------------------------------------------------------
// [SECTION] Background, blocks and sea
//-----------------------------------------------------------------------------

void draw_ground(ImDrawList* dl, const SimCity& app, const View& view, const Palette& pal) {
  const City& city = app.city;
  dl->AddRectFilled(app.map_rect.min, app.map_rect.max, to_imu32(pal.background));

  // Blocks, pulled towards their middle so the streets show between them.
  for (const Block& b : city.blocks) {
    Vec2 m = (b.corners[0] + b.corners[1] + b.corners[2] + b.corners[3]) * 0.25f;
    ImVec2 q[4];
    for (int i = 0; i < 4; ++i) q[i] = view.screen(m + (b.corners[static_cast<size_t>(i)] - m) * 0.86f);
    Rgba fill = b.kind == 0 ? pal.block_built : b.kind == 1 ? pal.block_park : pal.block_river;
    dl->AddConvexPolyFilled(q, 4, to_imu32(fill));
  }

  if (city.sea) {
    float xs = *city.sea;
    if (view.turn.turned)
      dl->AddQuadFilled(view.screen({xs - 20000, -20000}), view.screen({xs, -20000}), view.screen({xs, 20000}),
                        view.screen({xs - 20000, 20000}), to_imu32(pal.water));
    else
      dl->AddRectFilled(view.screen({xs - 20000, -20000}), view.screen({xs, 20000}), to_imu32(pal.water));
    ImVec2 size = text_size("Mer Méditerranée", 15);
    paint_text(dl, view.screen({xs - 160, 0.35f * city.height}) - size * 0.5f, 15, pal.water_label, "Mer Méditerranée");
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Rivers
//-----------------------------------------------------------------------------

void draw_rivers(ImDrawList* dl, const SimCity& app, const View& view, const Palette& pal) {
  std::vector<ImVec2>& pts = screen_points();
  for (const River& r : app.city.rivers) {
    pts.clear();
    for (Vec2 p : r.points) pts.push_back(view.screen(p));
    polyline(dl, pts, pal.water, std::max(70 * app.zoom, 6.0f));
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Road casing
//-----------------------------------------------------------------------------

// The outline of every road, with discs rounding the joints.
void draw_casing(ImDrawList* dl, const SimCity& app, const View& view, const Palette& pal) {
  const City& city = app.city;
  for (const Edge& e : city.edges)
    dl->AddLine(view.screen(city.nodes[e.a].pos), view.screen(city.nodes[e.b].pos),
                to_imu32(road_casing(pal, e.road_class)), road_width(e.road_class, app.zoom) + 2.5f);
  for (const Node& n : city.nodes) {
    if (n.edges.empty()) continue;
    uint8_t k = node_class(city, n);
    dl->AddCircleFilled(view.screen(n.pos), (road_width(k, app.zoom) + 2.5f) / 2, to_imu32(road_casing(pal, k)));
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Road fill and traffic
//-----------------------------------------------------------------------------

// The fill, class by class, with traffic overlays on the larger roads.
void draw_fill(ImDrawList* dl, const SimCity& app, const View& view, const Palette& pal) {
  const City& city = app.city;
  for (uint8_t k = 0; k < 4; ++k) {
    const float w = road_width(k, app.zoom);
    const ImU32 fill = to_imu32(road_fill(pal, k));
    for (size_t i = 0; i < city.edges.size(); ++i) {
      const Edge& e = city.edges[i];
      if (e.road_class != k) continue;
      ImVec2 a = view.screen(city.nodes[e.a].pos), b = view.screen(city.nodes[e.b].pos);
      dl->AddLine(a, b, fill, w);
      if (k >= 1) {
        const TrafficTint tint = traffic_tint(traffic_factor(app, i));
        if (tint != TrafficTint::Free)
          dl->AddLine(a, b, to_imu32(tint == TrafficTint::Heavy ? overlay_heavy : overlay_slow), std::max(0.4f * w, 2.0f));
      }
    }
    for (const Node& n : city.nodes)
      if (!n.edges.empty() && node_class(city, n) == k) dl->AddCircleFilled(view.screen(n.pos), w / 2, fill);
  }
}

//-----------------------------------------------------------------------------
// [SECTION] The running route, or the options
//-----------------------------------------------------------------------------

void draw_route_traffic(const SimCity& app, const View& v, ImDrawList* dl, size_t start,
                        const std::vector<size_t>& edges, float width) {
  size_t cur = start;
  for (size_t e : edges) {
    const Edge& edge = app.city.edges[e];
    size_t next = edge.a == cur ? edge.b : edge.a;
    ImU32 col = to_imu32(route_traffic_color(traffic_factor(app, e)));
    ImVec2 b = v.screen(app.city.nodes[next].pos);
    dl->AddLine(v.screen(app.city.nodes[cur].pos), b, col, width);
    dl->AddCircleFilled(b, width / 2, col);
    cur = next;
  }
}

// While driving: the rest of the trip from the car, tinted by traffic.
void draw_running_route(ImDrawList* dl, const SimCity& app, const View& view, float rw) {
  const City& city = app.city;
  std::vector<ImVec2>& pts = screen_points();
  pts.push_back(view.screen(app.car_pos()));
  size_t cur = app.to_node;
  pts.push_back(view.screen(city.nodes[cur].pos));
  for (size_t e : app.upcoming) {
    cur = city.edges[e].a == cur ? city.edges[e].b : city.edges[e].a;
    pts.push_back(view.screen(city.nodes[cur].pos));
  }
  polyline(dl, pts, colors::route_blue, rw + 3);
  dl->AddLine(view.screen(app.car_pos()), view.screen(city.nodes[app.to_node].pos),
              to_imu32(route_traffic_color(traffic_factor(app, app.cur_edge))), rw);
  draw_route_traffic(app, view, dl, app.to_node, app.upcoming, rw);
}

// Otherwise: the options, the selected one on top and tinted by traffic.
void draw_options(ImDrawList* dl, const SimCity& app, const View& view, float rw) {
  const City& city = app.city;
  std::vector<ImVec2>& pts = screen_points();
  for (size_t i = app.options.size(); i-- > 0;) {
    const RouteOption& o = app.options[i];
    pts.clear();
    for (size_t n : o.nodes) pts.push_back(view.screen(city.nodes[n].pos));
    if (i == app.selected) {
      polyline(dl, pts, colors::route_blue, rw + 3);
      if (!o.nodes.empty()) draw_route_traffic(app, view, dl, o.nodes[0], o.edges, rw);
    } else {
      polyline(dl, pts, colors::route_grey, rw + 3);
      polyline(dl, pts, other_inner, rw);
    }
  }
}

void draw_routes(ImDrawList* dl, const SimCity& app, const View& view) {
  const float rw = std::min(6 * app.zoom + 5, 12.0f);
  if (app.driving)
    draw_running_route(dl, app, view, rw);
  else
    draw_options(dl, app, view, rw);
}

//-----------------------------------------------------------------------------
// [SECTION] Street names
//-----------------------------------------------------------------------------

// Names on about a quarter of the streets, beside the road, when zoomed in enough.
void draw_street_names(ImDrawList* dl, const SimCity& app, const View& view, const Palette& pal) {
  if (!(app.zoom > 0.45f)) return;
  const City& city = app.city;
  const ImVec2 m0 = app.map_rect.min, m1 = app.map_rect.max;
  for (const Edge& e : city.edges) {
    if ((e.a / city.cols + e.a % city.cols) % 4 != 1) continue;
    ImVec2 a = view.screen(city.nodes[e.a].pos), b = view.screen(city.nodes[e.b].pos);
    ImVec2 m = (a + b) * 0.5f;
    if (!inside(m, m0, m1)) continue;
    ImVec2 size = text_size(e.name, 11);
    if (size.x > distance(a, b) - 20) continue;
    const StreetLabel l = street_label(a, b, size, road_width(e.road_class, app.zoom) / 2 + 8);
    rotated_text(dl, l.top_left, size, 11, pal.street_label, e.name, l.angle);
  }
}

//-----------------------------------------------------------------------------
// [SECTION] River names
//-----------------------------------------------------------------------------

// Each river's name near a point a little below the middle of the map.
void draw_river_names(ImDrawList* dl, const SimCity& app, const View& view, const Palette& pal) {
  const ImVec2 m0 = app.map_rect.min, m1 = app.map_rect.max;
  for (const River& r : app.city.rivers) {
    if (r.points.size() < 3) continue;
    const ImVec2 target(view.c.x, view.c.y + 0.3f * app.map_rect.height());
    const ImVec2 lo = m0 + ImVec2(60, 60), hi = m1 - ImVec2(60, 60);
    std::optional<size_t> best;
    float best_d = 0;
    for (size_t i = 1; i + 1 < r.points.size(); ++i) {
      ImVec2 s = view.screen(r.points[i]);
      if (!inside(s, lo, hi)) continue;
      float d = distance(s, target);
      if (!best || d < best_d) best = i, best_d = d;
    }
    if (!best) continue;
    ImVec2 prev = view.screen(r.points[*best - 1]), next = view.screen(r.points[*best + 1]);
    float theta = upright(std::atan2(next.y - prev.y, next.x - prev.x));
    rotated_text(dl, view.screen(r.points[*best]), text_size(r.name, 13), 13, pal.water_label, r.name, theta);
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Places
//-----------------------------------------------------------------------------

// Every place's marker, with its name when zoomed in enough or when it is the destination; returns the
// place a primary click chose (none while driving).
std::optional<size_t> draw_places(ImDrawList* dl, const SimCity& app, const View& view, const Palette& pal,
                                  const MapInput& in) {
  const City& city = app.city;
  const ImVec2 m0 = app.map_rect.min, m1 = app.map_rect.max;
  std::optional<size_t> chosen;
  for (size_t i = 0; i < city.places.size(); ++i) {
    const Place& pl = city.places[i];
    ImVec2 s = view.screen(city.nodes[pl.node].pos);
    ImVec2 p = s + ImVec2(0, -14);
    if (s.x < m0.x - 40 || s.x > m1.x + 40 || p.y < m0.y - 40 || p.y > m1.y + 40) continue;
    dl->AddCircleFilled(p + ImVec2(0, 1.5f), 11.5f, to_imu32(colors::shade));
    dl->AddCircleFilled(p, 10, to_imu32(pl.color));
    dl->AddCircle(p, 10, to_imu32(colors::white), 0, 2);
    ImVec2 ls = text_size(pl.letter, 11, true);
    paint_text(dl, p - ls * 0.5f, 11, colors::white, pl.letter, true);
    if (app.zoom > 0.32f || (app.dest_name && pl.node == app.dest_node)) {
      ImVec2 ts = text_size(pl.name, 12);
      ImVec2 b0 = p + ImVec2(15, -ts.y / 2 - 2);
      dl->AddRectFilled(b0, b0 + ts + ImVec2(8, 4), to_imu32(with_opacity(pal.panel_fill, 88)), 5);
      paint_text(dl, b0 + ImVec2(4, 2), 12, pal.panel_text, pl.name);
    }
    if (in.primary_click && in.pointer_known && !app.driving && distance(in.pointer, p) < 14) chosen = i;
  }
  return chosen;
}

//-----------------------------------------------------------------------------
// [SECTION] Destination
//-----------------------------------------------------------------------------

void draw_destination(ImDrawList* dl, const SimCity& app, const View& view) {
  if (!app.dest_name) return;
  ImVec2 s = view.screen(app.city.nodes[app.dest_node].pos);
  dl->AddCircleFilled(s, 9, to_imu32(colors::white));
  dl->AddCircleFilled(s, 6, to_imu32(destination_red));
}

//-----------------------------------------------------------------------------
// [SECTION] Route-time badges
//-----------------------------------------------------------------------------

// A duration badge over the middle of each option, drawn over the place markers so that none hides it.
void draw_badges(ImDrawList* dl, const SimCity& app, const View& view) {
  if (app.driving) return;
  const City& city = app.city;
  for (size_t i = 0; i < app.options.size(); ++i) {
    const RouteOption& o = app.options[i];
    if (o.nodes.empty()) continue;
    ImVec2 anchor = view.screen(city.nodes[o.nodes[o.nodes.size() / 2]].pos) + ImVec2(0, -22);
    std::string text = fmt_dur(o.duration);
    ImVec2 ts = text_size(text, 14);
    ImVec2 box = ts + ImVec2(16, 8);
    ImVec2 b0 = anchor - box * 0.5f;
    dl->AddRectFilled(b0, b0 + box, to_imu32(i == app.selected ? colors::route_blue : colors::route_grey), 8);
    paint_text(dl, anchor - ts * 0.5f, 14, colors::white, text);
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Report pins
//-----------------------------------------------------------------------------

struct HoveredReport {
  const Report* report = nullptr;
  ImVec2 road;  // the report's road point on screen, below its pin
};

// A report's road point on screen, unless its pin lies too far off the map to be drawn.
std::optional<ImVec2> pin_road(const SimCity& app, const View& view, const Report& r) {
  const ImVec2 road = view.screen(app.report_pos(r));
  const ImVec2 p = road + ImVec2(0, -16);
  if (!inside(p, app.map_rect.min - ImVec2(30, 30), app.map_rect.max + ImVec2(30, 30))) return std::nullopt;
  return road;
}

// The report whose pin's head lies under the pointer: the last drawn of them, on top.
HoveredReport report_under(const SimCity& app, const View& view, const MapInput& in) {
  HoveredReport hovered;
  if (!in.pointer_known) return hovered;
  for (const Report& r : app.reports)
    if (std::optional<ImVec2> road = pin_road(app, view, r); road && distance(in.pointer, *road + ImVec2(0, -16)) < 14)
      hovered = {&r, *road};
  return hovered;
}

// Reports pinned above their road point; the open pin card learns where its pin is.
void draw_report_pins(ImDrawList* dl, SimCity& app, const View& view) {
  std::optional<ImVec2> card_pin;
  for (const Report& r : app.reports) {
    const std::optional<ImVec2> road = pin_road(app, view, r);
    if (!road) continue;
    draw_report_pin(dl, r.kind, *road + ImVec2(0, -16));
    if (app.pin_card.report == r.id) card_pin = road;
  }
  app.pin_card.drawn_at(card_pin);
}

//-----------------------------------------------------------------------------
// [SECTION] The car
//-----------------------------------------------------------------------------

// The car, heading along its edge while driving, northwards while parked.
void draw_sim_car(ImDrawList* dl, const SimCity& app, const View& view) {
  const City& city = app.city;
  ImVec2 p = view.screen(app.car_pos());
  Vec2 d{0, -1};
  if (app.driving) {
    Vec2 dir = city.nodes[app.to_node].pos - city.nodes[app.from_node].pos;
    float len = length(dir);
    d = len > 0 ? dir * (1.0f / len) : Vec2{0, 0};
  }
  draw_car(dl, p, view.turn.screen_vector(ImVec2(d.x, d.y)), car_halo);
}

//-----------------------------------------------------------------------------
// [SECTION] Hovered report card
//-----------------------------------------------------------------------------

void draw_hovered_card(ImDrawList* dl, const SimCity& app, const Palette& pal, const HoveredReport& hovered) {
  if (!hovered.report || app.pin_card.report == hovered.report->id) return;  // its own card is open
  const Report& r = *hovered.report;
  const Text text = cat(label(r.kind), " — ", description(r.kind), "\npar ", r.author, " · ",
                        report_age(app.clock, r.created), " · ", counted(r.thanks, "merci", "mercis"), " · ",
                        counted(r.confirmations, "confirmation", "confirmations"));
  report_card(dl, hovered.road, text, pal, app.map_rect);
}

//-----------------------------------------------------------------------------
// [SECTION] Context menu
//-----------------------------------------------------------------------------

// The "map-menu" popup, acting on the point under the last secondary click, and on screen beside it.
void context_menu(SimCity& app, const View& view) {
  if (!begin_map_menu("map-menu", view.screen(app.menu_point), app.map_rect)) return;
  if (!app.driving) {
    if (ImGui::Button("Aller ici")) {
      app.plan(nearest_node(app.city, app.menu_point), "Point sur la carte");
      ImGui::CloseCurrentPopup();
    }
    probe_item("Aller ici");
    if (ImGui::Button("Partir d'ici")) {
      app.set_start(nearest_node(app.city, app.menu_point));
      ImGui::CloseCurrentPopup();
    }
    probe_item("Partir d'ici");
    ImGui::Separator();
  }
  if (std::optional<ReportKind> kind = report_here_menu(false)) app.report_at(*kind, app.menu_point);
  ImGui::EndPopup();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] SimCity::map
//-----------------------------------------------------------------------------

void SimCity::map(const Palette& pal) {
  const MapInput in = map_input("map", "map-menu", PressMotion::Ignored);
  const View view = apply_input(*this, in);

  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(map_rect.min, map_rect.max, true);
  draw_ground(dl, *this, view, pal);
  draw_rivers(dl, *this, view, pal);
  draw_casing(dl, *this, view, pal);
  draw_fill(dl, *this, view, pal);
  draw_routes(dl, *this, view);
  draw_street_names(dl, *this, view, pal);
  draw_river_names(dl, *this, view, pal);
  // A click on a report pin opens its card; on a place, it plans a route there before the destination is
  // drawn; elsewhere it closes the pin's card.
  const HoveredReport hovered = report_under(*this, view, in);
  const std::optional<uint32_t> pin_clicked =
      in.primary_click && hovered.report ? std::optional<uint32_t>(hovered.report->id) : std::nullopt;
  if (std::optional<size_t> place = draw_places(dl, *this, view, pal, in); place && !pin_clicked)
    plan(city.places[*place].node, std::string(city.places[*place].name));
  if (pin_clicked)
    pin_card.open(*pin_clicked, hovered.road);
  else if (in.primary_click)
    pin_card.close();
  draw_destination(dl, *this, view);
  draw_badges(dl, *this, view);
  draw_report_pins(dl, *this, view);
  draw_sim_car(dl, *this, view);
  // City units are metres; the zoom is screen points per metre.
  if (std::optional<ScaleBar> bar = scale_bar(1.0 / static_cast<double>(zoom)))
    draw_scale_bar(dl, scale_bar_corner(map_rect), *bar, pal);
  draw_hovered_card(dl, *this, pal, hovered);
  dl->PopClipRect();

  context_menu(*this, view);
}
