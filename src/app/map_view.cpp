#include <algorithm>
#include <cmath>
#include <limits>

#include "app/kit/fonts.h"
#include "app/kit/format.h"
#include "app/kit/icons.h"
#include "app/kit/cards.h"
#include "app/overlays.h"
#include "app/kit/paint.h"
#include "app/sim_city.h"
#include "app/kit/ui_probe.h"
#include "app/kit/widgets.h"
#include "app/kit/imgui_color.h"

namespace {

constexpr Rgba route_casing = rgb(20, 70, 170);
constexpr Rgba other_casing = rgb(110, 130, 160);
constexpr Rgba other_inner = rgb(160, 182, 214);
constexpr Rgba traffic_free = rgb(38, 120, 245);
constexpr Rgba traffic_slow = rgb(245, 150, 30);
constexpr Rgba traffic_heavy = rgb(214, 48, 49);
constexpr Rgba overlay_slow = {208, 128, 26, 217};
constexpr Rgba overlay_heavy = {187, 43, 43, 217};
constexpr Rgba destination_red = rgb(220, 40, 60);
constexpr Rgba car_halo = {5, 17, 35, 38};
constexpr Rgba marker_shadow = {0, 0, 0, 50};
constexpr float pi = 3.14159265f;

constexpr float road_base_width[] = {8, 11, 14, 17};
constexpr float road_min_width[] = {2, 3, 3.5f, 4.5f};

float road_width(uint8_t road_class, float zoom) {
  return std::max(road_base_width[road_class] * zoom, road_min_width[road_class]);
}

Rgba road_fill(const Palette& p, uint8_t road_class) {
  return road_class == 0 ? p.road_class0 : road_class == 3 ? p.road_class3 : p.road_class12;
}

Rgba road_casing(const Palette& p, uint8_t road_class) { return road_class == 3 ? p.casing_class3 : p.casing; }

// The tint of an edge: like the travel-time factor, but a closed road counts as 0.
float traffic_factor(const SimCity& app, size_t edge) {
  EdgeReports r = edge_reports(app.reports, edge);
  if (r.closed) return 0.0f;
  return std::min(wave_factor(app.city.edges[edge], app.clock), r.factor);
}

Rgba route_traffic_color(float factor) {
  return factor < 0.45f ? traffic_heavy : factor < 0.7f ? traffic_slow : traffic_free;
}

// Text never upside down.
float upright(float theta) {
  if (theta > pi / 2) return theta - pi;
  if (theta < -pi / 2) return theta + pi;
  return theta;
}

// A label with its unrotated top-left corner at `top_left`, turned by `theta` about its own centre.
void rotated_text(ImDrawList* dl, ImVec2 top_left, ImVec2 size, float font_size, Rgba color, std::string_view text,
                  float theta) {
  int first = dl->VtxBuffer.Size;
  paint_text(dl, top_left, font_size, color, text);
  rotate_vertices(dl, first, top_left + size * 0.5f, theta);
}

struct View {
  ImVec2 c;
  Vec2 center;
  float zoom;
  ImVec2 screen(Vec2 p) const { return ImVec2(c.x + (p.x - center.x) * zoom, c.y + (p.y - center.y) * zoom); }
  Vec2 city(ImVec2 s) const { return Vec2{center.x + (s.x - c.x) / zoom, center.y + (s.y - c.y) / zoom}; }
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

void polyline(ImDrawList* dl, const std::vector<ImVec2>& pts, Rgba color, float width) {
  if (pts.size() >= 2) dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), to_imu32(color), 0, width);
}

}  // namespace

