// SPDX-License-Identifier: GPL-3.0-or-later
// The real-map mode through whole headless frames, its geocoder and router played by loopback stand-ins:
// searching, picking and naming places, asking for itineraries, the city shortcuts, the context menu,
// the attribution and the zoom limits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <regex>
#include <thread>

#include "kit/paint.h"
#include "shell/ravelune_app.h"
#include "services/place_search.h"
#include "services/route_geometry.h"
#include "support/app_ui.h"
#include "support/headless_ui.h"
#include "support/meridian_route.h"
#include "support/service_stubs.h"

namespace {

class RealMapUi : public ::testing::Test, public StandInApp {
 protected:
  std::shared_ptr<std::atomic<int>> posted = std::make_shared<std::atomic<int>>(0);  // answers of search and reverse jobs, counted as they ask for a repaint

  void SetUp() override {
    rm().repaint = [count = posted] { ++*count; };  // jobs may outlive the test
    run();
  }

  ImVec2 map_centre() {
    return ImVec2((rm().map_rect.min.x + rm().map_rect.max.x) / 2, (rm().map_rect.min.y + rm().map_rect.max.y) / 2);
  }
  ImVec2 screen(WorldPoint w) {
    const double k = std::exp2(rm().zoom);
    const ImVec2 c = map_centre();
    return ImVec2(static_cast<float>(c.x + (w.x - rm().view_center.x) * k),
                  static_cast<float>(c.y + (w.y - rm().view_center.y) * k));
  }
  WorldPoint world(ImVec2 s) {
    const double k = std::exp2(rm().zoom);
    const ImVec2 c = map_centre();
    return WorldPoint{rm().view_center.x + (s.x - c.x) / k, rm().view_center.y + (s.y - c.y) / k};
  }

  void search(std::string_view text) {
    ASSERT_TRUE(click("real-query"));
    ui.type(text);
    run();
    ASSERT_TRUE(click("Rechercher"));
  }
  void search_and_wait() {
    search("musée");
    ASSERT_TRUE(run_until([&] { return rm().hits.size() == 3; }));
  }
  void route_to_first_result() {
    search_and_wait();
    ASSERT_TRUE(click("Musée du Louvre"));
    ASSERT_TRUE(click("Itinéraire"));
    ASSERT_TRUE(run_until([&] { return !rm().routes().empty(); }));
  }
  bool any_text(const std::regex& pattern) const {
    for (const std::string& t : ui.probe.texts)
      if (std::regex_match(t, pattern)) return true;
    return false;
  }
  size_t count_text(std::string_view text) const {
    return static_cast<size_t>(std::count(ui.probe.texts.begin(), ui.probe.texts.end(), text));
  }
};

TEST_F(RealMapUi, SearchListsNumberedResultsAndFitsTheView) {
  search("10 rue de l'église");
  EXPECT_TRUE(rm().searching);
  ASSERT_TRUE(run_until([&] { return rm().hits.size() == 3; }));
  EXPECT_FALSE(rm().searching);
  EXPECT_FALSE(rm().status);

  std::vector<ServiceStubs::Request> asked = stubs.requests_to("/search");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target.rfind("/search?q=10%20rue%20de%20l%27%C3%A9glise&format=jsonv2&limit=8&accept-language=fr"
                                  "&viewbox=",
                                  0),
            0u)
      << asked[0].target;
  auto header = [&](const char* name) {
    auto it = asked[0].headers.find(name);
    return it == asked[0].headers.end() ? std::string("(none)") : it->second;
  };
  EXPECT_EQ(header("User-Agent"), "Ravelune/0.1 (application de navigation de bureau)");
  EXPECT_EQ(header("Accept-Language"), "fr");

