// SPDX-License-Identifier: GPL-3.0-or-later
// What the real map's picture needs of the frames to come.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "realmap/real_map.h"

namespace {

constexpr double report_max_age = 1800.0;  // simulated seconds, as advance removes them
// The view following its target moves until it is this close, in screen points.
constexpr double follow_settled_points = 0.05;

// Seconds until a countdown shown in whole seconds, rounded up, shows the next one.
double next_whole_second(double left) { return left - std::ceil(left) + 1.0; }

}  // namespace

FrameNeed RealMap::frame_need(double now) const {
  FrameNeed need;
  // A drive, a spinner (a search or an itinerary on its way), the view moving to what it follows.
  if (nav || searching || routing) need.animate();
  // The map turning back to north-up once the drive is over.
  if (turning.heading != 0 || turning.lift != 0) need.animate();
  if (follow) {
    const double scale = std::exp2(zoom);
    if (std::hypot(me.x - view_center.x, me.y - view_center.y) * scale > follow_settled_points) need.animate();
  }
  if (need.animating) return need;

  // What the simulated clock brings: an expiry, a closure reopening, and, under the pointer's card, the
  // next minute of a report's age.
  if (sim_speed > 0) {
    double soon = std::numeric_limits<double>::infinity();
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    const bool over_map = pointer.x >= map_rect.min.x && pointer.x < map_rect.max.x && pointer.y >= map_rect.min.y &&
                          pointer.y < map_rect.max.y;
    for (const GeoReport& r : reports) {
      const double age = clock - r.created;
      soon = std::min(soon, report_max_age - age);
      if (r.kind == ReportKind::Closed) soon = std::min(soon, closure_lasts - age);
      if (over_map) soon = std::min(soon, (std::floor(age / 60.0) + 1.0) * 60.0 - age);
    }
    need.due(soon / static_cast<double>(sim_speed));
  }
  // The tiles: a failed one asked again, the outage or pause notice counting down its seconds.
  for (const auto& [key, slot] : tiles.tiles)
    if (slot.state == TileState::Failed) need.due(slot.retry_at - now);
  if (tiles.outage_retry_in) need.due(next_whole_second(*tiles.outage_retry_in));
  if (tiles.saturated_retry_in) need.due(next_whole_second(*tiles.saturated_retry_in));
  return need;
}
