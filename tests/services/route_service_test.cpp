// SPDX-License-Identifier: GPL-3.0-or-later
// The route service's request text and the reading of its answers: errors, geometry, steps and their
// French phrases, the stretching of the steps over the geometry, and the router's own published answers.
#include "support/service_samples.h"
#include "services/route_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/route_geometry.h"

namespace {

using nlohmann::json;

// An answer built here as a document, read from its bytes as the route thread reads them.
Result<std::vector<RouteInfo>> parse_routes(const json& answer) { return routes_from_bytes(answer.dump()); }

TEST(RouteUrl, ProfileBeforeTheFixedPathAndSixDecimalsLongitudeFirst) {
  const WorldPoint from = world_from_lon_lat(2.3692, 48.8532), to = world_from_lon_lat(2.3522, 48.8566);
  const char* tail = "/route/v1/driving/2.369200,48.853200;2.352200,48.856600"
                     "?overview=full&geometries=geojson&steps=true&alternatives=true";
  EXPECT_EQ(route_url("https://r.example/", TravelMode::Bike, from, to), std::string("https://r.example/routed-bike") + tail);
  EXPECT_EQ(route_url("", TravelMode::Car, from, to), std::string("routed-car") + tail);
  EXPECT_EQ(route_url("", TravelMode::Foot, from, to), std::string("routed-foot") + tail);
  EXPECT_EQ(route_url("", TravelMode::Car, world_from_lon_lat(-0.5792, 44.8378), world_from_lon_lat(-1.5536, 47.2184)),
            "routed-car/route/v1/driving/-0.579200,44.837800;-1.553600,47.218400"
            "?overview=full&geometries=geojson&steps=true&alternatives=true");
}

TEST(TurnOf, ModifierTable) {
  struct Case {
    const char* modifier;
    Turn turn;
  } cases[] = {
      {"left", Turn::Left},          {"right", Turn::Right},           {"slight left", Turn::SlightLeft},
      {"slight right", Turn::SlightRight}, {"sharp left", Turn::SharpLeft}, {"sharp right", Turn::SharpRight},
      {"uturn", Turn::UTurn},        {"straight", Turn::Straight},     {"", Turn::Straight},
      {"Left", Turn::Straight},      {"left ", Turn::Straight},        {"u-turn", Turn::Straight},
  };
  for (const Case& c : cases) EXPECT_EQ(turn_of(c.modifier), c.turn) << c.modifier;
}

std::string error_of(const json& answer) {
  Result<std::vector<RouteInfo>> r = parse_routes(answer);
  return r ? "(ok)" : r.error();
}

// A straight geometry along the equator, `metres` long, in `pieces` segments.
json line(double metres, int pieces = 1) {
  const double degrees = metres / 12742000.0 * 2 * 57.29577951308232;
  json coords = json::array();
  for (int i = 0; i <= pieces; ++i) coords.push_back({degrees * i / pieces, 0.0});
  return {{"type", "LineString"}, {"coordinates", coords}};
}

json answer_with(json route) { return {{"code", "Ok"}, {"routes", json::array({std::move(route)})}}; }

// A code the program knows gets its own French line; any other shows the router's message, or says there is
// no itinerary.
TEST(ParseRoutes, ErrorsComeFromTheServiceOrSayNoItinerary) {
  struct Case {
    const char* answer;
    const char* error;
  } cases[] = {
      {R"({"code": "NoRoute", "message": "Impossible route between points"})", "aucune route ne relie ces deux points"},
      {R"({"code": "InvalidQuery", "message": ""})", "le service d'itinéraires n'a pas compris la demande"},
      {R"({"code": "TooBig"})", "la demande est trop volumineuse pour le service d'itinéraires"},
      {R"({"code": "NoRoute", "message": 42})", "aucune route ne relie ces deux points"},
      {R"({"code": "Unheard", "message": ""})", ""},
      {R"({"code": 200, "message": "code is not a string"})", "code is not a string"},
      {R"({"code": "ok", "routes": []})", "Aucun itinéraire trouvé"},
      {R"({"message": "Everything worked"})", "Everything worked"},
      {R"({"code": "Ok"})", "Aucun itinéraire trouvé"},
      {R"({"code": "Ok", "routes": {}})", "Aucun itinéraire trouvé"},
      {R"({"code": "Ok", "routes": []})", "Aucun itinéraire trouvé"},
      {R"({"code": "Ok", "routes": [{"geometry": {"coordinates": [[2.35, 48.85]]}, "duration": 5}]})",
       "Aucun itinéraire trouvé"},
      {R"({"code": "Ok", "routes": [{"geometry": "_p~iF~ps|U_ulLnnqC", "duration": 5}]})", "Aucun itinéraire trouvé"},
      {R"([{"code": "Ok"}])", "Aucun itinéraire trouvé"},
      {"null", "Aucun itinéraire trouvé"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(json::parse(c.answer)), c.error) << c.answer;
}

TEST(ParseRoutes, ASingleCoordinateRouteIsSkippedAndTheOthersKept) {
  json answer = json::parse(R"({"code": "Ok", "routes": [
      {"geometry": {"coordinates": [[2.35, 48.85]]}, "duration": 1},
      {"geometry": {"coordinates": [[2, 48], "x", [2], [null, 1], [3, 48, 120], [2.5, "48"], [3, 49]]}, "duration": 2}
  ]})");
  Result<std::vector<RouteInfo>> r = parse_routes(answer);
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r.value().size(), 1u);
  const RouteInfo& route = r.value()[0];
  EXPECT_EQ(route.duration, 2);
  ASSERT_EQ(route.points.size(), 3u);  // integers accepted, malformed entries dropped
  EXPECT_EQ(route.points[1], world_from_lon_lat(3, 48));
  ASSERT_EQ(route.cumulative.size(), 3u);
  EXPECT_EQ(route.cumulative[0], 0);
  EXPECT_NEAR(route.cumulative[1], haversine(48, 2, 48, 3), 1e-9);
  EXPECT_NEAR(route.length, haversine(48, 2, 48, 3) + haversine(48, 3, 49, 3), 1e-9);
  EXPECT_EQ(route.length, route.cumulative.back());
  EXPECT_TRUE(route.steps.empty());
  EXPECT_EQ(route.summary, "");
}