  // Numbered rows, the unnamed result titled by its address's first piece; addresses cut at 48 characters,
  // the cut marked.
  const std::vector<std::string> expected{"1", "Musée du Louvre", "Rue de Rivoli, Quartier Saint-Germain-l'Auxerroi…",
                                          "2", "Cathédrale Notre-Dame de Paris", "6, Parvis Notre-Dame - Place Jean-Paul II, Quart…",
                                          "3", "Jardin du Luxembourg", "Rue de Médicis, Quartier de l'Odéon, Paris 6e Ar…"};
  auto first = std::find(ui.probe.texts.begin(), ui.probe.texts.end(), "1");
  ASSERT_NE(first, ui.probe.texts.end());
  ASSERT_GE(static_cast<size_t>(ui.probe.texts.end() - first), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(first[static_cast<std::ptrdiff_t>(i)], expected[i]) << i;
  EXPECT_EQ(rm().hits[0].category, "musée");
  EXPECT_EQ(rm().hits[1].category, "lieu de culte");

  // The view sits on the middle of the three and closer than the city view.
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const PlaceHit& h : rm().hits) {
    x0 = std::min(x0, h.pos.x), x1 = std::max(x1, h.pos.x);
    y0 = std::min(y0, h.pos.y), y1 = std::max(y1, h.pos.y);
  }
  EXPECT_NEAR(rm().view_center.x, (x0 + x1) / 2, 1e-12);
  EXPECT_NEAR(rm().view_center.y, (y0 + y1) / 2, 1e-12);
  EXPECT_GT(rm().zoom, 13);
  EXPECT_LE(rm().zoom, 17);
}

TEST_F(RealMapUi, AResultRowSelectsThePlaceAndEffacerEmptiesTheList) {
  search_and_wait();
  rm().zoom = 14;
  ASSERT_TRUE(click("Musée du Louvre"));
  ASSERT_TRUE(rm().place);
  EXPECT_EQ(rm().place->name, "Musée du Louvre");
  EXPECT_EQ(rm().view_center, rm().hits[0].pos);
  EXPECT_EQ(rm().zoom, 15);
  run();
  EXPECT_TRUE(shows("musée"));
  EXPECT_TRUE(shows("Rue de Rivoli, Quartier Saint-Germain-l'Auxerrois, Paris 1er Arrondissement, Paris"));
  EXPECT_TRUE(any_text(std::regex("À [0-9]+,[0-9] km de ma position"))) << "no distance line";

  ASSERT_TRUE(click("Effacer"));
  EXPECT_TRUE(rm().hits.empty());
  EXPECT_TRUE(rm().query.empty());
  run();
  EXPECT_FALSE(ui.probe.items.count("Effacer"));
  EXPECT_TRUE(rm().place);  // the card stays
}

TEST_F(RealMapUi, ACityShortcutMovesTheViewAndThePositionAndForgetsTheRest) {
  rm().hits = {PlaceHit{"Musée du Louvre", "", "", world_from_lon_lat(2.337644, 48.8606111)}};
  rm().set_routes(std::vector<RouteInfo>(2));
  rm().place = rm().hits[0];
  rm().reports.push_back(GeoReport{"Camille", rm().me, 0, 99, 0, ReportKind::Police});
  rm().zoom = 16;
  rm().follow = true;
  run();
  ASSERT_TRUE(click("real-city"));
  run();  // the list is placed once it has been measured
  ASSERT_TRUE(click("Lyon"));
  const WorldPoint lyon = world_from_lon_lat(4.832, 45.7578);
  EXPECT_EQ(rm().city, 1u);
  EXPECT_EQ(rm().me, lyon);
  EXPECT_EQ(rm().view_center, lyon);
  EXPECT_EQ(rm().zoom, 13);
  EXPECT_EQ(rm().origin_label, "Centre de Lyon");
  EXPECT_TRUE(rm().hits.empty());
  EXPECT_TRUE(rm().routes().empty());
  EXPECT_TRUE(rm().reports.empty());
  EXPECT_FALSE(rm().place);
  EXPECT_FALSE(rm().follow);

  // The next place is measured from there.
  click_at(map_centre() + ImVec2(100, 0));
  run();
  EXPECT_TRUE(any_text(std::regex("À [0-9,]+ k?m de Centre de Lyon"))) << "no distance line";
}

