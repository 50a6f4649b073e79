#include "realmap/itinerary_counts.h"

#include <algorithm>

#include "services/route_geometry.h"

RouteIdentity identity_of(const RouteInfo& route) {
  RouteIdentity id{route.points.data(), route.points.size(), route.length, route.duration, {}};
  constexpr size_t n = RouteIdentity::samples;
  if (!route.points.empty())
    for (size_t k = 0; k < n; ++k) id.sampled[k] = route.points[k * (route.points.size() - 1) / (n - 1)];
  return id;
}

const std::vector<size_t>& ItineraryCounts::of(const std::vector<RouteInfo>& routes,
                                               const std::vector<GeoReport>& reports) {
  const auto same_routes = [&] {
    return routes_.size() == routes.size() &&
           std::equal(routes.begin(), routes.end(), routes_.begin(), [](const RouteInfo& r, const RouteIdentity& k) { return k == identity_of(r); });
  };
  const auto same_reports = [&] {
    return reports_.size() == reports.size() &&
           std::equal(reports.begin(), reports.end(), reports_.begin(),
                      [](const GeoReport& r, uint32_t id) { return r.id == id; });
  };
  if (same_routes() && same_reports()) return counts_;

  routes_.clear();
  for (const RouteInfo& r : routes) routes_.push_back(identity_of(r));
  reports_.clear();
  for (const GeoReport& r : reports) reports_.push_back(r.id);
  counts_.assign(routes.size(), 0);
  for (size_t i = 0; i < routes.size(); ++i)
    for (const GeoReport& r : reports) counts_[i] += along(routes[i], r.pos).has_value();
  return counts_;
}