json step(const char* type, const char* modifier, json name, json distance, json duration = nullptr) {
  json s = {{"maneuver", {{"type", type}}}};
  if (modifier) s["maneuver"]["modifier"] = modifier;
  if (!name.is_null()) s["name"] = name;
  if (!distance.is_null()) s["distance"] = distance;
  if (!duration.is_null()) s["duration"] = duration;
  return s;
}

TEST(ParseRoutes, StepsAreStretchedOverTheGeometryAndTheArrivalEndsIt) {
  json route = {{"geometry", line(1000, 4)},
                {"duration", 120.5},
                {"legs", {{{"summary", "Rue de Rivoli"},
                           {"steps", {step("depart", nullptr, "Rue de Rivoli", 300, 30),
                                      step("turn", "left", "Rue du Louvre", 600.0, 60),
                                      step("arrive", "right", "Rue du Louvre", 0, 0)}}}}}};
  Result<std::vector<RouteInfo>> r = parse_routes(answer_with(route));
  ASSERT_TRUE(r) << r.error();
  const RouteInfo& info = r.value()[0];
  EXPECT_NEAR(info.length, 1000, 1e-6);
  EXPECT_EQ(info.duration, 120.5);
  EXPECT_EQ(info.summary, "Rue de Rivoli");
  ASSERT_EQ(info.steps.size(), 3u);
  EXPECT_EQ(info.steps[0].at, 0);
  EXPECT_NEAR(info.steps[1].at, 300 * 10.0 / 9.0, 1e-6);
  EXPECT_EQ(info.steps[2].at, info.length);
  EXPECT_EQ(info.steps[2].turn, Turn::Arrive);

  // Without any distance nothing is stretched, but the arrival still sits at the end.
  route["legs"][0]["steps"] = {step("depart", nullptr, "A", nullptr), step("arrive", nullptr, "B", 0)};
  r = parse_routes(answer_with(route));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value()[0].steps[0].at, 0);
  EXPECT_EQ(r.value()[0].steps[1].at, r.value()[0].length);

  // A last step that is not an arrival keeps its stretched place.
  route["legs"][0]["steps"] = {step("depart", nullptr, "A", 450), step("turn", "right", "B", 450)};
  r = parse_routes(answer_with(route));
  ASSERT_TRUE(r) << r.error();
  EXPECT_NEAR(r.value()[0].steps[1].at, r.value()[0].length / 2, 1e-9);
}