TEST_F(RealMapUi, ItineraryCardsAndTheirSteps) {
  route_to_first_result();
  ASSERT_EQ(rm().routes().size(), 2u);
  EXPECT_EQ(rm().selected, 0u);
  EXPECT_FALSE(rm().routing);
  std::vector<ServiceStubs::Request> asked = stubs.requests_to("/routed-car/route/v1/driving/");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target, "/routed-car/route/v1/driving/2.369200,48.853200;2.337644,48.860611"
                             "?overview=full&geometries=geojson&steps=true&alternatives=true");

  rm().reports.clear();  // the count below is about these cards, not the simulated community
  run();
  EXPECT_TRUE(shows("Itinéraires · Voiture"));
  EXPECT_EQ(count_text("Le plus rapide"), 1u);
  EXPECT_TRUE(shows("+1 min"));  // 40 s slower
  EXPECT_TRUE(shows("Par Rue de Rivoli, Boulevard de Sébastopol"));
  EXPECT_EQ(count_text("0 signalements sur le trajet"), 2u);
  EXPECT_TRUE(shows("10 min"));

  rm().reports.push_back(GeoReport{"Camille", rm().routes()[0].points[1], rm().clock, 98, 0, ReportKind::Jam});
  run();
  EXPECT_TRUE(shows("1 signalement sur le trajet"));

  ASSERT_TRUE(click("itinerary 1"));
  EXPECT_EQ(rm().selected, 1u);

  ASSERT_TRUE(click("Voir les étapes"));
  EXPECT_TRUE(rm().show_steps);
  run();
  EXPECT_TRUE(shows("Partez sur Rue de Rivoli"));
  EXPECT_TRUE(shows("Tournez à gauche sur la route"));
  EXPECT_TRUE(shows("Au rond-point, prenez la 2e sortie vers Boulev…"));  // 46 characters, the cut marked
  EXPECT_TRUE(shows("Vous êtes arrivé à destination"));
  ASSERT_TRUE(click("Masquer les étapes"));
  run();
  EXPECT_FALSE(shows("Partez sur Rue de Rivoli"));
}

TEST_F(RealMapUi, AlternativesWithinTwentyNineSecondsShowNoDifference) {
  stubs.set_route_durations({600, 629});
  route_to_first_result();
  run();
  EXPECT_EQ(count_text("Le plus rapide"), 1u);
  EXPECT_FALSE(any_text(std::regex("\\+.*")));
}

// The router lists its itineraries by weight, not by duration: the tag goes on the shortest wherever it
// stands, the first of equals, and every difference is counted from it in the minutes the cards show.
TEST_F(RealMapUi, TheFastestTagGoesOnTheShortestItineraryWhereverTheRouterListsIt) {
  struct Case {
    std::vector<double> seconds;
    std::vector<std::string> cards;  // times and tags between the heading and "Démarrer"
  } cases[] = {
      {{1500, 1380}, {"25 min", "+2 min", "23 min", "Le plus rapide"}},
      {{4440, 4380, 4390}, {"1 h 14", "+1 min", "1 h 13", "Le plus rapide", "1 h 13"}},
      {{600, 640}, {"10 min", "Le plus rapide", "11 min", "+1 min"}},
  };
  for (const Case& c : cases) {
    stubs.set_route_durations(c.seconds);
    route_to_first_result();
    run();
    const auto begin = std::find_if(ui.probe.texts.begin(), ui.probe.texts.end(),
                                    [](const std::string& t) { return t.starts_with("Itinéraires · "); });
    const auto end = std::find(begin, ui.probe.texts.end(), "Démarrer");
    std::vector<std::string> cards;
    const std::regex shown("[0-9]+ min|[0-9]+ h [0-9]{2}|\\+.*|Le plus rapide");
    for (auto t = begin; t != end; ++t)
      if (std::regex_match(*t, shown)) cards.push_back(*t);
    EXPECT_EQ(cards, c.cards) << c.seconds[0];
    ASSERT_TRUE(click("Fermer"));
    run();
  }
}

