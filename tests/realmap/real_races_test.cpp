// SPDX-License-Identifier: GPL-3.0-or-later
// Fast clicks that overtake answers on the real map, through whole headless frames: a stand-in holds one
// answer back (a reverse lookup, an itinerary or a search) while the user picks another place, closes the
// card, changes city or starts another request, and the answer arrives before or after. At the end the
// selected place, the destination, the itineraries and the panel agree, and no spinner turns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/ravelune_app.h"
#include "services/jobs.h"
#include "realmap/real_map.h"
#include "realmap/tiles.h"
#include "support/app_ui.h"
#include "support/headless_ui.h"
#include "support/offline_services.h"
#include "support/service_stubs.h"

namespace {

using namespace std::chrono_literals;

enum class Held { Reverse, Route, Search };

// What the user does while the answer is held.
enum class Act { PickResult, ClickMap, Close, OtherCity, SetPosition, Search, RouteToPoint, Clear };

const char* name_of(Act a) {
  switch (a) {
    case Act::PickResult: return "pick result 1";
    case Act::ClickMap: return "click the map";
    case Act::Close: return "Fermer";
    case Act::OtherCity: return "choose Lyon";
    case Act::SetPosition: return "Définir comme ma position";
    case Act::Search: return "search";
    case Act::RouteToPoint: return "Itinéraire vers ce lieu";
    case Act::Clear: return "Effacer";
  }
  return "?";
}

class RealRaces : public ::testing::Test, public StandInApp {
 protected:
  size_t idle_threads = 0;

  // Geocoder and router on the stand-in; no tile service, so that only requests come and go.
  RealRaces() : StandInApp([](ServiceUrls& u) { u.tile = u.satellite = offline_services().tile; }) {}

  void SetUp() override {
    // Tiles without a disk cache, so that every tile thread starts at once, whatever earlier tests left
    // on disk; anything above their number is a request in flight.
    const std::string nowhere = offline_services().tile;
    rm().tiles.start_workers(rm().tx, ui.host.repaint_handle(), TileConfig{nowhere, nowhere, "", {}});
    // One tile host (both layers point at it): the workers and its download lanes, which start with the
    // first tile a worker takes. Threads of an earlier test may still be ending: wait for them too.
    idle_threads = TileLayer::worker_count + TileLayer::downloads_per_host;
    ASSERT_TRUE(run_until([&] { return background_threads() == idle_threads; }, 30s))
        << background_threads() << " threads, " << idle_threads << " expected";
  }

  // Every request thread has posted its answer and a frame has applied (or dropped) it.
  void settle() {
    ASSERT_TRUE(run_until([&] { return background_threads() == idle_threads; }, 30s))
        << background_threads() << " threads, " << idle_threads << " when idle";
    run(2);
  }