TEST(ParseRoutes, StepTextAndTurnByManeuver) {
  struct Case {
    json step;
    std::string text;
    Turn turn;
  } cases[] = {
      {step("depart", "left", "Rue de Rivoli", 10), "Partez sur Rue de Rivoli", Turn::Straight},
      {step("arrive", "left", "Rue de Rivoli", 0), "Vous êtes arrivé à destination", Turn::Arrive},
      {step("fork", "slight right", "A6", 10), "À l'embranchement, restez à droite sur A6", Turn::SlightRight},
      {step("fork", "straight", "A6", 10), "À l'embranchement, restez sur A6", Turn::Straight},
      {step("merge", "slight left", "A6", 10), "Insérez-vous sur A6", Turn::SlightLeft},
      {step("on ramp", "right", "", 10), "Prenez la bretelle vers la route", Turn::Right},
      {step("off ramp", nullptr, "D906", 10), "Prenez la sortie vers D906", Turn::Straight},
      {step("turn", "straight", "Rue Oberkampf", 10), "Continuez sur Rue Oberkampf", Turn::Straight},
      {step("turn", "left", "Rue Oberkampf", 10), phrase(Turn::Left, "Rue Oberkampf"), Turn::Left},
      {step("end of road", "uturn", nullptr, 10), "Faites demi-tour sur la route", Turn::UTurn},
      {step("new name", nullptr, 17, 10), "Continuez sur la route", Turn::Straight},
      {step("continue", "sharp right", "Quai", 10), phrase(Turn::SharpRight, "Quai"), Turn::SharpRight},
      {step("", "", "Quai", 10), "Continuez sur Quai", Turn::Straight},
      {step("rotary", "left", "Place de l'Étoile", 10), "Au rond-point, prenez la 1re sortie vers Place de l'Étoile",
       Turn::Roundabout},
  };
  for (const Case& c : cases) {
    Result<std::vector<RouteInfo>> r =
        parse_routes(answer_with({{"geometry", line(100)}, {"legs", {{{"steps", {c.step}}}}}}));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r.value()[0].steps.size(), 1u);
    EXPECT_EQ(r.value()[0].steps[0].text, c.text) << c.step;
    EXPECT_EQ(r.value()[0].steps[0].turn, c.turn) << c.step;
  }
}

