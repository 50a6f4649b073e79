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

namespace {

// FNV-1a over what the matches are read from, each text closed by its length.
struct Fingerprint {
  uint64_t h = 14695981039346656037ull;
  void add(uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
  void add(std::string_view s) {
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    add(static_cast<uint64_t>(s.size()));
  }
};

uint64_t fingerprint(const City& city) {
  Fingerprint f;
  for (const Place& p : city.places) {
    f.add(p.name);
    f.add(p.category);
    f.add(static_cast<uint64_t>(p.node));
  }
  for (const Edge& e : city.edges) {
    f.add(e.name);
    f.add(static_cast<uint64_t>(e.a));
  }
  return f.h;
}

}  // namespace

const CityMatches& MatchCache::matches(const City& city, std::string_view query) {
  const uint64_t now = fingerprint(city);
  if (!valid_ || city_ != now || query_ != query) {
    matches_ = find_matches(city, query);
    query_.assign(query);
    city_ = now;
    valid_ = true;
  }
  return matches_;
}
