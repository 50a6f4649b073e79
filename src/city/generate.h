// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "city/city.h"
#include "city/city_config.h"

// Builds the city of a recipe whose grid has at least 2 x 2 points. Deterministic: every random draw
// comes from the recipe's seed, in a fixed order.
City generate(const CityConfig& config);
