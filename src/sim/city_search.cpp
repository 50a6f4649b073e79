// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/city_search.h"

#include <algorithm>

#include "common/one_edit.h"
#include "common/utf8.h"

namespace {

// The places, then the streets once each, that `found` says hold the query, in the city's order.
template <class PlaceFound, class NameFound>
CityMatches collect(const City& city, PlaceFound place_found, NameFound name_found) {
  CityMatches out;
  for (size_t i = 0; i < city.places.size(); ++i)
    if (place_found(city.places[i])) out.places.push_back(i);
  for (const Edge& e : city.edges) {
    const std::string_view name = e.name;
    if (std::any_of(out.streets.begin(), out.streets.end(), [&](const CityMatches::Street& s) { return s.name == name; }))
      continue;
    if (!name_found(name)) continue;
    std::vector<size_t> same;
    for (size_t k = 0; k < city.edges.size(); ++k)
      if (city.edges[k].name == e.name) same.push_back(k);
    out.streets.push_back({name, city.edges[same[same.size() / 2]].a});
  }
  return out;
}

// Where each word of a folded text begins and ends.
struct Word {
  size_t begin, end;
};
std::vector<Word> words_of(std::u32string_view text) {
  std::vector<Word> out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == U' ') {
      ++i;
      continue;
    }
    const size_t begin = i;
    while (i < text.size() && text[i] != U' ') ++i;
    out.push_back({begin, i});
  }
  return out;
}

// A folded query for the near search: its words, one space apart.
struct NearQuery {
  std::u32string text;
  size_t words = 0;
};
NearQuery near_query(std::string_view query) {
  const std::u32string folded = code_points(fold(query));
  NearQuery q;
  for (const Word& w : words_of(folded)) {
    if (q.words++ > 0) q.text += U' ';
    q.text.append(folded, w.begin, w.end - w.begin);
  }
  return q;
}

// Some run of as many consecutive words of the folded name as the query has lies within one edit of it.
bool near_name(std::string_view name, const NearQuery& q) {
  const std::u32string folded = code_points(fold(name));
  const std::vector<Word> words = words_of(folded);
  const std::u32string_view text = folded;
  for (size_t i = 0; i + q.words <= words.size(); ++i) {
    const size_t begin = words[i].begin, end = words[i + q.words - 1].end;
    if (within_one_edit(text.substr(begin, end - begin), q.text)) return true;
  }
  return false;
}

}  // namespace

CityMatches find_matches(const City& city, std::string_view query) {
  const std::string f = fold(query);
  const auto holds = [&](std::string_view text) { return fold(text).find(f) != std::string::npos; };
  CityMatches out = collect(
      city, [&](const Place& p) { return holds(p.name) || holds(p.category); }, holds);
  if (!out.empty()) return out;
  const NearQuery q = near_query(query);
  if (q.text.size() < near_match_min_chars) return out;
  const auto near = [&](std::string_view name) { return near_name(name, q); };
  out = collect(city, [&](const Place& p) { return near(p.name); }, near);
  if (!out.empty()) out.kind = MatchKind::Near;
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
