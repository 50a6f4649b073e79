// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "realmap/nav.h"
#include "services/route_info.h"

// How many reports lie on each listed itinerary. Finding one report on a route scans the whole polyline,
// so the counts are made again only when the itineraries or the reports change, not every frame.
class ItineraryCounts {
 public:
  // The counts for `routes` (at `version`, which changes with them) and `reports`, recounted when either
  // differs from the last call: another version or another list of report ids. A report never moves.
  const std::vector<size_t>& of(const std::vector<RouteInfo>& routes, uint64_t version,
                                const std::vector<GeoReport>& reports);

 private:
  bool counted_ = false;
  uint64_t version_ = 0;
  std::vector<uint32_t> reports_;
  std::vector<size_t> counts_;
};
