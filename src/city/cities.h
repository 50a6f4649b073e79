// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <vector>

#include "city/city_config.h"

namespace cities {

// The seven built-in city recipes. Entry 0 is the start-up city; the order is the index users select by.
std::vector<CityConfig> all();

}  // namespace cities
