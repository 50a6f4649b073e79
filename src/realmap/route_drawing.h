// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "realmap/nav.h"
#include "services/route_info.h"

// An itinerary is drawn for the screen, not for its data: at each zoom level only the points that move the
// line by half a screen point or more. Made once per itinerary and level, when first drawn there.
class RouteDrawings {
 public:
  static constexpr int max_level = 22;

  // The indices of `route`'s points kept at `zoom` (its level rounded up, so the line is never off by half
  // a point or more): the first and the last always. `key` names the itinerary; another route under the
  // same key is never asked for.
  const std::vector<uint32_t>& kept(ItineraryKey key, const RouteInfo& route, double zoom);

 private:
  struct Entry {
    ItineraryKey key;
    std::array<std::optional<std::vector<uint32_t>>, max_level + 1> levels;
  };
  std::vector<Entry> entries_;  // the few itineraries shown lately
};
