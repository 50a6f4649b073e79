// What the real map's side panel and cards do, called by the panel (real_side_panel.cpp) and the cards
// (real_overlays.cpp).
#include <algorithm>
#include <string>

#include "realmap/city_shortcuts.h"
#include "realmap/real_map.h"

void RealMap::choose_shortcut(size_t index) {
  const CityShortcut& c = city_shortcuts[index];
  city = index;
  me = world_from_lon_lat(c.lon, c.lat);
  origin_label = "Centre de " + std::string(c.name);
  view_center = me;
  zoom = 13;
  routes.clear();
  hits.clear();
  reports.clear();
  set_place(std::nullopt);
  drop_requests();  // every answer in flight was asked about the city left behind
  follow = false;
}

void RealMap::clear_search() {
  hits.clear();
  query.clear();
  searching = false;  // results of a search still in flight would undo the clearing
}

void RealMap::set_travel_mode(uint8_t next) {
  if (mode == next) return;
  mode = next;
  if (place && (!routes.empty() || routing)) request_route(PlaceHit(*place));
}

void RealMap::zoom_in() { zoom = std::clamp(zoom + 1, 3.0, 19.0); }

void RealMap::zoom_out() { zoom = std::clamp(zoom - 1, 3.0, 19.0); }

void RealMap::recentre() {
  follow = true;
  if (zoom < 15) zoom = 16;
}
