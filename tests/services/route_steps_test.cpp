// SPDX-License-Identifier: GPL-3.0-or-later
// The router's steps in French: ramps, merges, forks, exits and "continue" with their road numbers,
// destinations and exit numbers; a roundabout told once with its way out; the U-turn and the roundabout
// with icons of their own.
#include "support/service_samples.h"
#include "services/route_steps.h"

#include <gtest/gtest.h>

#include "services/route_service.h"

namespace {

using nlohmann::json;

RouterStep router(const char* type, const char* modifier, const char* name = "", const char* ref = "",
                  const char* destinations = "", const char* exits = "", unsigned long long exit = 1) {
  return RouterStep{type, modifier, name, ref, destinations, exits, exit};
}

TEST(DescribeStep, RoadNumbersThenNamesThenDestinationsAndTheExitNumber) {
  struct Case {
    RouterStep step;
    std::string text;
    Turn turn;
  } cases[] = {
      {router("off ramp", "slight right", "", "A 6", "Lyon, Orly", "6"), "Prenez la sortie 6 vers Lyon, Orly (A 6)",
       Turn::SlightRight},
      {router("off ramp", "slight right"), "Prenez la sortie vers la route", Turn::SlightRight},
      {router("off ramp", "right", "Quai de Bercy"), "Prenez la sortie vers Quai de Bercy", Turn::Right},
      {router("off ramp", "right", "Autoroute du Soleil", "A 6"), "Prenez la sortie vers A 6", Turn::Right},
      {router("off ramp", "right", "", "", "A 86: Créteil"), "Prenez la sortie vers Créteil (A 86)", Turn::Right},
      {router("off ramp", "right", "", "", "A 86:"), "Prenez la sortie vers A 86", Turn::Right},
      {router("on ramp", "slight right", "", "A 6", "Lyon", "12"), "À la sortie 12, prenez la bretelle vers Lyon (A 6)",
       Turn::SlightRight},
      {router("on ramp", "left", "", "", "Lyon, Orly"), "Prenez la bretelle vers Lyon, Orly", Turn::Left},
      {router("on ramp", "right"), "Prenez la bretelle vers la route", Turn::Right},
      {router("merge", "slight left", "Autoroute du Soleil", "A 6", "Lyon"), "Insérez-vous sur A 6 vers Lyon",
       Turn::SlightLeft},
      {router("merge", "slight left", "", "", "Lyon"), "Insérez-vous vers Lyon", Turn::SlightLeft},
      {router("merge", "slight right"), "Insérez-vous sur la route", Turn::SlightRight},
      {router("fork", "slight left", "", "A 6a", "Lyon, Évry"), "À l'embranchement, restez à gauche sur A 6a vers Lyon, Évry",
       Turn::SlightLeft},
      {router("fork", "right"), "À l'embranchement, restez à droite", Turn::Right},
      {router("fork", "straight", "", "", "Lyon"), "À l'embranchement, continuez vers Lyon", Turn::Straight},
      {router("fork", "slight right", "", "A 10", "", "7"), "À la sortie 7, restez à droite sur A 10", Turn::SlightRight},
      {router("continue", "straight", "Route Nationale 7", "N 7", "Fontainebleau"), "Continuez sur N 7 vers Fontainebleau",
       Turn::Straight},
      {router("continue", "slight left", "Quai de la Loire"), "Serrez à gauche sur Quai de la Loire", Turn::SlightLeft},
      {router("continue", "uturn"), "Faites demi-tour sur la route", Turn::UTurn},
      {router("continue", "straight", "", "A 4", "", "3"), "À la sortie 3, continuez sur A 4", Turn::Straight},
      {router("exit roundabout", "right", "Avenue Foch"), "Quittez le rond-point vers Avenue Foch", Turn::Right},
      {router("exit rotary", "left", "", "D 7", "", "2"), "Quittez le rond-point par la sortie 2 vers D 7", Turn::Left},
      {router("roundabout", "right", "", "", "", "", 3), "Au rond-point, prenez la 3e sortie vers la route",
       Turn::Roundabout},
      {router("rotary", "straight", "", "D 7", "Melun", "", 2), "Au rond-point, prenez la 2e sortie vers Melun (D 7)",
       Turn::Roundabout},
      // The other maneuvers name the way, as they always did.
      {router("turn", "left", "Rue de la Gare", "D 1"), "Tournez à gauche sur Rue de la Gare", Turn::Left},
      {router("turn", "right", "", "D 1", "Melun"), "Tournez à droite sur la route", Turn::Right},
      {router("end of road", "uturn", "Rue de la Gare"), "Faites demi-tour sur Rue de la Gare", Turn::UTurn},
      {router("new name", "straight", "Avenue Foch", "D 1"), "Continuez sur Avenue Foch", Turn::Straight},
  };
  for (const Case& c : cases) {
    Step out;
    describe_step(c.step, nullptr, out);
    EXPECT_EQ(out.text, c.text) << c.step.type << " / " << c.step.ref << " / " << c.step.destinations;
    EXPECT_EQ(out.turn, c.turn) << c.step.type << " / " << c.text;
  }
}

// A roundabout that names no way out takes its exit step's; one that names its own keeps it.
TEST(DescribeStep, ARoundaboutTellsItsWayOut) {
  const RouterStep way_out = router("exit roundabout", "right", "Avenue de Fontainebleau", "D 607");
  Step out;
  describe_step(router("roundabout", "right", "", "", "", "", 3), &way_out, out);
  EXPECT_EQ(out.text, "Au rond-point, prenez la 3e sortie vers D 607");
  EXPECT_EQ(out.turn, Turn::Roundabout);
  describe_step(router("roundabout", "right", "Place de la Nation", "", "", "", 3), &way_out, out);
  EXPECT_EQ(out.text, "Au rond-point, prenez la 3e sortie vers Place de la Nation");

  struct Case {
    const char* before;
    const char* step;
    bool told;
  } cases[] = {
      {"roundabout", "exit roundabout", true}, {"rotary", "exit rotary", true},  {"roundabout", "exit rotary", true},
      {"turn", "exit roundabout", false},      {"roundabout", "turn", false},    {"exit roundabout", "exit roundabout", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(told_before(router(c.before, "right"), router(c.step, "right")), c.told) << c.before << " → " << c.step;
}

TEST(DescribeStep, KeepsWhatTheVoiceSaysOfTheStep) {
  const RouterStep way_out = router("exit roundabout", "right", "Avenue de Fontainebleau", "D 607");
  struct Case {
    RouterStep step;
    const RouterStep* way_out;
    const char* road;
    const char* ref;
    const char* exit;
    unsigned roundabout_exit;
  } cases[] = {
      {router("off ramp", "slight right", "", "A 6;E 15", "Lyon", "12"), nullptr, "", "A 6;E 15", "12", 0},
      {router("turn", "left", "Rue de Rivoli"), nullptr, "Rue de Rivoli", "", "", 0},
      {router("roundabout", "right", "", "", "", "", 3), &way_out, "Avenue de Fontainebleau", "D 607", "", 3},
      {router("roundabout", "right", "Place de la Nation", "", "", "", 2), &way_out, "Place de la Nation", "", "", 2},
      {router("arrive", ""), nullptr, "", "", "", 0},
  };
  for (const Case& c : cases) {
    Step out;
    describe_step(c.step, c.way_out, out);
    EXPECT_EQ(out.road, c.road) << out.text;
    EXPECT_EQ(out.ref, c.ref) << out.text;
    EXPECT_EQ(out.exit, c.exit) << out.text;
    EXPECT_EQ(out.roundabout_exit, c.roundabout_exit) << out.text;
  }
}

// An OSRM v5 answer south of Paris: every step reads with its numbers and destinations, the roundabout's
// exit is told with the roundabout, and the steps after it keep their places along the geometry.
TEST(RouterStepsSample, AMotorwayDriveWithItsExitsAndRoadNumbers) {
  std::optional<std::string> bytes = sample_bytes("osrm_shaped_motorway_exits.json");
  ASSERT_TRUE(bytes);
  const Result<std::vector<RouteInfo>> r = routes_from_bytes(*bytes);
  ASSERT_TRUE(r) << r.error();
  const RouteInfo& info = r.value()[0];
  struct Expected {
    const char* text;
    Turn turn;
  } expected[] = {
      {"Partez sur Rue de Rivoli", Turn::Straight},
      {"Tournez à gauche sur Boulevard de Sébastopol", Turn::Left},
      {"Prenez la bretelle vers Lyon, Orly (A 6)", Turn::SlightRight},
      {"Insérez-vous sur A 6", Turn::SlightLeft},
      {"À l'embranchement, restez à gauche sur A 6a vers Lyon, Évry", Turn::SlightLeft},
      {"Prenez la sortie 6 vers Lyon, Orly (A 6)", Turn::SlightRight},
      {"Continuez sur N 7 vers Fontainebleau", Turn::Straight},
      {"Au rond-point, prenez la 3e sortie vers D 607", Turn::Roundabout},
      {"Faites demi-tour sur Rue de la Gare", Turn::UTurn},
      {"Vous êtes arrivé à destination", Turn::Arrive},
  };
  ASSERT_EQ(info.steps.size(), std::size(expected));
  for (size_t i = 0; i < info.steps.size(); ++i) {
    EXPECT_EQ(info.steps[i].text, expected[i].text) << i;
    EXPECT_EQ(info.steps[i].turn, expected[i].turn) << i;
  }
  // The U-turn starts after the roundabout's 120 m and its exit's 1,500 m, of the 21,320 m the steps cover.
  const double before_uturn = 1200 + 900 + 600 + 8000 + 5000 + 700 + 3000 + 120 + 1500;
  EXPECT_NEAR(info.steps[8].at, before_uturn * info.length / 21320, 1e-6 * info.length);
  EXPECT_NEAR(info.steps[7].speed, 120.0 / 15, 1e-12);
  EXPECT_EQ(info.steps[9].at, info.length);
}

// Lists the router writes with ";" read as a driver reads them; a very long road number is cut.
TEST(RouterStepsSample, ListsAndLongTextsAsTheyAreRead) {
  std::optional<json> answer = sample("osrm_shaped_motorway_exits.json");
  ASSERT_TRUE(answer);
  json& steps = (*answer)["routes"][0]["legs"][0]["steps"];
  steps[5]["ref"] = "A 6;E 15";
  steps[5]["destinations"] = "Lyon;Orly";
  steps[5]["exits"] = "6;6a";
  steps[3]["ref"] = std::string(20'000, '7');
  const Result<std::vector<RouteInfo>> r = routes_from_bytes(answer->dump());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value()[0].steps[5].text, "Prenez la sortie 6, 6a vers Lyon, Orly (A 6, E 15)");
  EXPECT_EQ(r.value()[0].steps[3].text, "Insérez-vous sur " + std::string(254, '7') + "…");
}

}  // namespace