TEST_F(RealMapUi, ChangingTheModeOfTravelAsksAgainOnlyWithItinerariesShown) {
  search_and_wait();
  ASSERT_TRUE(click("Musée du Louvre"));
  const uint64_t seq = rm().seq;
  ASSERT_TRUE(click("À pied"));
  EXPECT_EQ(rm().mode, TravelMode::Foot);
  EXPECT_EQ(rm().seq, seq);
  EXPECT_FALSE(rm().routing);

  ASSERT_TRUE(click("Itinéraire"));
  ASSERT_TRUE(run_until([&] { return !rm().routes().empty(); }));
  EXPECT_EQ(stubs.requests_to("/routed-foot/").size(), 1u);
  run();
  EXPECT_TRUE(shows("Itinéraires · À pied"));

  ASSERT_TRUE(click("Vélo"));
  EXPECT_EQ(rm().mode, TravelMode::Bike);
  EXPECT_TRUE(rm().routing);
  EXPECT_TRUE(rm().routes().empty());
  ASSERT_TRUE(run_until([&] { return !rm().routes().empty(); }));
  EXPECT_EQ(stubs.requests_to("/routed-bike/").size(), 1u);
  run();
  EXPECT_TRUE(shows("Itinéraires · Vélo"));
  EXPECT_TRUE(stubs.requests_to("/routed-car/").empty());
}

TEST_F(RealMapUi, AClickOnTheMapPicksAPointThatTheReverseAnswerNames) {
  const ImVec2 p = map_centre() + ImVec2(120, -80);
  const WorldPoint w = world(p);
  const double zoom = rm().zoom;
  click_at(p);
  ASSERT_TRUE(rm().place);
  EXPECT_EQ(rm().place->name, "Lieu sélectionné");
  EXPECT_EQ(rm().place->detail, coordinates_text(w));
  EXPECT_NEAR(rm().place->pos.x, w.x, 1e-9);
  EXPECT_NEAR(rm().place->pos.y, w.y, 1e-9);
  run();
  EXPECT_TRUE(shows("Lieu sélectionné"));
  EXPECT_TRUE(shows(coordinates_text(w)));

  ASSERT_TRUE(run_until([&] { return rm().place->name != "Lieu sélectionné"; }));
  EXPECT_EQ(rm().place->name, "Hôtel de Ville");
  EXPECT_EQ(rm().place->detail, "Place de l'Hôtel de Ville, Quartier Saint-Merri");
  EXPECT_EQ(rm().zoom, zoom);
  char expected[96];
  std::snprintf(expected, sizeof expected, "/reverse?lat=%.6f&lon=%.6f&format=jsonv2&zoom=18&accept-language=fr",
                lat_of(w), lon_of(w));
  ASSERT_EQ(stubs.requests_to("/reverse").size(), 1u);
  EXPECT_EQ(stubs.requests_to("/reverse")[0].target, expected);
}

TEST_F(RealMapUi, AClickOnANumberedPinSelectsThatResult) {
  search_and_wait();
  const ImVec2 head = screen(rm().hits[1].pos) + ImVec2(0, -20);
  click_at(head + ImVec2(10, 10));  // within 18 points of the head
  ASSERT_TRUE(rm().place);
  EXPECT_EQ(rm().place->name, "Cathédrale Notre-Dame de Paris");
  EXPECT_TRUE(stubs.requests_to("/reverse").empty());

  // 18 points or more from every head picks a point instead (the view has moved onto the pin).
  ImVec2 away = screen(rm().hits[1].pos) + ImVec2(0, -20) + ImVec2(18.5f, 0);
  for (const PlaceHit& h : rm().hits) ASSERT_GE(std::hypot(away.x - screen(h.pos).x, away.y - screen(h.pos).y + 20), 18);
  click_at(away);
  EXPECT_EQ(rm().place->name, "Lieu sélectionné");
}

