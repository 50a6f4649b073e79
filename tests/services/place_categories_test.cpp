// SPDX-License-Identifier: GPL-3.0-or-later
// The French names of the geocoder's place categories: the table's shape, and what a result shows for
// a pair it knows, one it lacks and none.
#include "services/place_categories.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/utf8.h"

namespace {

TEST(PlaceCategories, TheTableCoversTheCommonClassesSortedWithoutRepeats) {
  const std::span<const PlaceCategory> table = place_categories();
  EXPECT_GE(table.size(), 150u);
  std::set<std::string_view> classes;
  for (size_t i = 0; i < table.size(); ++i) {
    const PlaceCategory& c = table[i];
    classes.insert(c.cls);
    EXPECT_FALSE(c.french.empty()) << c.cls << "/" << c.type;
    EXPECT_TRUE(is_valid_utf8(c.french)) << c.cls << "/" << c.type;
    EXPECT_EQ(c.french.find('_'), std::string_view::npos) << c.french;
    EXPECT_EQ(trim(c.french), c.french) << c.french;
    if (i > 0) {
      const PlaceCategory& b = table[i - 1];
      EXPECT_TRUE(b.cls < c.cls || (b.cls == c.cls && b.type < c.type)) << b.cls << "/" << b.type << " then " << c.cls
                                                                        << "/" << c.type;
    }
  }
  for (const char* cls : {"amenity", "shop", "tourism", "leisure", "highway", "railway", "place", "building",
                          "historic", "natural", "public_transport"})
    EXPECT_TRUE(classes.count(cls)) << cls;
}

TEST(PlaceCategories, APairTheTableKnowsIsFrenchAnyOtherShowsItsType) {
  struct Case {
    const char* cls;
    const char* type;
    const char* shown;
  } cases[] = {
      {"tourism", "museum", "musée"},
      {"man_made", "tower", "tour"},
      {"highway", "bus_stop", "arrêt de bus"},
      {"amenity", "place_of_worship", "lieu de culte"},
      {"leisure", "park", "parc"},
      {"shop", "bakery", "boulangerie"},
      {"place", "city", "ville"},
      {"building", "yes", "bâtiment"},
      {"railway", "station", "gare"},
      {"public_transport", "station", "station"},
      {"aeroway", "aerodrome", "aéroport"},
      {"waterway", "waterfall", "cascade"},
      {"amenity", "museum", "museum"},                       // a type under another class than the table's
      {"shop", "e_cigarette__store", "e cigarette  store"},  // unknown: every "_" a space
      {"", "bus_stop", "bus stop"},                          // no class
      {"Tourism", "museum", "museum"},                       // classes are lower case
      {"tourism", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(place_category(c.cls, c.type), c.shown) << c.cls << "/" << c.type;
}

TEST(PlaceCategories, AnUnknownTypeIsCutAsAName) {
  const std::string shown = place_category("shop", std::string(20'000, 'x'));
  EXPECT_EQ(shown, std::string(254, 'x') + "…");
}

}  // namespace
