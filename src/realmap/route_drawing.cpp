// SPDX-License-Identifier: GPL-3.0-or-later
#include "realmap/route_drawing.h"

#include <algorithm>
#include <cmath>

#include "services/route_geometry.h"

namespace {
constexpr size_t max_entries = 8;  // the itineraries listed and the one driven, with room to spare
}  // namespace

const std::vector<uint32_t>& RouteDrawings::kept(ItineraryKey key, const RouteInfo& route, double zoom) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (it == entries_.end()) {
    if (entries_.size() >= max_entries) entries_.erase(entries_.begin());
    entries_.push_back(Entry{key, {}});
    it = entries_.end() - 1;
  }
  const double up = std::ceil(zoom);
  const int level = std::isfinite(up) ? static_cast<int>(std::clamp(up, 0.0, double(max_level))) : max_level;
  std::optional<std::vector<uint32_t>>& kept = it->levels[static_cast<size_t>(level)];
  // Half a screen point at the level, in world units (a world unit is 2^level points there).
  if (!kept) kept = simplified(route.points, 0.5 / std::exp2(level));
  return *kept;
}
