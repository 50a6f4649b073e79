// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <cstdint>
#include <optional>

#include "kit/screen_rect.h"

// A map shown turned. Each map projects its points into its unturned picture (north up, the view's
// centre at the centre of the map, as it always draws), then through the frame's MapTurn onto the
// screen: the picture turned about its centre, which lands on the pivot. While the map follows the car
// heading-up, the pivot is low on the map, so that the road ahead fills the rest.

// Which way up a map is shown while it follows the car in a drive.
enum class MapOrientation : uint8_t { NorthUp, HeadingUp };  // "nord en haut", "sens de la marche"

// What the compass says of an orientation.
const char* orientation_text(MapOrientation orientation);

// Where the followed car sits heading-up: this fraction of the map's height from its top.
inline constexpr double heading_up_car_height = 0.7;
// The time constant of the turn's easing: a bend turns the map by 95 % of its angle in half a second.
inline constexpr double turn_time_constant = 0.5 / 3.0;

// An offset or a point in the picture or on the screen, in 64-bit floats.
struct TurnPoint {
  double x = 0, y = 0;
};

// An upright box of the unturned picture, in its screen points.
struct PictureBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One frame's turn of a map. Default: none.
struct MapTurn {
  double heading = 0;  // radians clockwise from north: the direction shown up
  double cos_h = 1, sin_h = 0;
  TurnPoint centre;     // the map's centre, the picture's pivot
  TurnPoint pivot;      // where the picture's pivot lands on screen
  bool turned = false;  // the picture is turned or moved: without it, screen and picture are one

  // A picture point given by its offset from the picture's centre, on screen.
  TurnPoint screen_of(double dx, double dy) const {
    return TurnPoint{pivot.x + dx * cos_h + dy * sin_h, pivot.y - dx * sin_h + dy * cos_h};
  }
  // A screen point as an offset from the picture's centre.
  TurnPoint offset_of(double sx, double sy) const {
    const double dx = sx - pivot.x, dy = sy - pivot.y;
    return TurnPoint{dx * cos_h - dy * sin_h, dx * sin_h + dy * cos_h};
  }
  ImVec2 screen(ImVec2 picture) const;
  ImVec2 picture(ImVec2 screen) const;
  ImVec2 screen_vector(ImVec2 v) const;   // a direction of the picture (the car's heading) on screen
  ImVec2 picture_vector(ImVec2 v) const;  // a direction on screen (a drag) in the picture
};

// The turn of `map` by `heading`, its pivot lifted from the centre by `lift` (0 to 1) of the way to
// heading_up_car_height.
MapTurn map_turn(ScreenRect map, double heading, double lift);

// The part of the picture `map` shows: the upright box around the map turned back.
PictureBox shown_box(const MapTurn& turn, ScreenRect map);
// Whether an upright box of the picture meets the map on screen (the turned map, not its box).
bool meets_map(const MapTurn& turn, ScreenRect map, const PictureBox& box);

// A map's turn as it eases from frame to frame.
struct TurnEase {
  double heading = 0;  // radians, within (−π, π]
  double lift = 0;     // 0: the picture's pivot at the map's centre; 1: at heading_up_car_height
};

// The heading of a direction (x east, y south), radians clockwise from north; none for a zero vector.
std::optional<double> heading_of(double dx, double dy);
// The shortest turn from `from` to `to`, within (−π, π].
double turn_between(double from, double to);

// What the turn eases towards: heading-up applies while the map follows the car in a drive; a drag
// leaves the map turned as it is until the drive ends, the car's place kept low.
TurnEase turn_target(MapOrientation orientation, bool driving, bool follow, std::optional<double> car_heading,
                     const TurnEase& now);
// One frame of `dt` seconds eased towards `target`, the shortest way round; within a hair of it, there.
void ease_turn(TurnEase& ease, const TurnEase& target, double dt);