void SimCity::map(const Palette& pal) {
  ImGuiIO& io = ImGui::GetIO();

  // 1. Layout and input.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImVec2 avail = ImGui::GetContentRegionAvail();
  avail = ImVec2(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f));
  bool released = ImGui::InvisibleButton("map", avail, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  const bool secondary_click = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  ImGui::OpenPopupOnItemClick("map-menu", ImGuiPopupFlags_MouseButtonRight);
  map_rect = ScreenRect{origin, origin + avail};
  const ImVec2 m0 = map_rect.min, m1 = map_rect.max;
  const ImVec2 c = (m0 + m1) * 0.5f;
  const bool pointer_known = ImGui::IsMousePosValid();
  const ImVec2 pointer = io.MousePos;
  const float drag_threshold = io.MouseDragThreshold;
  const bool primary_click = released && io.MouseReleased[ImGuiMouseButton_Left] &&
                             io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < drag_threshold * drag_threshold;

  if (active && ImGui::IsMouseDown(ImGuiMouseButton_Left) && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) &&
      io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] > 0) {
    view_center = view_center - Vec2{io.MouseDelta.x / zoom, io.MouseDelta.y / zoom};
    follow = false;
  }
  if (hovered) {
    const float v = io.MouseWheel * 50.0f;  // one notch counts as 50 points of scroll
    const float f = std::exp(0.002f * v);
    if (std::fabs(f - 1.0f) > 0.0001f) {
      ImVec2 anchor = (pointer_known && !follow) ? pointer : c;
      float z1 = zoom, z2 = std::clamp(z1 * f, 0.15f, 3.0f);
      zoom = z2;
      Vec2 a{anchor.x - c.x, anchor.y - c.y};
      view_center = view_center + a * (1.0f / z1) - a * (1.0f / z2);
    }
  }
  const View view{c, view_center, zoom};
  if (secondary_click && pointer_known) menu_point = view.city(pointer);

  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(m0, m1, true);

  // 2.1 Background.
  dl->AddRectFilled(m0, m1, to_imu32(pal.background));

  // 2.2 Blocks, pulled towards their middle so the streets show between them.
  for (const Block& b : city.blocks) {
    Vec2 m = (b.corners[0] + b.corners[1] + b.corners[2] + b.corners[3]) * 0.25f;
    ImVec2 q[4];
    for (int i = 0; i < 4; ++i) q[i] = view.screen(m + (b.corners[i] - m) * 0.86f);
    Rgba fill = b.kind == 0 ? pal.block_built : b.kind == 1 ? pal.block_park : pal.block_river;
    dl->AddConvexPolyFilled(q, 4, to_imu32(fill));
  }

  // 2.3 Sea.
  if (city.sea) {
    float xs = *city.sea;
    dl->AddRectFilled(view.screen({xs - 20000, -20000}), view.screen({xs, 20000}), to_imu32(pal.water));
    ImVec2 size = text_size("Mer Méditerranée", 15);
    paint_text(dl, view.screen({xs - 160, 0.35f * city.height}) - size * 0.5f, 15, pal.water_label, "Mer Méditerranée");
  }

  // 2.4 Rivers.
  std::vector<ImVec2> pts;
  for (const River& r : city.rivers) {
    pts.clear();
    for (Vec2 p : r.points) pts.push_back(view.screen(p));
    polyline(dl, pts, pal.water, std::max(70 * zoom, 6.0f));
  }

  // 2.5 Casing, with discs rounding the joints.
  for (const Edge& e : city.edges)
    dl->AddLine(view.screen(city.nodes[e.a].pos), view.screen(city.nodes[e.b].pos),
                to_imu32(road_casing(pal, e.road_class)), road_width(e.road_class, zoom) + 2.5f);
  for (const Node& n : city.nodes) {
    if (n.edges.empty()) continue;
    uint8_t k = node_class(city, n);
    dl->AddCircleFilled(view.screen(n.pos), (road_width(k, zoom) + 2.5f) / 2, to_imu32(road_casing(pal, k)));
  }

  // 2.6 Fill, class by class, with traffic overlays on the larger roads.
  for (uint8_t k = 0; k < 4; ++k) {
    const float w = road_width(k, zoom);
    const ImU32 fill = to_imu32(road_fill(pal, k));
    for (size_t i = 0; i < city.edges.size(); ++i) {
      const Edge& e = city.edges[i];
      if (e.road_class != k) continue;
      ImVec2 a = view.screen(city.nodes[e.a].pos), b = view.screen(city.nodes[e.b].pos);
      dl->AddLine(a, b, fill, w);
      if (k >= 1) {
        float f = traffic_factor(*this, i);
        if (f < 0.7f) dl->AddLine(a, b, to_imu32(f < 0.45f ? overlay_heavy : overlay_slow), std::max(0.4f * w, 2.0f));
      }
    }
    for (const Node& n : city.nodes)
      if (!n.edges.empty() && node_class(city, n) == k) dl->AddCircleFilled(view.screen(n.pos), w / 2, fill);
  }

  // 2.7 The running route, or the options.
  const float rw = std::min(6 * zoom + 5, 12.0f);
  if (driving) {
    pts.clear();
    pts.push_back(view.screen(car_pos()));
    size_t cur = to_node;
    pts.push_back(view.screen(city.nodes[cur].pos));
    for (size_t e : upcoming) {
      cur = city.edges[e].a == cur ? city.edges[e].b : city.edges[e].a;
      pts.push_back(view.screen(city.nodes[cur].pos));
    }
    polyline(dl, pts, route_casing, rw + 3);
    dl->AddLine(view.screen(car_pos()), view.screen(city.nodes[to_node].pos),
                to_imu32(route_traffic_color(traffic_factor(*this, cur_edge))), rw);
    draw_route_traffic(*this, view, dl, to_node, upcoming, rw);
  } else {
    for (size_t i = options.size(); i-- > 0;) {
      const RouteOption& o = options[i];
      pts.clear();
      for (size_t n : o.nodes) pts.push_back(view.screen(city.nodes[n].pos));
      if (i == selected) {
        polyline(dl, pts, route_casing, rw + 3);
        if (!o.nodes.empty()) draw_route_traffic(*this, view, dl, o.nodes[0], o.edges, rw);
      } else {
        polyline(dl, pts, other_casing, rw + 3);
        polyline(dl, pts, other_inner, rw);
      }
    }
    for (size_t i = 0; i < options.size(); ++i) {
      const RouteOption& o = options[i];
      if (o.nodes.empty()) continue;
      ImVec2 anchor = view.screen(city.nodes[o.nodes[o.nodes.size() / 2]].pos) + ImVec2(0, -22);
      std::string text = fmt_dur(o.duration);
      ImVec2 ts = text_size(text, 14);
      ImVec2 box = ts + ImVec2(16, 8);
      ImVec2 b0 = anchor - box * 0.5f;
      dl->AddRectFilled(b0, b0 + box, to_imu32(i == selected ? route_casing : other_casing), 8);
      paint_text(dl, anchor - ts * 0.5f, 14, colors::white, text);
    }
  }

  // 2.8 Street names on about a quarter of the streets.
  if (zoom > 0.45f) {
    for (const Edge& e : city.edges) {
      if ((e.a / city.cols + e.a % city.cols) % 4 != 1) continue;
      ImVec2 a = view.screen(city.nodes[e.a].pos), b = view.screen(city.nodes[e.b].pos);
      ImVec2 m = (a + b) * 0.5f;
      if (!inside(m, m0, m1)) continue;
      ImVec2 size = text_size(e.name, 11);
      if (size.x > distance(a, b) - 20) continue;
      float theta = upright(std::atan2(b.y - a.y, b.x - a.x));
      float d = road_width(e.road_class, zoom) / 2 + 8;
      ImVec2 t = m + ImVec2(-std::sin(theta), std::cos(theta)) * d;
      rotated_text(dl, t, size, 11, pal.street_label, e.name, theta);
    }
  }

  // 2.9 River names, near a point a little below the middle of the map.
  for (const River& r : city.rivers) {
    if (r.points.size() < 3) continue;
    const ImVec2 target(c.x, c.y + 0.3f * map_rect.height());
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

  // 2.10 Places; a click on one plans a route to it.
  std::optional<size_t> chosen_place;
  for (size_t i = 0; i < city.places.size(); ++i) {
    const Place& pl = city.places[i];
    ImVec2 s = view.screen(city.nodes[pl.node].pos);
    ImVec2 p = s + ImVec2(0, -14);
    if (s.x < m0.x - 40 || s.x > m1.x + 40 || p.y < m0.y - 40 || p.y > m1.y + 40) continue;
    dl->AddCircleFilled(p + ImVec2(0, 1.5f), 11.5f, to_imu32(marker_shadow));
    dl->AddCircleFilled(p, 10, to_imu32(pl.color));
    dl->AddCircle(p, 10, to_imu32(colors::white), 0, 2);
    ImVec2 ls = text_size(pl.letter, 11, true);
    paint_text(dl, p - ls * 0.5f, 11, colors::white, pl.letter, true);
    if (zoom > 0.32f || (dest_name && pl.node == dest_node)) {
      ImVec2 ts = text_size(pl.name, 12);
      ImVec2 b0 = p + ImVec2(15, -ts.y / 2 - 2);
      dl->AddRectFilled(b0, b0 + ts + ImVec2(8, 4), to_imu32(with_opacity(pal.panel_fill, 88)), 5);
      paint_text(dl, b0 + ImVec2(4, 2), 12, pal.panel_text, pl.name);
    }
    if (primary_click && pointer_known && !driving && distance(pointer, p) < 14) chosen_place = i;
  }
  if (chosen_place) plan(city.places[*chosen_place].node, std::string(city.places[*chosen_place].name));

  // 2.11 Destination.
  if (dest_name) {
    ImVec2 s = view.screen(city.nodes[dest_node].pos);
    dl->AddCircleFilled(s, 9, to_imu32(colors::white));
    dl->AddCircleFilled(s, 6, to_imu32(destination_red));
  }

  // 2.12 Reports, pinned above their road point.
  const Report* hovered_report = nullptr;
  ImVec2 hovered_road;
  for (const Report& r : reports) {
    ImVec2 road = view.screen(report_pos(r));
    ImVec2 p = road + ImVec2(0, -16);
    if (!inside(p, m0 - ImVec2(30, 30), m1 + ImVec2(30, 30))) continue;
    draw_report_pin(dl, r.kind, p);
    if (pointer_known && distance(pointer, p) < 14) hovered_report = &r, hovered_road = road;
  }

  // 2.13 The car.
  {
    ImVec2 p = view.screen(car_pos());
    Vec2 d{0, -1};
    if (driving) {
      Vec2 dir = city.nodes[to_node].pos - city.nodes[from_node].pos;
      float len = length(dir);
      d = len > 0 ? dir * (1.0f / len) : Vec2{0, 0};
    }
    draw_car(dl, p, ImVec2(d.x, d.y), car_halo);
  }

  // 2.14 Details of the hovered report.
  if (hovered_report) {
    const Report& r = *hovered_report;
    std::string text = std::string(label(r.kind)) + " — " + std::string(description(r.kind)) + "\npar " + r.author +
                       " · " + report_age(clock, r.created) + " · " + std::to_string(r.thanks) + " merci · " +
                       std::to_string(r.confirmations) + " confirmations";
    report_card(dl, hovered_road, text, pal, map_rect);
  }
  dl->PopClipRect();

  // 2.15 The context menu, acting on the point under the last secondary click.
  if (ImGui::BeginPopup("map-menu")) {
    if (!driving) {
      if (ImGui::Button("Aller ici")) {
        plan(nearest_node(city, menu_point), "Point sur la carte");
        ImGui::CloseCurrentPopup();
      }
      probe_item("Aller ici");
      if (ImGui::Button("Partir d'ici")) {
        start_node = nearest_node(city, menu_point);
        reports_changed = true;
        ImGui::CloseCurrentPopup();
      }
      probe_item("Partir d'ici");
      ImGui::Separator();
    }
    ImGui::PushFont(font_at(default_text_size, true));
    ImGui::TextUnformatted("Signaler ici :");
    probe_text("Signaler ici :");
    ImGui::PopFont();
    for (ReportKind k : all_report_kinds) {
      if (ImGui::Button(label(k).data())) {
        EdgeHit hit = nearest_edge(city, menu_point);
        if (!city.edges.empty()) add_my_report(k, hit.edge, hit.t);
        ImGui::CloseCurrentPopup();
      }
      probe_item(label(k));
    }
    ImGui::EndPopup();
  }
}