  // A point of the map near (dx, dy) from its centre, well away from every result pin.
  ImVec2 map_point(float dx, float dy) {
    const ScreenRect& r = rm().map_rect;
    const ImVec2 c((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    const double k = std::exp2(rm().zoom);
    auto clear = [&](ImVec2 p) {
      for (const PlaceHit& h : rm().hits) {
        const ImVec2 head(static_cast<float>(c.x + (h.pos.x - rm().view_center.x) * k),
                          static_cast<float>(c.y + (h.pos.y - rm().view_center.y) * k) - 20);
        if (std::hypot(p.x - head.x, p.y - head.y) < 60) return false;
      }
      return true;
    };
    for (float step = 0; step < 400; step += 20)
      for (ImVec2 p : {ImVec2(c.x + dx + step, c.y + dy), ImVec2(c.x + dx - step, c.y + dy + step / 2)})
        if (clear(p) && p.x > r.min.x + 20 && p.x < r.max.x - 20 && p.y > r.min.y + 20 && p.y < r.max.y - 60)
          return p;
    ADD_FAILURE() << "no free point on the map";
    return c;
  }

  void search_and_wait() {
    ASSERT_TRUE(click("real-query"));
    ui.type("musée");
    run();
    ASSERT_TRUE(click("Rechercher"));
    ASSERT_TRUE(run_until([&] { return rm().hits.size() == 3 && !rm().searching; }));
  }

  void hold(Held h, bool on) {
    if (h == Held::Reverse) stubs.hold_reverse(on);
    if (h == Held::Route) stubs.hold_routes(on);
    if (h == Held::Search) stubs.hold_search(on);
  }

  // Starts the request whose answer is held.
  void start(Held h) {
    if (h == Held::Reverse) ui.click_at(map_point(60, 40), frame);
    if (h == Held::Route) {
      ASSERT_TRUE(click("Jardin du Luxembourg"));
      ASSERT_TRUE(click("Itinéraire"));
    }
    if (h == Held::Search) {
      ASSERT_TRUE(click("real-query"));
      ui.type(" gare");
      run();
      ASSERT_TRUE(click("Rechercher"));
    }
    run();
  }

  void act(Act a) {
    switch (a) {
      case Act::PickResult: ASSERT_TRUE(click("Musée du Louvre")); break;
      case Act::ClickMap: ui.click_at(map_point(-80, -30), frame); break;
      case Act::Close: ASSERT_TRUE(click("Fermer")); break;
      case Act::OtherCity:
        ASSERT_TRUE(click("real-city"));
        run();
        ASSERT_TRUE(click("Lyon"));
        break;
      case Act::SetPosition:
      case Act::RouteToPoint:
        ui.click_at(map_point(120, 90), frame, 1);
        run();
        ASSERT_TRUE(click(a == Act::SetPosition ? "Définir comme ma position" : "Itinéraire vers ce lieu"));
        break;
      case Act::Clear: ASSERT_TRUE(click("Effacer")); break;
      case Act::Search:
        ASSERT_TRUE(click("real-query"));
        ui.type(" Louvre");
        run();
        ASSERT_TRUE(click("Rechercher"));
        break;
    }
    run();
  }

  // The state and the panel tell one story, and nothing waits for an answer that cannot come.
  void expect_agreement() {
    run();
    EXPECT_FALSE(rm().searching);
    EXPECT_FALSE(rm().routing);
    EXPECT_FALSE(rm().naming);
    EXPECT_FALSE(ui.probe.items.count("spinner"));
    EXPECT_FALSE(shows("Calcul de l'itinéraire…"));
    if (!rm().routes().empty()) {
      ASSERT_TRUE(rm().place);
      ASSERT_TRUE(rm().dest);
      EXPECT_EQ(rm().dest->name, rm().place->name);
      EXPECT_EQ(rm().dest->pos, rm().place->pos);
    }
    if (rm().place) {
      EXPECT_TRUE(shows(rm().place->name)) << rm().place->name;
    }
  }
};

// One race: a held answer, what the user did meanwhile, and whether the answer came before that.
struct Race {
  Held held;
  Act act;
  bool answer_first;
};

TEST_F(RealRaces, HeldAnswersNeverChangeAPlaceTheyWereNotAskedFor) {
  search_and_wait();
  const std::vector<PlaceHit> results = rm().hits;
  const Race races[] = {
      {Held::Reverse, Act::PickResult, false}, {Held::Reverse, Act::PickResult, true},
      {Held::Reverse, Act::Close, false},      {Held::Reverse, Act::OtherCity, false},
      {Held::Reverse, Act::ClickMap, false},   {Held::Reverse, Act::RouteToPoint, false},
      {Held::Route, Act::PickResult, false},   {Held::Route, Act::PickResult, true},
      {Held::Route, Act::Close, false},        {Held::Route, Act::OtherCity, false},
      {Held::Route, Act::SetPosition, false},  {Held::Route, Act::ClickMap, false},
      {Held::Route, Act::Search, false},       {Held::Search, Act::ClickMap, false},
      {Held::Search, Act::PickResult, false},  {Held::Search, Act::PickResult, true},
      {Held::Search, Act::OtherCity, false},   {Held::Search, Act::Clear, false},
  };
  for (const Race& race : races) {
    SCOPED_TRACE(testing::Message() << "held " << static_cast<int>(race.held) << ", then " << name_of(race.act)
                                    << (race.answer_first ? ", the answer first" : ", the answer last"));
    // Back to the three results, nothing selected, nothing in flight.
    if (rm().city != 0 || rm().hits.size() != 3) {
      rm().city = 0;
      rm().hits = results;
    }
    if (rm().place) {
      ASSERT_TRUE(click("Fermer"));
    }
    settle();

    hold(race.held, true);
    start(race.held);
    if (race.held == Held::Route) {
      EXPECT_TRUE(shows("Calcul de l'itinéraire…"));
    }
    if (race.answer_first) {
      hold(race.held, false);
      settle();
    }
    // Whatever the user does next starts its own requests: let those answer at once.
    if (race.act == Act::ClickMap || race.act == Act::RouteToPoint || race.act == Act::Search) {
      stubs.hold_reverse(false);
      stubs.hold_routes(false);
      stubs.hold_search(false);
      hold(race.held, true);
    }
    act(race.act);
    hold(race.held, false);
    settle();
    expect_agreement();

    switch (race.act) {
      case Act::PickResult:
        ASSERT_TRUE(rm().place);
        EXPECT_EQ(rm().place->name, "Musée du Louvre");
        EXPECT_EQ(rm().place->detail, results[0].detail);
        EXPECT_TRUE(rm().routes().empty());
        break;
      case Act::Close:
        EXPECT_FALSE(rm().place);
        EXPECT_TRUE(rm().routes().empty());
        break;
      case Act::OtherCity:
        EXPECT_FALSE(rm().place);
        EXPECT_TRUE(rm().routes().empty());
        EXPECT_TRUE(rm().hits.empty());
        EXPECT_EQ(rm().city, 1u);
        break;
      case Act::SetPosition:
        EXPECT_TRUE(rm().routes().empty());
        ASSERT_TRUE(rm().place);
        EXPECT_EQ(rm().place->name, "Jardin du Luxembourg");
        break;
      case Act::ClickMap:
        // The newest request, the click's own lookup, names the clicked point.
        ASSERT_TRUE(rm().place);
        EXPECT_EQ(rm().place->name, "Hôtel de Ville");
        EXPECT_TRUE(rm().routes().empty());
        break;
      case Act::RouteToPoint:
        ASSERT_TRUE(rm().place);
        EXPECT_EQ(rm().place->name, "Lieu sélectionné");
        EXPECT_EQ(rm().routes().size(), 2u);
        break;
      case Act::Search:
        EXPECT_TRUE(rm().routes().empty());
        EXPECT_EQ(rm().hits.size(), 3u);
        break;
      case Act::Clear:
        EXPECT_TRUE(rm().hits.empty());
        EXPECT_TRUE(rm().query.empty());
        break;
    }
  }
}

// The itinerary to result 3 must never appear under result 1's card, nor the drive head for result 3.
TEST_F(RealRaces, AnOvertakenItineraryNeverRetargetsTheDrive) {
  search_and_wait();
  stubs.hold_routes(true);
  ASSERT_TRUE(click("Jardin du Luxembourg"));
  ASSERT_TRUE(click("Itinéraire"));
  ASSERT_TRUE(run_until([&] { return stubs.requests_to("/routed-car").size() == 1; }));
  ASSERT_TRUE(click("Musée du Louvre"));
  run();
  EXPECT_FALSE(shows("Calcul de l'itinéraire…"));  // the request can no longer apply
  stubs.hold_routes(false);
  settle();
  EXPECT_TRUE(rm().routes().empty());
  EXPECT_FALSE(shows("Démarrer"));

  ASSERT_TRUE(click("Itinéraire"));
  ASSERT_TRUE(run_until([&] { return !rm().routes().empty(); }));
  ASSERT_TRUE(click("Démarrer"));
  ASSERT_TRUE(rm().nav);
  EXPECT_EQ(rm().nav->dest_name, "Musée du Louvre");
  run();
  EXPECT_TRUE(shows("En route vers Musée du Louvre"));
  const WorldPoint end = rm().nav->route.points.back(), louvre = world_from_lon_lat(2.337644, 48.8606111);
  EXPECT_NEAR(end.x, louvre.x, 1e-6);
  EXPECT_NEAR(end.y, louvre.y, 1e-6);
}

}  // namespace