// A U-turn is told as one wherever the turn's own phrase would be used, with its own icon. Maneuvers with
// their own texts keep them.
TEST(ParseRoutes, AUTurnReadsAsOne) {
  struct Case {
    const char* type;
    const char* name;
    std::string text;
    Turn turn;
  } cases[] = {
      {"turn", "Rue Oberkampf", "Faites demi-tour sur Rue Oberkampf", Turn::UTurn},
      {"continue", "Quai de Valmy", "Faites demi-tour sur Quai de Valmy", Turn::UTurn},
      {"end of road", "", "Faites demi-tour sur la route", Turn::UTurn},
      {"new name", "Avenue Foch", "Faites demi-tour sur Avenue Foch", Turn::UTurn},
      {"notification", "Avenue Foch", "Faites demi-tour sur Avenue Foch", Turn::UTurn},
      {"fork", "A6", "À l'embranchement, restez sur A6", Turn::UTurn},
      {"merge", "A6", "Insérez-vous sur A6", Turn::UTurn},
      {"on ramp", "A6", "Prenez la bretelle vers A6", Turn::UTurn},
      {"off ramp", "D906", "Prenez la sortie vers D906", Turn::UTurn},
      {"roundabout", "Avenue Foch", "Au rond-point, prenez la 1re sortie vers Avenue Foch", Turn::Roundabout},
      {"depart", "Rue de Rivoli", "Partez sur Rue de Rivoli", Turn::Straight},
      {"arrive", "Rue de Rivoli", "Vous êtes arrivé à destination", Turn::Arrive},
  };
  for (const Case& c : cases) {
    Result<std::vector<RouteInfo>> r = parse_routes(
        answer_with({{"geometry", line(100)}, {"legs", {{{"steps", {step(c.type, "uturn", c.name, 10)}}}}}}));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value()[0].steps[0].text, c.text) << c.type;
    EXPECT_EQ(r.value()[0].steps[0].turn, c.turn) << c.type;
  }
}

// The router's refusals in French lines of the program's own: NoSegment names the point its message
// gives (0 the start, 1 the destination); a code the program does not know shows the router's message,
// cut at 300 characters. Every refusal is the service's, not the connection's.
TEST(ParseRoutes, TheRoutersRefusalsGetFrenchLines) {
  const std::string long_message(1'000'000, 'm');
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {R"({"code":"NoRoute","message":"Impossible route between points"})", "aucune route ne relie ces deux points"},
      {R"({"code":"NoSegment","message":"Could not find a matching segment for coordinate 0"})",
       "aucune route n'a été trouvée près du départ"},
      {R"({"code":"NoSegment","message":"Could not find a matching segment for coordinate 1"})",
       "aucune route n'a été trouvée près de la destination"},
      {R"({"code":"NoSegment","message":"Could not find a matching segment for any coordinate"})",
       "aucune route n'a été trouvée près de l'un des deux points"},
      {R"({"code":"NoSegment","message":"Could not find a matching segment for coordinate 7"})",
       "aucune route n'a été trouvée près de l'un des deux points"},
      {R"({"code":"NoSegment"})", "aucune route n'a été trouvée près de l'un des deux points"},
      {R"({"code":"InvalidQuery","message":"Query string malformed close to position 28"})",
       "le service d'itinéraires n'a pas compris la demande"},
      {R"({"code":"TooBig","message":"Number of entries 12 is higher than current maximum 10"})",
       "la demande est trop volumineuse pour le service d'itinéraires"},
      {R"({"code":"InvalidValue","message":"Invalid coordinate value."})", "un des points demandés n'est pas valable"},
      {R"({"code":"InvalidUrl","message":"URL string malformed close to position 9"})",
       "le service d'itinéraires a refusé la demande"},
      {R"({"code":"InvalidService","message":"Service rout not found!"})", "le service d'itinéraires a refusé la demande"},
      {R"({"code":"InvalidVersion","message":"Service route not found!"})", "le service d'itinéraires a refusé la demande"},
      {R"({"code":"InvalidOptions","message":"Number of bearings does not match number of coordinates"})",
       "le service d'itinéraires a refusé la demande"},
      {R"({"code":"DisabledDataset","message":"Max. number of datasets reached"})", "Max. number of datasets reached"},
      {R"({"code":"DisabledDataset"})", "Aucun itinéraire trouvé"},
      {R"({"code":"Overloaded","message":")" + long_message + R"("})", std::string(299, 'm') + "…"},
  };
  for (const Case& c : cases) {
    Result<std::vector<RouteInfo>> r = routes_from_bytes(c.body);
    ASSERT_FALSE(r) << c.body.substr(0, 80);
    EXPECT_EQ(r.error(), c.error) << c.body.substr(0, 80);
    EXPECT_EQ(r.kind(), FailureKind::Refused) << c.body.substr(0, 80);
  }
}

