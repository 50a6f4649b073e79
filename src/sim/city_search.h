#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "city/city.h"

// What a destination query finds in the city: the places whose folded name or category holds the folded
// query, then each street bearing it once, with the node its row leads to (the first node of its middle edge).
struct CityMatches {
  std::vector<size_t> places;  // indices into City::places, in their order
  struct Street {
    std::string_view name;  // the city's own
    size_t node;
  };
  std::vector<Street> streets;  // in the order of their first edge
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
