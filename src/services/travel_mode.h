// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>

// How the itineraries are travelled; the router has one profile for each.
enum class TravelMode : uint8_t { Car, Bike, Foot };

inline constexpr std::array<TravelMode, 3> all_travel_modes = {TravelMode::Car, TravelMode::Bike, TravelMode::Foot};