TEST(ParseRoutes, RoundaboutOrdinalFromTheExitNumber) {
  struct Case {
    json exit;
    const char* ordinal;
  } cases[] = {{3, "3e"}, {nullptr, "1re"}, {1, "1re"}, {2, "2e"}, {0, "0e"},
               {-2, "1re"}, {2.5, "1re"}, {"3", "1re"}, {12, "12e"}};
  for (const Case& c : cases) {
    json s = step("roundabout", "right", "Avenue Foch", 40);
    if (!c.exit.is_null()) s["maneuver"]["exit"] = c.exit;
    Result<std::vector<RouteInfo>> r = parse_routes(answer_with({{"geometry", line(100)}, {"legs", {{{"steps", {s}}}}}}));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value()[0].steps[0].text, std::string("Au rond-point, prenez la ") + c.ordinal + " sortie vers Avenue Foch")
        << c.exit;
    EXPECT_EQ(r.value()[0].steps[0].turn, Turn::Roundabout);
  }
}

// No more itineraries than the panel lists: the router's first three, in its order.
TEST(ParseRoutes, AtMostTheItinerariesTheProgramShows) {
  json routes = json::array();
  for (int i = 1; i <= 5; ++i) routes.push_back({{"geometry", line(100 * i)}, {"duration", i}});
  routes.insert(routes.begin(), json{{"geometry", {{"coordinates", {{2.35, 48.85}}}}}, {"duration", 0}});  // skipped
  Result<std::vector<RouteInfo>> r = parse_routes({{"code", "Ok"}, {"routes", routes}});
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r.value().size(), max_itineraries);
  for (size_t i = 0; i < max_itineraries; ++i) EXPECT_EQ(r.value()[i].duration, static_cast<double>(i + 1)) << i;
}

// A point of the geometry or a waypoint off the Earth makes the answer unreadable; the bounds themselves read.
TEST(ParseRoutes, CoordinatesOffTheEarthAreUnreadable) {
  struct Case {
    json coordinates;
    json waypoint;
    bool readable;
  } cases[] = {
      {{{2.35, 48.85}, {2.36, 48.86}}, {2.35, 48.85}, true},
      {{{180, 90}, {-180, -90}}, {-180, 90}, true},
      {{{2.35, 48.85}, {180.5, 48.86}}, {2.35, 48.85}, false},
      {{{2.35, -90.01}, {2.36, 48.86}}, {2.35, 48.85}, false},
      {{{2.35, 48.85}, {2.36, 48.86}, {-200, 0}}, {2.35, 48.85}, false},
      {{{2.35, 48.85}, {2.36, 48.86}}, {2.35, 95}, false},
      {{{2.35, 48.85}, {2.36, 48.86}}, {720, 0}, false},
      {{{2.35, 48.85}, {2.36, 48.86}}, {"2.35", "95"}, true},  // not a point: not read
  };
  for (const Case& c : cases) {
    json answer = answer_with({{"geometry", {{"type", "LineString"}, {"coordinates", c.coordinates}}}, {"duration", 60}});
    answer["waypoints"] = {{{"name", "A"}, {"location", {2.35, 48.85}}}, {{"name", "B"}, {"location", c.waypoint}}};
    Result<std::vector<RouteInfo>> r = parse_routes(answer);
    EXPECT_EQ(r.ok(), c.readable) << c.coordinates << " " << c.waypoint;
    if (!r) {
      EXPECT_EQ(r.error(), "réponse illisible");
      EXPECT_EQ(r.kind(), FailureKind::Unusable);
    }
  }
}

