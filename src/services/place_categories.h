// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <span>
#include <string>
#include <string_view>

// The French name of an OSM class/type pair as the geocoder returns it: "tourism", "museum" → "musée".
struct PlaceCategory {
  std::string_view cls, type, french;
};

// Every pair the program names, sorted by class then type (byte order) without repeats.
std::span<const PlaceCategory> place_categories();

// What a place's category line shows: the French name of its pair, or, for a pair the table lacks, the
// type itself with every "_" turned into a space (cut as a name). Without a type, nothing.
std::string place_category(std::string_view cls, std::string_view type);
