// SPDX-License-Identifier: GPL-3.0-or-later
#include "realmap/itinerary_counts.h"

#include <algorithm>

#include "services/route_geometry.h"

const std::vector<size_t>& ItineraryCounts::of(const std::vector<RouteInfo>& routes, uint64_t version,
                                               const std::vector<GeoReport>& reports) {
  const bool same_reports = std::equal(reports.begin(), reports.end(), reports_.begin(), reports_.end(),
                                       [](const GeoReport& r, uint32_t id) { return r.id == id; });
  if (counted_ && version == version_ && same_reports) return counts_;

  counted_ = true;
  version_ = version;
  reports_.clear();
  for (const GeoReport& r : reports) reports_.push_back(r.id);
  counts_.assign(routes.size(), 0);
  for (size_t i = 0; i < routes.size(); ++i)
    for (const GeoReport& r : reports) counts_[i] += along(routes[i], r.pos).has_value();
  return counts_;
}