// The router's texts are cut where they are read: a name of 20,000 characters leaves a step of a few
// hundred, a summary keeps 255.
TEST(ParseRoutes, LongTextsAreCutWhereTheyAreRead) {
  const std::string huge(20'000, 'x');
  json route = {{"geometry", line(100)},
                {"legs", {{{"summary", huge}, {"steps", {step("turn", "left", huge, 10), step("depart", nullptr, huge, 0)}}}}}};
  Result<std::vector<RouteInfo>> r = parse_routes(answer_with(route));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value()[0].summary, std::string(254, 'x') + "…");
  EXPECT_EQ(r.value()[0].steps[0].text, phrase(Turn::Left, std::string(254, 'x') + "…"));
  EXPECT_EQ(r.value()[0].steps[1].text, "Partez sur " + std::string(254, 'x') + "…");
}

TEST(ParseRoutes, SpeedFromDistanceAndDurationWithinOneToThirtySix) {
  struct Case {
    json distance, duration;
    double speed;
  } cases[] = {
      {100, 10, 10},     {152.3, 15.6, 152.3 / 15.6}, {100, 0.5, 9},  {100, 0.6, 36},  {1, 10, 1},
      {100, nullptr, 9}, {100, "10", 9},              {nullptr, 10, 1}, {"100", 10, 1}, {100, -4, 9},
  };
  for (const Case& c : cases) {
    Result<std::vector<RouteInfo>> r = parse_routes(
        answer_with({{"geometry", line(100)}, {"legs", {{{"steps", {step("turn", "left", "X", c.distance, c.duration)}}}}}}));
    ASSERT_TRUE(r) << r.error();
    EXPECT_NEAR(r.value()[0].steps[0].speed, c.speed, 1e-12) << c.distance << " " << c.duration;
  }
}

// Values of the wrong type never escape as exceptions: they count as absent.
TEST(ParseRoutes, FieldsOfTheWrongTypeCountAsAbsent) {
  const char* answers[] = {
      R"({"code":"Ok","routes":[{"geometry":{"coordinates":[[0,0],[0.001,0]]},"duration":"12","legs":[{"summary":5,"steps":[
          {"maneuver":"turn","name":["x"],"distance":"12","duration":[]},
          {"maneuver":{"type":3,"modifier":{"a":1},"exit":"2"}},
          "not a step", null, 4]}]}]})",
      R"({"code":"Ok","routes":[{"geometry":{"coordinates":[[0,0],[0.001,0]]},"legs":{"steps":[]}}]})",
      R"({"code":"Ok","routes":[{"geometry":{"coordinates":[[0,0],[0.001,0]]},"legs":["leg"]}]})",
      R"({"code":"Ok","routes":[{"geometry":{"coordinates":[[0,0],[0.001,0]]},"legs":[{"steps":{"0":{}}}]}]})",
      R"({"code":"Ok","routes":[7, {"geometry":{"coordinates":[[0,0],[0.001,0]]},"legs":[]}]})",
  };
  for (const char* text : answers) {
    Result<std::vector<RouteInfo>> r = Failure{"not run"};
    ASSERT_NO_THROW(r = parse_routes(json::parse(text))) << text;
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r.value().size(), 1u);
    const RouteInfo& info = r.value()[0];
    EXPECT_EQ(info.duration, 0);
    EXPECT_EQ(info.summary, "");
    for (const Step& s : info.steps) {
      EXPECT_EQ(s.text, "Continuez sur la route");
      EXPECT_EQ(s.at, 0);
    }
  }
}


