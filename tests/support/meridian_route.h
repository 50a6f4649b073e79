// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "services/route_geometry.h"
#include "services/route_info.h"
#include "services/world_point.h"

// A hand-made itinerary due north along a meridian, a point every `spacing` metres, measured the way the
// route service measures its answers (haversine). Distances along it are thus close to the metres asked.
inline RouteInfo meridian_route(double length, double duration = 600, double lon = 2.3692, double lat = 48.8532,
                                double spacing = 100) {
  const double metres_per_degree = 6371000.0 * 3.141592653589793 / 180.0;
  const int segments = static_cast<int>(std::ceil(length / spacing));
  RouteInfo r;
  for (int i = 0; i <= segments; ++i) {
    const double lat_i = lat + std::min(i * spacing, length) / metres_per_degree;
    r.points.push_back(world_from_lon_lat(lon, lat_i));
    const double prev_lat = lat + std::min((i - 1) * spacing, length) / metres_per_degree;
    r.cumulative.push_back(i == 0 ? 0.0 : r.cumulative.back() + haversine(prev_lat, lon, lat_i, lon));
  }
  r.length = r.cumulative.back();
  r.duration = duration;
  return r;
}

// The same itinerary moved `metres` to the east: far enough from the first one for `along` to miss it.
inline RouteInfo shifted_east(RouteInfo r, double metres) {
  const double dx = metres / (std::cos(lat_of(r.points[0]) * 0.017453292519943295) * 40075016.686 / 256.0);
  for (WorldPoint& p : r.points) p.x += dx;
  return r;
}
