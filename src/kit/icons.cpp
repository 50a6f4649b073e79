// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/icons.h"

#include <cfloat>
#include <cmath>

#include "kit/fonts.h"
#include "kit/ui_probe.h"
#include "kit/imgui_color.h"

namespace {

constexpr Rgba white = rgb(255, 255, 255);

// AddLine shifts its ends by half a point for pixel centring; a polyline keeps the points as given.
void segment(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 col, float width) {
  const ImVec2 pts[2] = {a, b};
  dl->AddPolyline(pts, 2, col, ImDrawFlags_None, width);
}

// The most points of an arrow's path: the U-turn's half circle takes most of them.
constexpr int max_path_points = 12;

struct UnitPath {
  int count;
  ImVec2 points[max_path_points];
};

// The U-turn: up on the right, over a half circle to the left and down to the tip, the turn to the left
// that driving on the right makes.
UnitPath uturn_path() {
  constexpr int arc_steps = 8;
  constexpr float pi = 3.14159265f;
  UnitPath path{0, {}};
  path.points[path.count++] = {0.3f, 0.48f};
  for (int i = 0; i <= arc_steps; ++i) {
    const float a = pi * static_cast<float>(i) / static_cast<float>(arc_steps);
    path.points[path.count++] = {0.08f + 0.22f * std::cos(a), -0.12f - 0.22f * std::sin(a)};
  }
  path.points[path.count++] = {-0.14f, 0.38f};
  return path;
}

// Arrow paths in units of the icon size, relative to its centre; they all end at the arrow's tip.
UnitPath arrow_path(Turn turn) {
  switch (turn) {
    case Turn::Straight: return {2, {{0.0f, 0.48f}, {0.0f, -0.5f}}};
    case Turn::SlightLeft: return {3, {{0.1f, 0.48f}, {0.1f, 0.05f}, {-0.38f, -0.45f}}};
    case Turn::SlightRight: return {3, {{-0.1f, 0.48f}, {-0.1f, 0.05f}, {0.38f, -0.45f}}};
    case Turn::Left: return {3, {{0.22f, 0.48f}, {0.22f, -0.05f}, {-0.5f, -0.05f}}};
    case Turn::Right: return {3, {{-0.22f, 0.48f}, {-0.22f, -0.05f}, {0.5f, -0.05f}}};
    case Turn::SharpLeft: return {3, {{0.2f, 0.48f}, {0.2f, -0.35f}, {-0.38f, 0.3f}}};
    case Turn::SharpRight: return {3, {{-0.2f, 0.48f}, {-0.2f, -0.35f}, {0.38f, 0.3f}}};
    case Turn::UTurn: return uturn_path();
    // The roundabout's way out, from its ring to the upper right.
    case Turn::Roundabout: return {2, {{0.141f, -0.161f}, {0.46f, -0.48f}}};
    case Turn::Arrive: break;
  }
  return {0, {}};
}

void draw_flag(ImDrawList* dl, ImU32 col, ImVec2 c, float s) {
  segment(dl, {c.x - 0.25f * s, c.y + 0.5f * s}, {c.x - 0.25f * s, c.y - 0.5f * s}, col, 0.1f * s);
  dl->AddRectFilled({c.x - 0.25f * s, c.y - 0.5f * s}, {c.x + 0.35f * s, c.y - 0.05f * s}, col, 2.0f);
  const ImU32 dark = to_imu32(Rgba{0, 0, 0, 90});
  const ImVec2 corners[3] = {{c.x - 0.25f * s, c.y - 0.5f * s},
                             {c.x - 0.05f * s, c.y - 0.275f * s},
                             {c.x + 0.15f * s, c.y - 0.5f * s}};
  for (ImVec2 p : corners) dl->AddRectFilled(p, {p.x + 0.2f * s, p.y + 0.225f * s}, dark, 0.0f);
}

void draw_arrow(ImDrawList* dl, const UnitPath& path, ImU32 col, ImVec2 c, float s) {
  ImVec2 pts[max_path_points];
  for (int i = 0; i < path.count; ++i) pts[i] = {c.x + path.points[i].x * s, c.y + path.points[i].y * s};
  const ImVec2 tip = pts[path.count - 1];
  const ImVec2 prev = pts[path.count - 2];
  ImVec2 u = {tip.x - prev.x, tip.y - prev.y};
  const float len = std::sqrt(u.x * u.x + u.y * u.y);
  if (len > 0.0f) u = {u.x / len, u.y / len};  // a zero-length end keeps the zero direction
  const ImVec2 base = {tip.x - 0.32f * s * u.x, tip.y - 0.32f * s * u.y};
  pts[path.count - 1] = base;
  dl->AddPolyline(pts, path.count, col, ImDrawFlags_None, 0.16f * s);
  const ImVec2 n = {0.24f * s * -u.y, 0.24f * s * u.x};
  dl->AddTriangleFilled(tip, {base.x + n.x, base.y + n.y}, {base.x - n.x, base.y - n.y}, col);
}

// The roundabout's ring and the way in from below, before the arrow out of it.
void draw_roundabout(ImDrawList* dl, ImU32 col, ImVec2 c, float s) {
  dl->AddCircle({c.x, c.y - 0.02f * s}, 0.2f * s, col, 0, 0.12f * s);
  segment(dl, {c.x, c.y + 0.48f * s}, {c.x, c.y + 0.18f * s}, col, 0.16f * s);
}

}  // namespace