TEST(RouterSamples, TheServicesOwnRouteObjectAndAnswers) {
  std::optional<json> route = sample("osrm_docs_route_object_geojson.json");
  std::optional<json> code = sample("osrm_docs_response_code.json");
  std::optional<json> waypoint = sample("osrm_docs_waypoint.json");
  std::optional<json> step_sample = sample("osrm_docs_routestep.json");
  std::optional<json> roundabout = sample("osrm_text_instructions_roundabout_exit_name.json");
  ASSERT_TRUE(route && code && waypoint && step_sample && roundabout);

  // "Ok" with a message but without routes.
  EXPECT_EQ(error_of(*code), "Aucun itinéraire trouvé");

  json answer = answer_with(*route);
  answer["waypoints"] = {*waypoint, *waypoint};
  Result<std::vector<RouteInfo>> r = parse_routes(answer);
  ASSERT_TRUE(r) << r.error();
  const RouteInfo& info = r.value()[0];
  ASSERT_EQ(info.points.size(), 4u);
  EXPECT_EQ(info.points[3], world_from_lon_lat(120.3, 10.0));
  EXPECT_NEAR(info.length, 3 * haversine(10, 120, 10, 120.1), 1e-6);  // its own "distance" (90) is not used
  EXPECT_EQ(info.duration, 300);
  EXPECT_TRUE(info.steps.empty());
  EXPECT_EQ(info.summary, "");

  json with_steps = *route;
  with_steps["legs"][0]["steps"] = {*step_sample, (*roundabout)["step"]};
  r = parse_routes(answer_with(with_steps));
  ASSERT_TRUE(r) << r.error();
  const std::vector<Step>& steps = r.value()[0].steps;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].text, phrase(Turn::Right, "Lortzingstraße"));
  EXPECT_EQ(steps[0].turn, Turn::Right);
  EXPECT_NEAR(steps[0].speed, 152.3 / 15.6, 1e-12);
  EXPECT_EQ(steps[1].text, "Au rond-point, prenez la 1re sortie vers Way Name");
  EXPECT_EQ(steps[1].speed, 9);  // no duration
  EXPECT_NEAR(steps[1].at, r.value()[0].length, 1e-6);  // the only distance was the first step's
}

TEST(RouterSamples, ARealLongRouteWithRoundaboutsAndRotaries) {
  std::optional<json> answer = sample("osrm_route_portugal_to_korea_excerpt.json");
  ASSERT_TRUE(answer);

  // Asked without an overview, it has no geometry to draw or drive.
  EXPECT_EQ(error_of(*answer), "Aucun itinéraire trouvé");

  // With a geometry through its maneuvers, every step reads.
  json coords = json::array();
  for (const json& s : (*answer)["routes"][0]["legs"][0]["steps"]) coords.push_back(s["maneuver"]["location"]);
  (*answer)["routes"][0]["geometry"] = {{"type", "LineString"}, {"coordinates", coords}};
  Result<std::vector<RouteInfo>> r = parse_routes(*answer);
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r.value().size(), 1u);
  const RouteInfo& info = r.value()[0];
  EXPECT_EQ(info.duration, 563351.6);
  EXPECT_EQ(info.summary, "京新高速, «Урал»");
  // A road is named by its number, else its name; the exits of a roundabout and of a rotary, which their
  // own steps told, are no steps of their own.
  struct Expected {
    std::string text;
    Turn turn;
  } expected[] = {
      {"Partez sur 금강로", Turn::Straight},
      {"Continuez sur 인삼로", Turn::Straight},
      {"Prenez la bretelle vers la route", Turn::SlightLeft},
      {"Continuez sur la route", Turn::Straight},
      {"À l'embranchement, restez à droite", Turn::SlightRight},
      {"Insérez-vous sur 35", Turn::SlightLeft},
      {"Prenez la sortie vers la route", Turn::SlightRight},
      {phrase(Turn::Left, "la route"), Turn::Left},
      {"Prenez la sortie vers AH1", Turn::SlightRight},
      {"Au rond-point, prenez la 1re sortie vers AH1", Turn::Roundabout},
      {"Continuez sur G30", Turn::Straight},
      {"Au rond-point, prenez la 4e sortie vers Турлыханова/М38", Turn::Roundabout},
      {"Vous êtes arrivé à destination", Turn::Arrive},
  };
  ASSERT_EQ(info.steps.size(), std::size(expected));
  for (size_t i = 0; i < info.steps.size(); ++i) {
    EXPECT_EQ(info.steps[i].text, expected[i].text) << i;
    EXPECT_EQ(info.steps[i].turn, expected[i].turn) << i;
    EXPECT_GE(info.steps[i].speed, 1) << i;
    EXPECT_LE(info.steps[i].speed, 36) << i;
    if (i) {
      EXPECT_GE(info.steps[i].at, info.steps[i - 1].at) << i;
    }
  }
  EXPECT_NEAR(info.steps[1].speed, 649.5 / 36, 1e-12);
  EXPECT_NEAR(info.steps[9].speed, 24.8 / 2.2, 1e-12);  // the roundabout's own, not its exit's
  EXPECT_EQ(info.steps[12].speed, 9);  // the arrival's duration is 0
  EXPECT_EQ(info.steps[12].at, info.length);
  // The exit's distance still counts: the step after it starts where it ends.
  const double before_continue =
      9956.7 + 649.5 + 805.9 + 254.2 + 522.5 + 29691.7 + 1321.2 + 2104.6 + 1987 + 24.8 + 13711.5;
  EXPECT_NEAR(info.steps[10].at, before_continue * info.length / 314974.0, 1e-6 * info.length);
  EXPECT_NEAR(info.steps[1].at, 9956.7 * info.length / 314974.0, 1e-6 * info.length);
}

}  // namespace

