// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cmath>

// A position on the 256-unit Web-Mercator square of zoom 0: x eastwards from longitude −180°,
// y southwards from the projection's northern limit.
struct WorldPoint {
  double x = 0;
  double y = 0;
  friend constexpr bool operator==(WorldPoint, WorldPoint) = default;
};

// Latitude is clamped to ±85° so the poles stay finite.
inline WorldPoint world_from_lon_lat(double lon, double lat) {
  double phi = std::fmin(std::fmax(lat, -85.0), 85.0) * 0.017453292519943295;
  const double pi = 3.141592653589793;
  return {(lon + 180.0) / 360.0 * 256.0, (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / pi) * 0.5 * 256.0};
}

inline double lon_of(WorldPoint p) { return p.x / 256.0 * 360.0 - 180.0; }

inline double lat_of(WorldPoint p) {
  const double pi = 3.141592653589793;
  return std::atan(std::sinh(pi * (1.0 - 2.0 * p.y / 256.0))) * 57.29577951308232;
}