// A reverse lookup after a search makes the search's answer stale, however late it comes.
TEST_F(RealMapUi, AnAnswerOvertakenByANewerRequestIsDropped) {
  stubs.hold_search(true);
  search("Louvre");
  ASSERT_TRUE(run_until([&] { return stubs.requests_to("/search").size() == 1; }));
  click_at(map_centre() + ImVec2(50, 50));
  ASSERT_TRUE(run_until([&] { return rm().place && rm().place->name == "Hôtel de Ville"; }));
  stubs.hold_search(false);
  ASSERT_TRUE(run_until([&] { return *posted == 2; }));
  run();
  EXPECT_TRUE(rm().hits.empty());
  EXPECT_FALSE(rm().searching);  // the click overtook the search: no spinner waits for it
  EXPECT_FALSE(ui.probe.items.count("spinner"));
  EXPECT_EQ(rm().place->name, "Hôtel de Ville");
  EXPECT_FALSE(rm().status);
}

TEST_F(RealMapUi, ContextMenuSetsThePositionOrRoutesToThePoint) {
  route_to_first_result();
  const ImVec2 p = map_centre() + ImVec2(-150, 60);
  click_at(p, 1);
  const WorldPoint w = world(p);
  EXPECT_NEAR(rm().menu_point.x, w.x, 1e-9);
  EXPECT_NEAR(rm().menu_point.y, w.y, 1e-9);
  run();
  EXPECT_TRUE(shows("Signaler ici :"));
  ASSERT_TRUE(click("Définir comme ma position"));
  EXPECT_EQ(rm().me, rm().menu_point);
  EXPECT_EQ(rm().origin_label, "ma position");
  EXPECT_TRUE(rm().routes().empty());
  run();
  EXPECT_FALSE(ui.probe.items.count("Définir comme ma position"));  // the menu closed
  EXPECT_TRUE(any_text(std::regex("À [0-9,]+ k?m de ma position"))) << "no distance line";

  const ImVec2 q = map_centre() + ImVec2(200, 100);
  click_at(q, 1);
  run();
  ASSERT_TRUE(click("Itinéraire vers ce lieu"));
  const WorldPoint target = rm().menu_point;
  ASSERT_TRUE(rm().place);
  EXPECT_EQ(rm().place->name, "Lieu sélectionné");
  EXPECT_EQ(rm().place->detail, coordinates_text(target));
  EXPECT_TRUE(rm().routing);
  ASSERT_TRUE(run_until([&] { return !rm().routes().empty(); }));
  char expected[160];
  std::snprintf(expected, sizeof expected, "/routed-car/route/v1/driving/%.6f,%.6f;%.6f,%.6f", lon_of(rm().me),
                lat_of(rm().me), lon_of(target), lat_of(target));
  std::vector<ServiceStubs::Request> asked = stubs.requests_to("/routed-car/");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].target.rfind(expected, 0), 0u) << asked[1].target;
  EXPECT_TRUE(stubs.requests_to("/reverse").empty());
}

TEST_F(RealMapUi, TheAttributionFollowsTheLayer) {
  EXPECT_TRUE(shows("© les contributeurs d'OpenStreetMap · Itinéraires OSRM"));
  ASSERT_TRUE(click("Réglages"));
  ASSERT_TRUE(click("Vue satellite"));
  EXPECT_TRUE(rm().satellite);
  EXPECT_TRUE(shows("Imagerie © Esri · Itinéraires © OSRM / OpenStreetMap"));
  EXPECT_FALSE(shows("© les contributeurs d'OpenStreetMap · Itinéraires OSRM"));
}

TEST_F(RealMapUi, TheWheelZoomsAboutThePointerBetweenThreeAndNineteen) {
  const ImVec2 p = map_centre() + ImVec2(-230, 140);
  ui.mouse_to(p);
  run();
  for (auto [notches, limit] : {std::pair{60.0f, 19.0}, std::pair{-120.0f, 3.0}}) {
    const WorldPoint under = world(p);
    ui.wheel(notches);
    run();
    EXPECT_EQ(rm().zoom, limit);
    const WorldPoint after = world(p);
    EXPECT_NEAR(after.x, under.x, 1e-9);
    EXPECT_NEAR(after.y, under.y, 1e-9);
  }
  ui.wheel(1);
  run();
  EXPECT_NEAR(rm().zoom, 3 + std::log2(std::exp(0.003 * 50)), 1e-9);  // one notch counts as 50 points
}

