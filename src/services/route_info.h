// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "services/world_point.h"
#include "route/turn.h"

// One maneuver of an itinerary.
struct Step {
  std::string text;    // French instruction shown to the driver
  double at = 0;       // metres from the start where the step begins, on the scale of `cumulative`
  double speed = 9;    // metres per second on the step, 1 to 36
  Turn turn = Turn::Straight;
  // What the voice says of it: the way it leads onto, by name and by number, the junction's numbered exit
  // and a roundabout's exit (1 the first; 0 for any other step); each empty when the router gave none.
  std::string road{}, ref{}, exit{};
  unsigned roundabout_exit = 0;
};

// One itinerary; distances in metres along the ground, times in seconds.
struct RouteInfo {
  std::vector<WorldPoint> points;   // the polyline, at least 2 points
  std::vector<double> cumulative;   // distance from the start to each point; first 0, non-decreasing
  double length = 0;                // last value of `cumulative`
  double duration = 0;              // the service's travel time (0 when absent)
  std::string summary;              // the first leg's summary, usually main road names (may be empty)
  std::vector<Step> steps;          // in driving order
};
