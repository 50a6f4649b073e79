// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated city does when the user acts: called by the side panel (side_panel.cpp), the cards
// (overlays.cpp) and the view (map_view.cpp), so that draw code never resets fields itself.
#include <algorithm>
#include <cmath>

#include "kit/map_input.h"
#include "kit/paint.h"
#include "sim/sim_city.h"

void SimCity::cancel_destination() {
  dest_name.reset();
  options.clear();
}

void SimCity::close_arrival() { arrival.reset(); }

void SimCity::press_start(double now) {
  start_drive();
  stop_request.clear();
  press_guard.changed(now);
}

void SimCity::press_stop(double now) {
  press_guard.changed(now);  // the button's text changes, or the trip gives way to the search
  if (stop_request.press(now) == StopPress::Stops) stop_drive();
}

void SimCity::focus_report(size_t index) {
  view_center = report_pos(reports[index]);
  follow = false;
  zoom = std::max(zoom, 0.8f);
}

void SimCity::zoom_in() { zoom = std::clamp(zoom * city_zoom_step, min_city_zoom, max_city_zoom); }

void SimCity::zoom_out() { zoom = std::clamp(zoom * city_zoom_step_inverse, min_city_zoom, max_city_zoom); }

void SimCity::recentre() {
  follow = true;
  view_center = car_pos();
  if (zoom < 0.6f) zoom = 0.9f;
}

// While driving, on the current edge at the car's position (t counts from the edge's node a); otherwise
// on the road nearest to the car.
void SimCity::report_at_car(ReportKind kind) {
  if (!driving) return report_at(kind, car_pos());
  const Edge& e = city.edges[cur_edge];
  float t = std::clamp(progress / e.length, 0.0f, 1.0f);
  if (from_node == e.b) t = 1 - t;
  add_my_report(kind, cur_edge, t);
}

// Gestures and the context menu.

void SimCity::pan_view(ImVec2 drag) {
  view_center = view_center - Vec2{drag.x / zoom, drag.y / zoom};
  follow = false;
}

// The zoom is linear and stays within its limits.
void SimCity::wheel_zoom(float notches, ImVec2 anchor) {
  const float v = notches * wheel_points_per_notch;
  const float f = std::exp(city_wheel_zoom_rate * v);
  if (std::fabs(f - 1.0f) > 0.0001f) {
    const ImVec2 c = (map_rect.min + map_rect.max) * 0.5f;
    float z1 = zoom, z2 = std::clamp(z1 * f, min_city_zoom, max_city_zoom);
    zoom = z2;
    Vec2 a{anchor.x - c.x, anchor.y - c.y};
    view_center = view_center + a * (1.0f / z1) - a * (1.0f / z2);
  }
}

// The options are computed again from the new start by the next step.
void SimCity::set_start(size_t node) {
  start_node = node;
  reports_changed = true;
}

void SimCity::report_at(ReportKind kind, Vec2 point) {
  EdgeHit hit = nearest_edge(city, point);
  if (!city.edges.empty()) add_my_report(kind, hit.edge, hit.t);
}
