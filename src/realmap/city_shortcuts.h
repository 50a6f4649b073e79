// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <string_view>

// The real map's city shortcuts ("Ville"), in menu order.
struct CityShortcut {
  std::string_view name;
  double lat;
  double lon;
};

inline constexpr std::array<CityShortcut, 12> city_shortcuts{{
    {"Paris", 48.8566, 2.3522},      {"Lyon", 45.7578, 4.832},       {"Marseille", 43.2965, 5.3698},
    {"Bordeaux", 44.8378, -0.5792},  {"Toulouse", 43.6047, 1.4442},  {"Lille", 50.6292, 3.0573},
    {"Nantes", 47.2184, -1.5536},    {"Strasbourg", 48.5734, 7.7521}, {"Nice", 43.7102, 7.262},
    {"Montpellier", 43.6108, 3.8767}, {"Rennes", 48.1173, -1.6778},  {"Bruxelles", 50.8503, 4.3517},
}};
