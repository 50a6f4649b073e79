// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/map_turn.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;
// Closer than this, the easing is done: a ten-thousandth of a radian is a tenth of a point at 1000 points.
constexpr double turn_done = 1e-4;

ImVec2 narrow(TurnPoint p) { return ImVec2(static_cast<float>(p.x), static_cast<float>(p.y)); }

}  // namespace

const char* orientation_text(MapOrientation orientation) {
  return orientation == MapOrientation::HeadingUp ? "sens de la marche" : "nord en haut";
}

ImVec2 MapTurn::screen(ImVec2 picture) const {
  if (!turned) return picture;
  return narrow(screen_of(picture.x - centre.x, picture.y - centre.y));
}

ImVec2 MapTurn::picture(ImVec2 screen) const {
  if (!turned) return screen;
  const TurnPoint o = offset_of(screen.x, screen.y);
  return narrow(TurnPoint{centre.x + o.x, centre.y + o.y});
}

ImVec2 MapTurn::screen_vector(ImVec2 v) const {
  if (!turned) return v;
  return narrow(TurnPoint{v.x * cos_h + v.y * sin_h, -v.x * sin_h + v.y * cos_h});
}

ImVec2 MapTurn::picture_vector(ImVec2 v) const {
  if (!turned) return v;
  return narrow(TurnPoint{v.x * cos_h - v.y * sin_h, v.x * sin_h + v.y * cos_h});
}

MapTurn map_turn(ScreenRect map, double heading, double lift) {
  MapTurn t;
  t.heading = heading;
  t.cos_h = std::cos(heading);
  t.sin_h = std::sin(heading);
  t.centre = TurnPoint{(static_cast<double>(map.min.x) + map.max.x) / 2.0,
                       (static_cast<double>(map.min.y) + map.max.y) / 2.0};
  const double low = map.min.y + heading_up_car_height * (static_cast<double>(map.max.y) - map.min.y);
  t.pivot = TurnPoint{t.centre.x, t.centre.y + lift * (low - t.centre.y)};
  t.turned = heading != 0 || lift != 0;
  return t;
}

PictureBox shown_box(const MapTurn& turn, ScreenRect map) {
  if (!turn.turned) return PictureBox{map.min.x, map.min.y, map.max.x, map.max.y};
  PictureBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (ImVec2 corner : {map.min, map.max, ImVec2(map.min.x, map.max.y), ImVec2(map.max.x, map.min.y)}) {
    const TurnPoint o = turn.offset_of(corner.x, corner.y);
    box = PictureBox{std::min(box.x0, o.x), std::min(box.y0, o.y), std::max(box.x1, o.x), std::max(box.y1, o.y)};
  }
  return PictureBox{turn.centre.x + box.x0, turn.centre.y + box.y0, turn.centre.x + box.x1, turn.centre.y + box.y1};
}

// Separating axes: the box's own two (its overlap with shown_box), then the map's two, along which the
// box's projection is its centre's give or take its half extents.
bool meets_map(const MapTurn& turn, ScreenRect map, const PictureBox& box) {
  const PictureBox shown = shown_box(turn, map);
  if (box.x1 < shown.x0 || box.x0 > shown.x1 || box.y1 < shown.y0 || box.y0 > shown.y1) return false;
  if (!turn.turned) return true;
  const double hx = (box.x1 - box.x0) / 2, hy = (box.y1 - box.y0) / 2;
  // The box's centre as a screen offset from the map's centre.
  const TurnPoint s = turn.screen_of((box.x0 + box.x1) / 2 - turn.centre.x, (box.y0 + box.y1) / 2 - turn.centre.y);
  const double along_x = s.x - turn.centre.x, along_y = s.y - turn.centre.y;
  const double c = std::fabs(turn.cos_h), n = std::fabs(turn.sin_h);
  const double half_w = (static_cast<double>(map.max.x) - map.min.x) / 2;
  const double half_h = (static_cast<double>(map.max.y) - map.min.y) / 2;
  return std::fabs(along_x) <= half_w + hx * c + hy * n && std::fabs(along_y) <= half_h + hx * n + hy * c;
}

std::optional<double> heading_of(double dx, double dy) {
  if (dx == 0 && dy == 0) return std::nullopt;
  return std::atan2(dx, -dy);
}

double turn_between(double from, double to) {
  double d = std::remainder(to - from, 2 * pi);
  if (d <= -pi) d += 2 * pi;
  return d;
}

TurnEase turn_target(MapOrientation orientation, bool driving, bool follow, std::optional<double> car_heading,
                     const TurnEase& now) {
  if (orientation != MapOrientation::HeadingUp || !driving) return TurnEase{};
  return TurnEase{follow && car_heading ? *car_heading : now.heading, 1};
}

void ease_turn(TurnEase& ease, const TurnEase& target, double dt) {
  const double k = 1 - std::exp(-std::max(dt, 0.0) / turn_time_constant);
  const double turn = turn_between(ease.heading, target.heading);
  if (std::fabs(turn) < turn_done)
    ease.heading = target.heading;
  else
    ease.heading = std::remainder(ease.heading + k * turn, 2 * pi);
  if (ease.heading <= -pi) ease.heading += 2 * pi;
  const double rise = target.lift - ease.lift;
  ease.lift = std::fabs(rise) < turn_done ? target.lift : ease.lift + k * rise;
}