// An error line belongs to the request that made it: another place takes it away, and so does a later
// itinerary that comes.
TEST_F(RealMapUi, AnItineraryErrorGoesWithItsPlace) {
  stubs.set_raw("/routed-car/", R"({"code":"NoRoute","message":"Impossible route between points"})", 400);
  search_and_wait();
  ASSERT_TRUE(click("Musée du Louvre"));
  ASSERT_TRUE(click("Itinéraire"));
  ASSERT_TRUE(run_until([&] { return !rm().routing; }));
  run();
  ASSERT_TRUE(rm().route_error);
  click_at(map_centre() + ImVec2(-120, 80));  // another place
  run();
  EXPECT_FALSE(rm().route_error);
  EXPECT_FALSE(any_text(std::regex("Itinéraire impossible.*")));
}

// A plain click on the map while itineraries are listed picks the point, and keeps the place left behind
// one step back: "← Retour à" restores it with its itineraries as they were, without asking the router.
TEST_F(RealMapUi, AStrayClickCanBeUndoneWithRetour) {
  route_to_first_result();
  run();
  ASSERT_TRUE(click("itinerary 1"));
  const size_t asked = stubs.requests_to("/routed-car/").size();
  const std::vector<RouteInfo> listed = rm().routes();
  click_at(map_centre() + ImVec2(-150, 100));
  run();
  ASSERT_TRUE(rm().place);
  EXPECT_EQ(rm().place->name, "Lieu sélectionné");
  EXPECT_TRUE(rm().routes().empty());
  ASSERT_TRUE(click("← Retour à Musée du Louvre"));
  run();
  ASSERT_TRUE(rm().place);
  EXPECT_EQ(rm().place->name, "Musée du Louvre");
  ASSERT_EQ(rm().routes().size(), listed.size());
  EXPECT_EQ(rm().routes()[1].points, listed[1].points);
  EXPECT_EQ(rm().selected, 1u);
  EXPECT_EQ(stubs.requests_to("/routed-car/").size(), asked);
  EXPECT_FALSE(ui.probe.items.count("← Retour à Musée du Louvre"));
}

// "À … de …" names where the position is now: after a city shortcut and a drive from it, "ma position".
TEST_F(RealMapUi, TheDistanceLineNamesThePositionWhereItIsNow) {
  rm().choose_shortcut(1);
  EXPECT_EQ(rm().origin_label, "Centre de Lyon");
  rm().set_routes({meridian_route(2000)});
  rm().start_nav();
  rm().nav->progress = 800;
  rm().stop_nav();
  click_at(map_centre() + ImVec2(100, 0));
  run();
  EXPECT_TRUE(any_text(std::regex("À [0-9,]+ k?m de ma position"))) << "no distance line";
  EXPECT_FALSE(any_text(std::regex(".*Centre de Lyon.*")));
}

// The attribution opens its provider's copyright page when clicked, and picks no place.
TEST_F(RealMapUi, TheAttributionOpensTheProvidersPage) {
  run();
  const ScreenRect box = ui.probe.items.count("© les contributeurs d'OpenStreetMap · Itinéraires OSRM")
                             ? ui.probe.items.at("© les contributeurs d'OpenStreetMap · Itinéraires OSRM")
                             : ScreenRect{rm().map_rect.max - ImVec2(60, 10), rm().map_rect.max};
  click_at(ImVec2(rm().map_rect.max.x - 20, rm().map_rect.max.y - 6));
  run();
  ASSERT_EQ(ui.host.opened_urls.size(), 1u) << box.min.x;
  EXPECT_EQ(ui.host.opened_urls[0], "https://www.openstreetmap.org/copyright");
  EXPECT_FALSE(rm().place);
  rm().satellite = true;
  run();
  click_at(ImVec2(rm().map_rect.max.x - 20, rm().map_rect.max.y - 6));
  run();
  ASSERT_EQ(ui.host.opened_urls.size(), 2u);
  EXPECT_EQ(ui.host.opened_urls[1], "https://www.esri.com/");
}

}  // namespace
