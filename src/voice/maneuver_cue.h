// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string_view>

#include "route/turn.h"

// The next maneuver of a drive as the voice tells it, filled in alike by both maps. Its views stay valid
// for the frame that fills it.
struct ManeuverCue {
  uint64_t id = 0;               // the same maneuver keeps its id as the car nears it
  Turn turn = Turn::Straight;
  std::string_view street;       // the way it leads onto ("Rue de Rivoli"); may be empty
  std::string_view ref;          // that way's road number ("A 6"); may be empty
  std::string_view exit;         // the junction's numbered exit ("12"); may be empty
  unsigned roundabout_exit = 0;  // the exit a roundabout takes, 1 the first; 0 when none is known
  double distance = 0;           // metres from the car to it
};
