// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "services/world_point.h"

// A found or picked place.
struct PlaceHit {
  std::string name;      // short name shown first
  std::string detail;    // address line under the name (may be empty)
  std::string category;  // the service's place type, underscores as spaces (may be empty)
  WorldPoint pos;
};
