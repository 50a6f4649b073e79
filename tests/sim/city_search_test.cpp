// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "sim/city_search.h"
#include "support/hand_city.h"

namespace {

// Five edges on a line: "Rue Verte" three times (its row leads to its middle edge's first node), then
// "Quai Vert" and one "Rue Bleue"; the one place, "Maison", on node 0.
City line_city() {
  return hand_city({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}},
                   {{0, 1, 0, 0, "Rue Verte"},
                    {1, 2, 0, 0, "Rue Verte"},
                    {2, 3, 0, 0, "Quai Vert"},
                    {3, 4, 0, 0, "Rue Verte"},
                    {4, 5, 0, 0, "Rue Bleue"}});
}

TEST(CityMatches, EachStreetOnceLeadingToItsMiddleEdgeAndAccentsFolded) {
  const City city = line_city();
  const CityMatches m = find_matches(city, "VERT");
  EXPECT_TRUE(m.places.empty());
  ASSERT_EQ(m.streets.size(), 2u);
  EXPECT_EQ(m.streets[0].name, "Rue Verte");
  EXPECT_EQ(m.streets[0].node, 1u);  // edges 0, 1, 3: the middle one, edge 1, starts at node 1
  EXPECT_EQ(m.streets[1].name, "Quai Vert");
  EXPECT_EQ(find_matches(city, "MAÎSON").places, std::vector<size_t>{0});
}

// The cache finds again when the query or the city changes, not otherwise.
TEST(CityMatches, TheCacheFollowsTheQueryAndTheCity) {
  City city = line_city();
  MatchCache cache;
  const CityMatches* first = &cache.matches(city, 1, "bleue");
  ASSERT_EQ(first->streets.size(), 1u);
  EXPECT_EQ(&cache.matches(city, 1, "bleue"), first);
  EXPECT_EQ(cache.matches(city, 1, "verte").streets.size(), 1u);
  city.edges[4].name = "Rue Verte";  // another city, in the same storage
  const CityMatches& again = cache.matches(city, 2, "verte");
  ASSERT_EQ(again.streets.size(), 1u);
  EXPECT_EQ(again.streets[0].node, 3u);  // now edges 0, 1, 3, 4: the middle one, edge 3
}

// Places with the catalogue's kind of names after "Maison" (place 0), on a short line of streets.
City named_city() {
  City city = hand_city({{0, 0}, {100, 0}, {200, 0}, {300, 0}},
                        {{0, 1, 0, 0, "Avenue Gustave-Eiffel"}, {1, 2, 0, 0, "Rue de la Gare"}, {2, 3, 0, 0, "Quai Vert"}});
  city.places.push_back(Place{"Tour Eiffel", "Monument", "E", 1, {}});
  city.places.push_back(Place{"Sacré-Cœur", "Monument", "S", 2, {}});
  city.places.push_back(Place{"Gare de l'Est", "Gare", "G", 3, {}});
  return city;
}

std::vector<std::string_view> street_names(const CityMatches& m) {
  std::vector<std::string_view> out;
  for (const CityMatches::Street& s : m.streets) out.push_back(s.name);
  return out;
}

// Nothing holds the query: names with a word, or as many words as the query, one edit away from it.
TEST(CityMatches, NearMissesWithinOneEditOfAWordWhenNothingHoldsTheQuery) {
  struct Case {
    const char* query;
    MatchKind kind;
    std::vector<size_t> places;
    std::vector<std::string_view> streets;
  };
  const City city = named_city();
  const Case cases[] = {
      {"eifel", MatchKind::Near, {1}, {"Avenue Gustave-Eiffel"}},  // one letter missing
      {"gares", MatchKind::Near, {3}, {"Rue de la Gare"}},         // one letter more
      {"EIFFLE", MatchKind::Near, {1}, {"Avenue Gustave-Eiffel"}},  // the last two swapped, any case
      {"Tour Eifel", MatchKind::Near, {1}, {}},                    // two words against two words
      {"tour  eifel", MatchKind::Near, {1}, {}},                   // however far apart the query's words
      {"gustave eifel", MatchKind::Near, {}, {"Avenue Gustave-Eiffel"}},
      {"coeyr", MatchKind::Near, {2}, {}},   // "cœur" folds to "coeur"
      {"gaer", MatchKind::Near, {3}, {"Rue de la Gare"}},
      {"gxer", MatchKind::Exact, {}, {}},    // two edits: nothing
      {"eifl", MatchKind::Exact, {}, {}},    // two missing
      {"vrt", MatchKind::Exact, {}, {}},     // three characters: never looked for near
      {"qa i", MatchKind::Exact, {}, {}},    // four with the space, but no run of two words near it
      {"monumant", MatchKind::Exact, {}, {}},  // categories are looked for as written only
  };
  for (const Case& c : cases) {
    const CityMatches m = find_matches(city, c.query);
    EXPECT_EQ(m.kind, c.kind) << c.query;
    EXPECT_EQ(m.places, c.places) << c.query;
    EXPECT_EQ(street_names(m), c.streets) << c.query;
  }
}

// What holds the query is listed as before, the near misses left out; a near street leads where its row did.
TEST(CityMatches, AnExactMatchHidesTheNearOnes) {
  const City city = named_city();
  struct Case {
    const char* query;
    std::vector<size_t> places;
    std::vector<std::string_view> streets;
  };
  const Case cases[] = {
      {"eiffel", {1}, {"Avenue Gustave-Eiffel"}},
      {"coeur", {2}, {}},
      {"gare", {3}, {"Rue de la Gare"}},  // and its category
      {"monument", {1, 2}, {}},
      {"vert", {}, {"Quai Vert"}},
      {"rue de la", {}, {"Rue de la Gare"}},
  };
  for (const Case& c : cases) {
    const CityMatches m = find_matches(city, c.query);
    EXPECT_EQ(m.kind, MatchKind::Exact) << c.query;
    EXPECT_EQ(m.places, c.places) << c.query;
    EXPECT_EQ(street_names(m), c.streets) << c.query;
  }
  const CityMatches near = find_matches(city, "gaer");
  ASSERT_EQ(near.streets.size(), 1u);
  EXPECT_EQ(near.streets[0].node, 1u);  // its one edge, 1-2
}

}  // namespace
