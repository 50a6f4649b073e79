// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/route_geometry.h"

#include <algorithm>
#include <cmath>

double haversine(double lat1, double lon1, double lat2, double lon2) {
  const double rad = 0.017453292519943295;
  const double p1 = lat1 * rad, p2 = lat2 * rad;
  const double dp = (lat2 - lat1) * rad, dl = (lon2 - lon1) * rad;
  const double s = std::sin(dp / 2), t = std::sin(dl / 2);
  // Latitudes beyond the poles (or rounding) can take the sum out of 0…1, where asin has no value.
  const double h = std::fmin(std::fmax(s * s + std::cos(p1) * std::cos(p2) * t * t, 0.0), 1.0);
  return 12742000.0 * std::asin(std::sqrt(h));
}

double ground_distance(WorldPoint a, WorldPoint b) { return haversine(lat_of(a), lon_of(a), lat_of(b), lon_of(b)); }

RoutePoint point_at(const RouteInfo& route, double d) {
  RoutePoint out;
  const size_t n = route.points.size();
  if (n == 0) return out;
  if (n == 1 || route.cumulative.size() != n) {
    out.pos = route.points[0];
    return out;
  }
  const double x = std::clamp(d, 0.0, route.length);
  // The first value ≥ x; on an exact match, the last index holding that value.
  auto it = std::lower_bound(route.cumulative.begin(), route.cumulative.end(), x);
  size_t i = static_cast<size_t>(it - route.cumulative.begin());
  if (it != route.cumulative.end() && *it == x)
    i = static_cast<size_t>(std::upper_bound(route.cumulative.begin(), route.cumulative.end(), x) -
                            route.cumulative.begin()) - 1;
  i = std::clamp<size_t>(i, 1, n - 1);
  const WorldPoint a = route.points[i - 1], b = route.points[i];
  const double span = std::max(route.cumulative[i] - route.cumulative[i - 1], 1e-6);
  const double t = std::clamp((x - route.cumulative[i - 1]) / span, 0.0, 1.0);
  out.pos = WorldPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  float hx = static_cast<float>(b.x - a.x), hy = static_cast<float>(b.y - a.y);
  float len = std::hypot(hx, hy);
  if (len > 0) hx /= len, hy /= len;
  out.heading_x = hx;
  out.heading_y = hy;
  return out;
}

std::optional<double> along(const RouteInfo& route, WorldPoint p) {
  const size_t n = route.points.size();
  if (n < 2 || route.cumulative.size() != n) return std::nullopt;
  const double m = std::cos(lat_of(p) * 0.017453292519943295) * 40075016.686 / 256.0;
  // Only a segment whose box comes within 25 m of p can hold a candidate: the box test skips the
  // others before the exact distance. The slack keeps rounding from ever skipping a true candidate.
  const double reach = 25.0 / m * (1.0 + 1e-6);
  const bool boxed = m > 0 && std::isfinite(reach);
  std::optional<double> best_distance;
  double result = 0;
  for (size_t i = 1; i < n; ++i) {
    const WorldPoint a = route.points[i - 1], b = route.points[i];
    if (boxed && (p.x + reach < std::min(a.x, b.x) || p.x - reach > std::max(a.x, b.x) ||
                  p.y + reach < std::min(a.y, b.y) || p.y - reach > std::max(a.y, b.y)))
      continue;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = a.x + t * dx, cy = a.y + t * dy;
    const double distance = std::hypot(cx - p.x, cy - p.y) * m;
    if (distance < 25.0 && (!best_distance || distance < *best_distance)) {
      best_distance = distance;
      result = route.cumulative[i - 1] + t * (route.cumulative[i] - route.cumulative[i - 1]);
    }
  }
  if (!best_distance) return std::nullopt;
  return result;
}

std::vector<uint32_t> simplified(const std::vector<WorldPoint>& points, double tolerance) {
  const size_t n = points.size();
  std::vector<uint32_t> out;
  if (n == 0) return out;
  if (n <= 2) {
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint32_t>(i));
    return out;
  }
  std::vector<bool> keep(n, false);
  keep[0] = keep[n - 1] = true;
  std::vector<std::pair<size_t, size_t>> spans{{0, n - 1}};
  const double t2 = tolerance * tolerance;
  while (!spans.empty()) {
    const auto [a, b] = spans.back();
    spans.pop_back();
    const WorldPoint pa = points[a], pb = points[b];
    const double dx = pb.x - pa.x, dy = pb.y - pa.y, len2 = dx * dx + dy * dy;
    double worst = -1;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
      const double px = points[i].x - pa.x, py = points[i].y - pa.y;
      double d2;
      if (len2 == 0) {
        d2 = px * px + py * py;
      } else {
        // From the segment, not its line: a point beyond an end is as far as from that end.
        const double u = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
        const double ex = px - u * dx, ey = py - u * dy;
        d2 = ex * ex + ey * ey;
      }
      if (d2 > worst) worst = d2, at = i;
    }
    if (at > a && !(worst < t2)) {
      keep[at] = true;
      if (at - a > 1) spans.emplace_back(a, at);
      if (b - at > 1) spans.emplace_back(at, b);
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (keep[i]) out.push_back(static_cast<uint32_t>(i));
  return out;
}
