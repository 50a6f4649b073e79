// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One candidate itinerary of the simulated city.
struct RouteOption {
  std::vector<size_t> nodes;  // first = start node, last = destination
  std::vector<size_t> edges;  // driving order, one fewer than nodes
  std::string main_street;    // the street carrying the largest share of the length
  unsigned report_hits = 0;   // (report, route edge) pairs where the report sits on the edge
  float duration = 0;         // s, infinite when an edge is closed
  float length = 0;           // m
  float slow_length = 0;      // m in dense traffic
};

// Summary of the last completed trip.
struct Arrival {
  std::string destination;
  float minutes = 0;
  float length = 0;  // m driven
};
