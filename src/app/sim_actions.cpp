// What the simulated city's side panel and cards do, called by the panel (side_panel.cpp) and the cards
// (overlays.cpp).
#include <algorithm>

#include "app/sim_city.h"

void SimCity::cancel_destination() {
  dest_name.reset();
  options.clear();
}

void SimCity::close_arrival() { arrival.reset(); }

void SimCity::focus_report(size_t index) {
  view_center = report_pos(reports[index]);
  follow = false;
  zoom = std::max(zoom, 0.8f);
}

void SimCity::zoom_in() { zoom = std::clamp(zoom * 1.3f, 0.15f, 3.0f); }

// 1/1.3 as a 32-bit float.
void SimCity::zoom_out() { zoom = std::clamp(zoom * 0.7692308f, 0.15f, 3.0f); }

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
