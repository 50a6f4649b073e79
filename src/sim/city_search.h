// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "city/city.h"

// How a query found what it lists: held as written, or, when nothing holds it, within one edit of the
// words of a name (MatchKind::Near, listed under "Résultats approchants").
enum class MatchKind : uint8_t { Exact, Near };
// A folded query shorter than this (in characters) is never looked for within one edit.
inline constexpr size_t near_match_min_chars = 4;

// What a destination query finds in the city: the places whose folded name or category holds the folded
// query, then each street bearing it once, with the node its row leads to (the first node of its middle edge).
// When that finds nothing and the query is long enough: the places and streets with as many consecutive
// words of their folded name as the query has words, within one edit of it ("eifel": "Tour Eiffel").
struct CityMatches {
  MatchKind kind = MatchKind::Exact;
  std::vector<size_t> places;  // indices into City::places, in their order
  struct Street {
    std::string_view name;  // the city's own
    size_t node;
  };
  std::vector<Street> streets;  // in the order of their first edge
  bool empty() const { return places.empty() && streets.empty(); }
};
CityMatches find_matches(const City& city, std::string_view query);

// The matches of the query the panel shows, found again only when the query or the city changes (a city
// is read-only once generated: its version says which one it is): the panel lists them every frame
// without folding every name.
class MatchCache {
 public:
  const CityMatches& matches(const City& city, uint64_t city_version, std::string_view query);

 private:
  std::string query_;
  uint64_t city_ = 0;
  bool valid_ = false;
  CityMatches matches_;
};
