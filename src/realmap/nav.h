// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "community/report.h"
#include "services/route_info.h"
#include "services/world_point.h"

// Which itinerary: the version of the list it came in (RealMap's), and its place there.
struct ItineraryKey {
  uint64_t list = 0;
  size_t index = 0;
  friend bool operator==(const ItineraryKey&, const ItineraryKey&) = default;
};

// The running drive on a real itinerary.
struct Nav {
  RouteInfo route;        // a copy of the itinerary being driven
  std::string dest_name;  // empty when none was known
  double progress = 0;    // metres along the route
  double started = 0;     // clock when the drive started
  float speed = 0;        // km/h
  // Where report positions lie along `route` (`along` scans the whole polyline, and the drive, the
  // remaining time and the alert ask it for every report every frame). Emptied when `route` changes.
  mutable std::vector<std::pair<WorldPoint, std::optional<double>>> along_cache;
  ItineraryKey key;  // what `route` is drawn under
  std::vector<uint32_t> reroute_asked;  // blocking reports the router was already asked to avoid
  double driven_before = 0;             // metres driven on the itineraries a reroute replaced
};

// A closed road reopens this long (simulated seconds) after it was reported; until then the drive stops
// before it.
inline constexpr double closure_lasts = 300.0;
// How far before a closed road the car stops, in metres.
inline constexpr double closure_stop_margin = 30.0;

// A community report on the real map.
struct GeoReport {
  std::string author;  // "Vous" for the user's own
  WorldPoint pos;
  double created = 0;  // clock time of creation; may lie in the past
  uint32_t id = 0;
  uint32_t thanks = 0;
  ReportKind kind = ReportKind::Jam;
};
