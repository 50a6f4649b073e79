// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The router's steps told in French: what one step says, and which steps go untold.
#include <string>
#include <string_view>

#include "route/turn.h"
#include "services/route_info.h"

// What the router says of one step (OSRM v5's RouteStep and its StepManeuver), its texts cut where they
// are read; every text is empty when absent.
struct RouterStep {
  std::string type, modifier;       // the maneuver's
  std::string name;                 // the way's name
  std::string ref;                  // its road numbers ("A 6")
  std::string destinations;         // where it leads, maybe after road numbers ("A 6: Lyon, Orly")
  std::string exits;                // the number of the junction's exit ("6")
  unsigned long long exit = 1;      // a roundabout's exit taken: the maneuver's "exit" when a whole number ≥ 0
};

// The Turn of a maneuver modifier ("left", "slight right", "uturn"…); anything else goes straight.
Turn turn_of(std::string_view modifier);

// A step's instruction and icon. Ramps, merges, forks, the way out of a roundabout and "continue" name
// the road by its number, else its name, say where it leads and give the exit's number when there is
// one ("Prenez la sortie 6 vers Lyon, Orly (A 6)"); a roundabout names its way out in the same words,
// taken from `way_out` when the step names none; other maneuvers name the way ("la route" unnamed).
void describe_step(const RouterStep& step, const RouterStep* way_out, Step& out);

// Whether `step` only leaves the roundabout that `before` took, whose exit that step already told.
bool told_before(const RouterStep& before, const RouterStep& step);
