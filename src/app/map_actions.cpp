// The simulated map's gestures and context-menu actions, called by the view (map_view.cpp).
#include <algorithm>
#include <cmath>

#include "app/kit/paint.h"
#include "app/sim_city.h"

void SimCity::pan_view(ImVec2 drag) {
  view_center = view_center - Vec2{drag.x / zoom, drag.y / zoom};
  follow = false;
}

// The zoom is linear, one notch counting as 50 points of scroll, and stays within 0.15 to 3.
void SimCity::wheel_zoom(float notches, ImVec2 anchor) {
  const float v = notches * 50.0f;
  const float f = std::exp(0.002f * v);
  if (std::fabs(f - 1.0f) > 0.0001f) {
    const ImVec2 c = (map_rect.min + map_rect.max) * 0.5f;
    float z1 = zoom, z2 = std::clamp(z1 * f, 0.15f, 3.0f);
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
