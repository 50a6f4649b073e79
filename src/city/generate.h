#pragma once
#include "city/city.h"
#include "city/city_config.h"

// Builds the city of a recipe. Deterministic: every random draw comes from the recipe's seed.
City generate(const CityConfig& config);