void draw_turn_icon(ImDrawList* dl, Turn turn, Rgba color, ImVec2 centre, float size) {
  const ImU32 col = to_imu32(color);
  if (turn == Turn::Arrive) {
    draw_flag(dl, col, centre, size);
    return;
  }
  if (turn == Turn::Roundabout) draw_roundabout(dl, col, centre, size);
  const UnitPath path = arrow_path(turn);
  if (path.count >= 2) draw_arrow(dl, path, col, centre, size);
}

void draw_report_icon(ImDrawList* dl, ReportKind kind, ImVec2 centre, float radius) {
  const float x = centre.x, y = centre.y, r = radius;
  const ImU32 kind_col = to_imu32(kind_color(kind));
  const ImU32 w = to_imu32(white);
  dl->AddCircleFilled({x, y + 1.5f}, r + 1.5f, to_imu32(Rgba{0, 0, 0, 60}));
  dl->AddCircleFilled(centre, r, kind_col);
  dl->AddCircle(centre, r, w, 0, 2.0f);
  switch (kind) {
    case ReportKind::Jam:
      for (float cx : {x - 0.5f * r, x, x + 0.5f * r})
        dl->AddRectFilled({cx - 0.18f * r, y - 0.375f * r}, {cx + 0.18f * r, y + 0.375f * r}, w, 2.0f);
      break;
    case ReportKind::Accident:
      segment(dl, {x - 0.45f * r, y - 0.45f * r}, {x + 0.45f * r, y + 0.45f * r}, w, 0.22f * r);
      segment(dl, {x + 0.45f * r, y - 0.45f * r}, {x - 0.45f * r, y + 0.45f * r}, w, 0.22f * r);
      break;
    case ReportKind::Police: {
      // Clockwise on screen, as ImGui's anti-aliased convex fill expects.
      const ImVec2 shield[5] = {{x - 0.48f * r, y - 0.5f * r},
                                {x + 0.48f * r, y - 0.5f * r},
                                {x + 0.48f * r, y + 0.05f * r},
                                {x, y + 0.58f * r},
                                {x - 0.48f * r, y + 0.05f * r}};
      dl->AddConvexPolyFilled(shield, 5, w);
      dl->AddCircleFilled({x, y - 0.05f * r}, 0.2f * r, kind_col);
      break;
    }
    case ReportKind::Danger: {
      dl->AddTriangleFilled({x, y - 0.6f * r}, {x + 0.6f * r, y + 0.45f * r}, {x - 0.6f * r, y + 0.45f * r}, w);
      const float text_size = 0.85f * r;
      if (text_size > 0.0f) {
        ImFont* font = font_at(text_size);
        const ImVec2 ext = font->CalcTextSizeA(text_size, FLT_MAX, 0.0f, "!");
        dl->AddText(font, text_size, {x - 0.5f * ext.x, y + 0.08f * r - 0.5f * ext.y}, kind_col, "!");
      }
      break;
    }
    case ReportKind::Closed:
      dl->AddRectFilled({x - 0.6f * r, y - 0.18f * r}, {x + 0.6f * r, y + 0.18f * r}, w, 2.0f);
      break;
  }
}

