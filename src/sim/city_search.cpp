#include "sim/city_search.h"

#include <algorithm>

#include "common/utf8.h"

CityMatches find_matches(const City& city, std::string_view query) {
  CityMatches out;
  const std::string f = fold(query);
  for (size_t i = 0; i < city.places.size(); ++i) {
    const Place& p = city.places[i];
    if (fold(p.name).find(f) != std::string::npos || fold(p.category).find(f) != std::string::npos)
      out.places.push_back(i);
  }
  for (const Edge& e : city.edges) {
    if (fold(e.name).find(f) == std::string::npos) continue;
    const std::string_view name = e.name;
    if (std::any_of(out.streets.begin(), out.streets.end(), [&](const CityMatches::Street& s) { return s.name == name; }))
      continue;
    std::vector<size_t> same;
    for (size_t k = 0; k < city.edges.size(); ++k)
      if (city.edges[k].name == e.name) same.push_back(k);
    out.streets.push_back({name, city.edges[same[same.size() / 2]].a});
  }
  return out;
}

const CityMatches& MatchCache::matches(const City& city, uint64_t city_version, std::string_view query) {
  if (!valid_ || city_ != city_version || query_ != query) {
    matches_ = find_matches(city, query);
    query_.assign(query);
    city_ = city_version;
    valid_ = true;
  }
  return matches_;
}
