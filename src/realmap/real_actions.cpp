// SPDX-License-Identifier: GPL-3.0-or-later
// What the real map does when the user acts: called by the side panel (real_side_panel.cpp), the cards
// (real_overlays.cpp) and the view (real_map_view.cpp), so that draw code never resets fields itself.
#include <algorithm>
#include <cmath>
#include <string>

#include "kit/map_input.h"
#include "realmap/city_shortcuts.h"
#include "realmap/real_map.h"
#include "services/place_search.h"

void RealMap::choose_shortcut(size_t index) {
  const CityShortcut& c = city_shortcuts[index];
  city = index;
  me = world_from_lon_lat(c.lon, c.lat);
  origin_label = "Centre de " + std::string(c.name);
  status.reset();
  route_error.reset();
  place_back.reset();
  view_center = me;
  zoom = 13;
  clear_routes();
  hits.clear();
  reports.clear();
  set_place(std::nullopt);
  drop_requests();  // every answer in flight was asked about the city left behind
  follow = false;
}

void RealMap::press_start(double now) {
  start_nav();
  stop_request.clear();
  press_guard.changed(now);
}

void RealMap::press_stop(double now) {
  press_guard.changed(now);  // the button's text changes, or the drive gives way to the search
  if (stop_request.press(now) == StopPress::Stops) stop_nav();
}

void RealMap::clear_search() {
  hits.clear();
  query.clear();
  searching = false;  // results of a search still in flight would undo the clearing
}

void RealMap::set_travel_mode(TravelMode next) {
  if (mode == next) return;
  mode = next;
  if (place && (!routes_.empty() || routing)) request_route(PlaceHit(*place));
}

void RealMap::zoom_in() { zoom = std::clamp(zoom + 1, min_zoom_level, max_zoom_level); }

void RealMap::zoom_out() { zoom = std::clamp(zoom - 1, min_zoom_level, max_zoom_level); }

void RealMap::recentre() {
  follow = true;
  if (zoom < 15) zoom = 16;
}

// Gestures and the context menu.

void RealMap::pan_view(ImVec2 drag) {
  const double k = std::exp2(zoom);
  view_center = WorldPoint{view_center.x - drag.x / k, view_center.y - drag.y / k};
  follow = false;
}

// The zoom is a level, log2 of the scale, and stays within its limits. An anchor at the centre (MapInput::centre, halved in float) equals cx, cy exactly: halving loses
// no bit of the edges' float sum.
void RealMap::wheel_zoom(float notches, ImVec2 anchor) {
  const double v = notches * double(wheel_points_per_notch);
  const double f = std::exp(wheel_zoom_rate * v);
  if (std::fabs(f - 1.0) > 0.0001) {
    const double cx = (map_rect.min.x + map_rect.max.x) / 2.0, cy = (map_rect.min.y + map_rect.max.y) / 2.0;
    const double ax = anchor.x, ay = anchor.y;
    const double k1 = std::exp2(zoom);
    zoom = std::clamp(zoom + std::log2(f), min_zoom_level, max_zoom_level);
    const double k2 = std::exp2(zoom);
    view_center = WorldPoint{view_center.x + (ax - cx) / k1 - (ax - cx) / k2,
                             view_center.y + (ay - cy) / k1 - (ay - cy) / k2};
  }
}

void RealMap::move_position(WorldPoint point) {
  me = point;
  origin_label = "ma position";
}

void RealMap::set_position(WorldPoint point) {
  move_position(point);
  clear_routes();
  drop_route();
}

void RealMap::route_to_point(WorldPoint point) {
  set_place(picked_point(point));
  request_route(*place);
}

void RealMap::go_back_to_place() {
  if (!place_back) return;
  PlaceBack back = std::move(*place_back);
  place_back.reset();
  set_place(std::move(back.place));
  dest = std::move(back.dest);
  set_routes(std::move(back.routes));
  selected = std::min(back.selected, routes_.empty() ? 0 : routes_.size() - 1);
  // Back in view, as when they came.
  std::vector<WorldPoint> pts;
  for (const RouteInfo& route : routes_) pts.insert(pts.end(), route.points.begin(), route.points.end());
  fit_view(pts);
}
