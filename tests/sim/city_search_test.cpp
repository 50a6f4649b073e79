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

}  // namespace