bool big_button(const char* label, float width, Rgba fill) {
  const ImVec4 base = to_imvec4(fill);
  auto lighten = [&base](float k) {
    return ImVec4(base.x + (1.0f - base.x) * k, base.y + (1.0f - base.y) * k, base.z + (1.0f - base.z) * k, base.w);
  };
  ImGui::PushFont(font_at(16.0f));
  ImGui::PushStyleColor(ImGuiCol_Button, base);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, lighten(0.12f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, base);
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(white));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10.0f);

  // An explicit ImGui size is exact, so the label's own extent makes the size a minimum.
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const ImVec2 text = ImGui::CalcTextSize(label, nullptr, true);
  ImVec2 size = {width, std::fmax(40.0f, text.y + 2.0f * pad.y)};
  if (width > 0.0f) size.x = std::fmax(width, text.x + 2.0f * pad.x);
  const bool clicked = ImGui::Button(label, size);
  probe_item(label);

  ImGui::PopStyleVar();
  ImGui::PopStyleColor(4);
  ImGui::PopFont();
  return clicked;
}

void draw_report_pin(ImDrawList* dl, ReportKind kind, ImVec2 p) {
  dl->AddTriangleFilled(ImVec2(p.x - 6, p.y + 8), ImVec2(p.x + 6, p.y + 8), ImVec2(p.x, p.y + 16),
                        to_imu32(kind_color(kind)));
  draw_report_icon(dl, kind, p, 12);
}

void draw_car(ImDrawList* dl, ImVec2 p, ImVec2 d, Rgba halo) {
  const ImVec2 n(-d.y, d.x);
  auto at = [&](float along, float side) { return ImVec2(p.x + d.x * along + n.x * side, p.y + d.y * along + n.y * side); };
  dl->AddCircleFilled(p, 26, to_imu32(halo));
  dl->AddCircleFilled(p, 15, to_imu32(white));
  // The arrow is concave: two triangles sharing its tip and its notch.
  const ImU32 blue = to_imu32(rgb(34, 110, 230));
  dl->AddTriangleFilled(at(12, 0), at(-8, 9), at(-4, 0), blue);
  dl->AddTriangleFilled(at(12, 0), at(-4, 0), at(-8, -9), blue);
}

ImVec2 report_card_size(std::string_view text) {
  const ImVec2 ts = font_at(12.5f)->CalcTextSizeA(12.5f, FLT_MAX, 320, text.data(), text.data() + text.size());
  return ImVec2(ts.x + 16, ts.y + 12);
}

void draw_report_card(ImDrawList* dl, ImVec2 top_left, std::string_view text, Rgba fill, Rgba text_color,
                      Rgba outline) {
  ImFont* font = font_at(12.5f);
  const ImVec2 size = report_card_size(text);
  const ImVec2 bottom_right(top_left.x + size.x, top_left.y + size.y);
  dl->AddRectFilled(top_left, bottom_right, to_imu32(fill), 8);
  dl->AddRect(top_left, bottom_right, to_imu32(outline), 8, 0, 1);
  dl->AddText(font, 12.5f, ImVec2(top_left.x + 8, top_left.y + 6), to_imu32(text_color), text.data(),
              text.data() + text.size(), 320);
  probe_text(text);
}