// The answer's bytes read straight into itineraries: a key written twice counts its last, integers read to
// the limits of 64 bits; what is not JSON is unreadable, and so are a byte-order mark, an integer beyond
// 64 bits and a nesting deeper than the reader takes.
TEST(RoutesFromBytes, ReadWhatTheReaderTakesAndRefuseTheRest) {
  const std::string route =
      R"({"geometry":{"coordinates":[[2.35,48.85],[2.36,48.86]]},"duration":%D,"legs":[{"summary":"A","steps":[)"
      R"({"name":"Rue","distance":100,"duration":10,"maneuver":{"type":"roundabout","exit":%E}}]}]})";
  auto answer = [&](const std::string& duration, const std::string& exit) {
    std::string r = route;
    r.replace(r.find("%D"), 2, duration);
    r.replace(r.find("%E"), 2, exit);
    return R"({"code":"Ok","routes":[)" + r + "]}";
  };
  Result<std::vector<RouteInfo>> plain = routes_from_bytes(answer("600", "2"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain.value()[0].duration, 600);
  EXPECT_EQ(plain.value()[0].steps[0].text, "Au rond-point, prenez la 2e sortie vers Rue");

  Result<std::vector<RouteInfo>> widest = routes_from_bytes(answer("-9223372036854775808", "18446744073709551615"));
  ASSERT_TRUE(widest);
  EXPECT_EQ(widest.value()[0].duration, -9223372036854775808.0);
  EXPECT_EQ(widest.value()[0].steps[0].text, "Au rond-point, prenez la 18446744073709551615e sortie vers Rue");

  Result<std::vector<RouteInfo>> twice = routes_from_bytes(R"({"code":"NoRoute","code":"Ok","routes":[)" +
                                                           route.substr(0, route.find("%D")) + R"(1,"duration":2})" +
                                                           "]}");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice.value()[0].duration, 2);

  for (const std::string& broken :
       {std::string(), std::string("{"), answer("600", "2") + "x", answer("1e400", "2"),
        std::string("{\"code\":\"\xff\"}"), "\xEF\xBB\xBF" + answer("600", "2"),
        answer("123456789012345678901234567890", "2"), answer("600", "18446744073709551616"),
        answer("-9223372036854775809", "2"),
        R"({"code":"Ok","deep":)" + std::string(70'000, '[') + std::string(70'000, ']') + R"(,"routes":[)" +
            route.substr(0, route.find("%D")) + "1}]}"}) {
    Result<std::vector<RouteInfo>> r = routes_from_bytes(broken);
    ASSERT_FALSE(r) << broken.substr(0, 80);
    EXPECT_EQ(r.error(), "réponse illisible") << broken.substr(0, 80);
  }
}
