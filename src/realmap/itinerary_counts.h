#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "realmap/nav.h"
#include "services/route_info.h"

// Which itinerary a RouteInfo holds, told cheaply: where its points are kept, how many, nine of them spread
// along it, its length and duration. Another line with the same identity would need all of these alike.
struct RouteIdentity {
  static constexpr size_t samples = 9;
  const WorldPoint* points;
  size_t size;
  double length, duration;
  WorldPoint sampled[samples];  // the first, the last and seven between
  friend bool operator==(const RouteIdentity&, const RouteIdentity&) = default;
};
RouteIdentity identity_of(const RouteInfo& route);

// How many reports lie on each listed itinerary. Finding one report on a route scans the whole polyline,
// so the counts are made again only when the itineraries or the reports change, not every frame.
class ItineraryCounts {
 public:
  // The counts for `routes` and `reports`, recounted when either differs from the last call: another
  // itinerary (RouteIdentity) or another list of report ids. A report never moves.
  const std::vector<size_t>& of(const std::vector<RouteInfo>& routes, const std::vector<GeoReport>& reports);

 private:
  std::vector<RouteIdentity> routes_;
  std::vector<uint32_t> reports_;
  std::vector<size_t> counts_;
};
