// SPDX-License-Identifier: GPL-3.0-or-later
// What the services' answers put on screen, through whole headless frames against loopback stand-ins:
// texts of any length are cut before the interface sees them (a name of 20,000 characters once aborted
// Dear ImGui, "Too many vertices in ImDrawList using 16-bit indices"), lists hold no more than was asked
// for, a place off the Earth is unreadable, and categories read in French.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "kit/paint.h"
#include "realmap/real_map.h"
#include "support/app_ui.h"
#include "support/service_stubs.h"

namespace {

using nlohmann::json;

size_t characters(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The longest text the frame laid out.
size_t longest_text(const UiProbe& probe) {
  size_t most = 0;
  for (const std::string& t : probe.texts) most = std::max(most, characters(t));
  return most;
}

struct Screen : StandInApp {
  Screen() { run(); }
  ImVec2 map_centre() {
    return ImVec2((rm().map_rect.min.x + rm().map_rect.max.x) / 2, (rm().map_rect.min.y + rm().map_rect.max.y) / 2);
  }
  void search(std::string_view text) {
    ASSERT_TRUE(click("real-query"));
    ui.type(text);
    run();
    ASSERT_TRUE(click("Rechercher"));
    ASSERT_TRUE(run_until([&] { return !rm().searching; }));
    run(3);
  }
};

json place(const std::string& name, const std::string& display, const char* lat = "48.8606", const char* lon = "2.3376") {
  return {{"place_id", 1}, {"lat", lat}, {"lon", lon}, {"category", "tourism"}, {"type", "museum"},
          {"name", name},  {"display_name", display}};
}

TEST(ServiceTexts, AReverseNameOfTwentyThousandCharactersIsCutBeforeItIsShown) {
  Screen s;
  s.stubs.set_reverse({{"lat", "48.8565"}, {"lon", "2.3524"}, {"display_name", std::string(20'000, 'H') + ", Rue, Paris"}});
  s.click_at(s.map_centre() + ImVec2(120, -80));
  ASSERT_TRUE(s.run_until([&] { return s.rm().place && s.rm().place->name != "Lieu sélectionné"; }));
  s.run(3);  // the place card laid out and rendered
  EXPECT_EQ(s.rm().place->name, std::string(254, 'H') + "…");
  EXPECT_EQ(s.rm().place->detail, "Rue, Paris");
  EXPECT_LE(longest_text(s.ui.probe), 300u);
}

TEST(ServiceTexts, ASearchResultOfThirtyThousandCharactersIsCutBeforeItIsShown) {
  Screen s;
  s.stubs.set_search(json::array({place(std::string(30'000, 'L'), "Louvre, " + std::string(30'000, 'R') + ", Paris")}));
  s.search("Louvre");
  ASSERT_EQ(s.rm().hits.size(), 1u);
  EXPECT_EQ(characters(s.rm().hits[0].name), 255u);
  EXPECT_EQ(characters(s.rm().hits[0].detail), 255u);
  EXPECT_EQ(s.rm().hits[0].category, "musée");
  // The row shows the name fitted to its width; a click on it opens the place's card with the name whole.
  const auto number = std::find(s.ui.probe.texts.begin(), s.ui.probe.texts.end(), "1");
  ASSERT_LT(number + 1, s.ui.probe.texts.end());
  ASSERT_TRUE(s.click(*(number + 1)));
  s.run(3);
  ASSERT_TRUE(s.rm().place);
  EXPECT_TRUE(s.shows("musée"));
  EXPECT_LE(longest_text(s.ui.probe), 300u);
}

TEST(ServiceTexts, ARouterMessageOfOneMegabyteIsCutBeforeItIsShown) {
  Screen s;
  s.stubs.set_raw("/routed-", R"({"code":"Overloaded","message":")" + std::string(1'000'000, 'M') + R"("})", 400);
  s.rm().place = PlaceHit{"Musée du Louvre", "Rue de Rivoli", "musée", world_from_lon_lat(2.337644, 48.8606111)};
  s.run();
  ASSERT_TRUE(s.click("Itinéraire"));
  ASSERT_TRUE(s.run_until([&] { return !s.rm().routing; }));
  s.run(3);
  ASSERT_TRUE(s.rm().route_error);
  EXPECT_EQ(*s.rm().route_error, "Itinéraire impossible : " + std::string(299, 'M') + "…");
  EXPECT_TRUE(s.shows(*s.rm().route_error));
}

TEST(ServiceTexts, TheSearchListsNoMoreThanItAskedFor) {
  Screen s;
  json many = json::array();
  for (int i = 0; i < 20; ++i) many.push_back(place("Musée " + std::to_string(i), "Musée, Paris"));
  s.stubs.set_search(many);
  s.search("musée");
  ASSERT_EQ(s.rm().hits.size(), 8u);
  EXPECT_EQ(s.rm().hits[7].name, "Musée 7");
  EXPECT_TRUE(s.shows("Musée 7"));
  EXPECT_FALSE(s.shows("Musée 8"));
}

// A place off the Earth is an unreadable answer, not a connection to check.
TEST(ServiceTexts, APlaceOffTheEarthIsUnreadable) {
  Screen s;
  s.stubs.set_search(json::array({place("Louvre", "Louvre, Paris"), place("Ailleurs", "Ailleurs", "48.8", "200.5")}));
  s.search("Louvre");
  const std::string line = "Recherche impossible (réponse illisible).";
  EXPECT_EQ(s.rm().status, line);
  EXPECT_TRUE(s.shows(line));
  EXPECT_TRUE(s.rm().hits.empty());
}

}  // namespace
