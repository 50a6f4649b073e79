// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "services/route_info.h"
#include "services/world_point.h"

// Great-circle distance in metres between two positions given in degrees (haversine, Earth radius 6,371 km).
double haversine(double lat1, double lon1, double lat2, double lon2);

// Metres between two world points along the ground.
double ground_distance(WorldPoint a, WorldPoint b);

struct RoutePoint {
  WorldPoint pos;
  float heading_x = 0;  // unit heading, x east, y south; zero on a segment without length
  float heading_y = 0;
};

// Where the route is after d metres, and which way it points there.
RoutePoint point_at(const RouteInfo& route, double d);

// Distance along the route of p, or nothing when p lies 25 m or more from it.
std::optional<double> along(const RouteInfo& route, WorldPoint p);

// The points a line keeps when no point may move it by `tolerance` or more (Douglas–Peucker, in world
// units): their indices in order, always the first and the last.
std::vector<uint32_t> simplified(const std::vector<WorldPoint>& points, double tolerance);
