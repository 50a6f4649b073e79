// SPDX-License-Identifier: GPL-3.0-or-later
// The real map against services that misbehave: answers overtaken by newer requests in any order,
// answers that lie about their shape, a router that never answers, and queries that try to reach into
// the request's other parameters. The geocoder and router are loopback stand-ins.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/ravelune_app.h"
#include "realmap/real_map.h"
#include "support/app_ui.h"
#include "support/headless_ui.h"
#include "support/service_stubs.h"
#include "support/slow_service.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

const PlaceHit louvre{"Musée du Louvre", "Rue de Rivoli", "museum", world_from_lon_lat(2.337644, 48.8606111)};

// The mode without any frame: answers are applied by draining the channel as the frame loop does.
struct Mode {
  ServiceStubs stubs;
  Session session;
  RealMap rm{stubs.urls(), session};
  NullHost host;
  std::shared_ptr<std::atomic<int>> posted = std::make_shared<std::atomic<int>>(0);  // search and reverse answers, counted as their jobs ask for a repaint

  Mode() {
    rm.repaint = [count = posted] { ++*count; };  // jobs may outlive the test
  }
  bool drain_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    for (const auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(5ms)) {
      rm.handle_responses(host);
      if (done()) return true;
    }
    return false;
  }
  void search(std::string text) {
    rm.query = std::move(text);
    rm.do_search();
  }
};

enum class Answer { Search, Reverse, Route };

// A search, a reverse lookup and a route request one after the other: whichever order their answers
// arrive in, only the route's is applied.
TEST(ThreeRequestsInARow, OnlyTheLastAnswerIsAppliedWhateverTheirOrder) {
  const std::vector<std::vector<Answer>> orders = {
      {Answer::Route, Answer::Search, Answer::Reverse},
      {Answer::Route, Answer::Reverse, Answer::Search},
      {Answer::Search, Answer::Reverse, Answer::Route},
      {Answer::Reverse, Answer::Route, Answer::Search},
  };
  for (const std::vector<Answer>& order : orders) {
    SCOPED_TRACE(testing::Message() << "order " << static_cast<int>(order[0]) << static_cast<int>(order[1])
                                    << static_cast<int>(order[2]));
    Mode m;
    m.stubs.hold_search(true);
    m.stubs.hold_reverse(true);
    m.stubs.hold_routes(true);
    m.search("Louvre");
    ASSERT_TRUE(m.drain_until([&] { return m.stubs.requests_to("/search").size() == 1; }));
    m.rm.reverse(world_from_lon_lat(2.35, 48.86));
    // A request overtaken before its turn is never sent: let the reverse lookup leave (after the
    // geocoder's gap of a second) before the route overtakes it.
    ASSERT_TRUE(m.drain_until([&] { return m.stubs.requests_to("/reverse").size() == 1; }));
    m.rm.request_route(*m.rm.place);
    ASSERT_TRUE(m.drain_until([&] {
      return m.stubs.requests_to("/search").size() == 1 && m.stubs.requests_to("/reverse").size() == 1 &&
             m.stubs.requests_to("/routed-car").size() == 1;
    }));

    int geocoder_answers = 0;
    for (Answer a : order) {
      if (a == Answer::Search) m.stubs.hold_search(false), ++geocoder_answers;
      if (a == Answer::Reverse) m.stubs.hold_reverse(false), ++geocoder_answers;
      if (a == Answer::Route) m.stubs.hold_routes(false);
      if (a == Answer::Route)
        ASSERT_TRUE(m.drain_until([&] { return !m.rm.routing; }));
      else  // an overtaken lookup was aborted, and answered, before its held answer went
        ASSERT_TRUE(m.drain_until([&] { return *m.posted >= geocoder_answers; }));
    }
    m.rm.handle_responses(m.host);

    EXPECT_EQ(m.rm.routes().size(), 2u);
    EXPECT_FALSE(m.rm.route_error);
    EXPECT_TRUE(m.rm.hits.empty());
    EXPECT_FALSE(m.rm.searching);  // overtaken: its spinner stopped when the newer request began
    EXPECT_FALSE(m.rm.status);
    ASSERT_TRUE(m.rm.place);
    EXPECT_EQ(m.rm.place->name, "Lieu sélectionné");
    EXPECT_EQ(m.rm.place->detail, "48.86000, 2.35000");
  }
}

// Answers whose shape lies, sent as raw bytes by the stand-in: each ends in the usual outcome for
// the user, never an exception or a crash.
TEST(LyingAnswers, SearchGivesTheNoResultOrErrorLine) {
  const std::string truncated = R"([{"lat": "48.8606111", "lon": "2.33)";
  struct Case {
    std::string body;
    std::string status;
  } cases[] = {
      {"[]", "Aucun résultat. Essayez une autre adresse."},
      {R"({"lat": "48.86", "lon": "2.33", "name": "an object, not a list"})", "Aucun résultat. Essayez une autre adresse."},
      {R"([{"lat": 48.86, "lon": "2.33", "name": "lat as a number"}])", "Aucun résultat. Essayez une autre adresse."},
      {R"([{"lat": ["48.86"], "lon": {"v": 2}}, null, 7])", "Aucun résultat. Essayez une autre adresse."},
      {truncated, "Recherche impossible (réponse illisible)."},
      {"", "Recherche impossible (réponse illisible)."},
  };
  for (const Case& c : cases) {
    Mode m;
    m.stubs.set_raw("/search", c.body);
    m.rm.hits = {louvre};
    m.search("Louvre");
    ASSERT_TRUE(m.drain_until([&] { return !m.rm.searching; })) << c.body;
    EXPECT_EQ(m.rm.status, c.status) << c.body;
    // The previous results do not answer the new text, whether it failed or found nothing.
    EXPECT_TRUE(m.rm.hits.empty()) << c.body;
  }
}

TEST(LyingAnswers, ReverseNamesThePlaceOnlyFromADisplayText) {
  struct Case {
    std::string body;
    std::string name, detail;
  } cases[] = {
      {R"({"display_name": " 12 , Rue de Rivoli, Quartier Saint-Merri, Paris 4e, Paris, Île-de-France, France"})",
       "12", "Rue de Rivoli, Quartier Saint-Merri"},
      {R"({"display_name": 48.86})", "Lieu sélectionné", "48.86000, 2.35000"},
      {R"(["Hôtel de Ville, Paris"])", "Lieu sélectionné", "48.86000, 2.35000"},
      {R"({"display_name": "Hôtel de Ville, Pa)", "Lieu sélectionné", "48.86000, 2.35000"},
      {"[]", "Lieu sélectionné", "48.86000, 2.35000"},
  };
  for (const Case& c : cases) {
    Mode m;
    m.stubs.set_raw("/reverse", c.body);
    m.rm.reverse(world_from_lon_lat(2.35, 48.86));
    ASSERT_TRUE(m.drain_until([&] { return *m.posted == 1; })) << c.body;
    m.rm.handle_responses(m.host);
    ASSERT_TRUE(m.rm.place);
    EXPECT_EQ(m.rm.place->name, c.name) << c.body;
    EXPECT_EQ(m.rm.place->detail, c.detail) << c.body;
  }
}

TEST(LyingAnswers, RouteGivesTheErrorLineOrWhatIsUsable) {
  const std::string truncated = R"({"code": "Ok", "routes": [{"geometry": {"coordinates": [[2.35, 48.85], [2.3)";
  struct Case {
    std::string body;
    std::string error;  // empty: one itinerary is shown
  } cases[] = {
      {R"({"code": "Ok", "routes": [{"geometry": {"coordinates": [[2.35, 48.85]]}}]})",
       "Itinéraire impossible : Aucun itinéraire trouvé"},
      {R"({"code": "Ok", "routes": [{"geometry": {"coordinates": [["2.35", "48.85"], [true, null], {"lon": 2}]}}]})",
       "Itinéraire impossible : Aucun itinéraire trouvé"},
      {R"({"code": "Ok", "routes": []})", "Itinéraire impossible : Aucun itinéraire trouvé"},
      {"[]", "Itinéraire impossible : Aucun itinéraire trouvé"},
      {R"({"code": "Ok", "routes": {"0": {"geometry": {"coordinates": [[2.35, 48.85], [2.36, 48.86]]}}}})",
       "Itinéraire impossible : Aucun itinéraire trouvé"},
      {truncated, "Itinéraire impossible : réponse illisible"},
      {R"({"code": "Ok", "routes": [{"geometry": {"coordinates": [[2.35, 48.85], [2.36, 48.86]]},
          "legs": [{"steps": [{"maneuver": {"type": "roundabout", "exit": -1}},
                              {"maneuver": {"type": "rotary", "exit": 2.5}, "name": ""}]}]}]})",
       ""},
  };
  for (const Case& c : cases) {
    Mode m;
    m.stubs.set_raw("/routed-", c.body);
    m.rm.request_route(louvre);
    ASSERT_TRUE(m.drain_until([&] { return !m.rm.routing; })) << c.body;
    if (c.error.empty()) {
      EXPECT_FALSE(m.rm.route_error) << *m.rm.route_error;
      ASSERT_EQ(m.rm.routes().size(), 1u);
      ASSERT_EQ(m.rm.routes()[0].steps.size(), 2u);
      for (const Step& s : m.rm.routes()[0].steps) {
        EXPECT_EQ(s.text, "Au rond-point, prenez la 1re sortie vers la route");
        EXPECT_EQ(s.speed, 9);  // no duration
      }
    } else {
      EXPECT_EQ(m.rm.route_error, c.error) << c.body;
      EXPECT_TRUE(m.rm.routes().empty());
    }
  }
}

// The whole application on a headless context, the real map shown.
class RealFrames : public ::testing::Test, public StandInApp {};

// A router that never answers: the production time-out of 20 s ends the request. Until then the side
// panel keeps its spinner and every frame comes promptly; then the error line replaces it.
TEST_F(RealFrames, AStalledRouterKeepsTheSpinnerUntilTheTimeOutGivesTheErrorLine) {
  run();
  stubs.hold_routes(true);
  rm().place = louvre;
  rm().request_route(louvre);
  const auto start = Clock::now();
  Clock::duration slowest{};
  int frames = 0;
  while (!rm().route_error && Clock::now() - start < 25s) {
    const auto t0 = Clock::now();
    run();
    slowest = std::max(slowest, Clock::now() - t0);
    ++frames;
    if (!rm().route_error) {
      ASSERT_TRUE(ui.probe.has_text("Calcul de l'itinéraire…")) << "frame " << frames;
    }
    std::this_thread::sleep_for(10ms);
  }
  const auto took = Clock::now() - start;
  ASSERT_TRUE(rm().route_error);
  EXPECT_EQ(*rm().route_error, "Itinéraire impossible : délai dépassé (20 s)");
  EXPECT_GE(took, 19900ms);
  EXPECT_LT(slowest, 250ms);
  EXPECT_GT(frames, 500);
  run();
  EXPECT_FALSE(rm().routing);
  EXPECT_FALSE(ui.probe.has_text("Calcul de l'itinéraire…"));
  EXPECT_TRUE(ui.probe.has_text(*rm().route_error));
}

std::string percent_decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Typed into the search field, a query full of separators and accents travels as one encoded
// parameter: the other four arrive unchanged and nothing else arrives.
TEST_F(RealFrames, ASearchQueryCannotReachTheOtherParameters) {
  const std::string typed = "Café d'Orsay & Fils #2 100% &limit=1&format=xml=é+ç";
  run();
  ASSERT_TRUE(ui.click("real-query", frame));
  ui.type(typed);
  run();
  ASSERT_TRUE(ui.click("Rechercher", frame));
  for (int i = 0; i < 400 && stubs.requests_to("/search").empty(); ++i) {
    run();
    std::this_thread::sleep_for(5ms);
  }
  std::vector<ServiceStubs::Request> asked = stubs.requests_to("/search");
  ASSERT_EQ(asked.size(), 1u);
  const std::string& target = asked[0].target;
  ASSERT_TRUE(target.starts_with("/search?")) << target;

  std::vector<std::pair<std::string, std::string>> params;
  std::string query = target.substr(8);
  for (size_t at = 0; at <= query.size();) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string piece = query.substr(at, end - at);
    const size_t eq = piece.find('=');
    params.emplace_back(piece.substr(0, eq), eq == std::string::npos ? "" : piece.substr(eq + 1));
    at = end + 1;
  }
  ASSERT_EQ(params.size(), 5u) << target;
  EXPECT_EQ(params[0].first, "q");
  EXPECT_EQ(params[1], (std::pair<std::string, std::string>{"format", "jsonv2"}));
  EXPECT_EQ(params[2], (std::pair<std::string, std::string>{"limit", "8"}));
  EXPECT_EQ(params[3], (std::pair<std::string, std::string>{"accept-language", "fr"}));
  EXPECT_EQ(params[4].first, "viewbox");

  // Every byte but the unreserved ones as %XX in upper case, and back to exactly what was typed.
  const std::string& q = params[0].second;
  for (size_t i = 0; i < q.size(); ++i) {
    const char c = q[i];
    if (c == '%') {
      ASSERT_LT(i + 2, q.size()) << q;
      for (char h : {q[i + 1], q[i + 2]}) EXPECT_TRUE((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F')) << q;
      i += 2;
    } else {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~')
          << c << " in " << q;
    }
  }
  EXPECT_EQ(percent_decode(q), typed);
  EXPECT_EQ(q.substr(0, 21), "Caf%C3%A9%20d%27Orsay");
}

// A loaded geocoder or router, slower than the user: each new request aborts the one it overtakes, so that
// the stand-in never has two of one service at once (seen before: five searches in flight with a geocoder
// taking 6 s and a search every 1.3 s), and the last one's answer is the one applied.
TEST(OvertakenRequests, AreAbortedSoThatAtMostOneIsInFlightPerService) {
  enum class Kind { Search, Reverse, Route };
  const std::string route_answer =
      R"({"code":"Ok","routes":[{"geometry":{"coordinates":[[2.3692,48.8532],[2.3376,48.8606]]},"duration":600,)"
      R"("legs":[{"steps":[],"summary":"Rue de Rivoli"}]}]})";
  const std::string reverse_answer = R"({"display_name":"Hôtel de Ville, Place de l'Hôtel de Ville, Paris, France"})";
  for (Kind kind : {Kind::Search, Kind::Reverse, Kind::Route}) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind));
    SlowService slow(3s, [&](const std::string& target) {
      if (target.starts_with("/search")) return ServiceStubs::paris_places().dump();
      return target.starts_with("/reverse") ? reverse_answer : route_answer;
    });
    StandInApp app([&](ServiceUrls& urls) {
      if (kind == Kind::Route)
        urls.router = slow.base() + "/";
      else
        urls.geocoder = slow.base();
    });
    RealMap& rm = app.rm();
    app.run();
    const int asked = 4;
    for (int i = 0; i < asked; ++i) {
      if (kind == Kind::Search) {
        rm.query = "Louvre " + std::to_string(i);
        rm.do_search();
      } else if (kind == Kind::Reverse) {
        rm.reverse(world_from_lon_lat(2.35 + 0.001 * i, 48.86));
      } else {
        rm.request_route(louvre);
      }
      for (const auto next = Clock::now() + 1300ms; Clock::now() < next; std::this_thread::sleep_for(5ms)) app.run();
    }
    ASSERT_TRUE(app.run_until([&] { return !rm.searching && !rm.naming && !rm.routing; }));
    const std::vector<SlowService::Request> seen = slow.requests();
    ASSERT_EQ(seen.size(), static_cast<size_t>(asked));
    for (int i = 0; i < asked; ++i) EXPECT_EQ(seen[i].hung_up, i + 1 < asked) << i;
    EXPECT_EQ(slow.max_in_flight(), 1);
    if (kind == Kind::Search) {
      EXPECT_EQ(rm.hits.size(), 3u);
    } else if (kind == Kind::Reverse) {
      ASSERT_TRUE(rm.place);
      EXPECT_EQ(rm.place->name, "Hôtel de Ville");
    } else {
      EXPECT_EQ(rm.routes().size(), 1u);
    }
  }
}

// The same search text, or the same point, asked again within the run is answered from memory, without
// a request; the geocoder and the router are asked for compressed answers, the tile service never.
TEST_F(RealFrames, AQuestionAskedAgainIsAnsweredFromMemory) {
  run();
  const auto search = [&](const std::string& text) {
    rm().query = text;
    rm().do_search();
    ASSERT_TRUE(run_until([&] { return !rm().searching; }));
    run();
    EXPECT_EQ(rm().hits.size(), 3u) << text;
  };
  search("Louvre");
  search("Louvre");
  search("  Louvre ");  // the same text once trimmed
  EXPECT_EQ(stubs.requests_to("/search").size(), 1u);
  search("Notre-Dame");
  search("Louvre");
  EXPECT_EQ(stubs.requests_to("/search").size(), 2u);

  const WorldPoint point = world_from_lon_lat(2.3522, 48.8566);
  for (int i = 0; i < 2; ++i) {
    rm().reverse(point);
    ASSERT_TRUE(run_until([&] { return !rm().naming; }));
    run();
    ASSERT_TRUE(rm().place);
    EXPECT_EQ(rm().place->name, "Hôtel de Ville") << i;
  }
  EXPECT_EQ(stubs.requests_to("/reverse").size(), 1u);

  rm().request_route(louvre);
  ASSERT_TRUE(run_until([&] { return !rm().routing; }));
  size_t tiles = 0;
  for (const ServiceStubs::Request& r : stubs.requests()) {
    const bool tile = r.target.ends_with(".png");
    tiles += tile;
    const auto coding = r.headers.find("Accept-Encoding");
    if (tile)
      EXPECT_EQ(coding, r.headers.end()) << r.target;
    else if (coding == r.headers.end())
      ADD_FAILURE() << "no Accept-Encoding: " << r.target;
    else
      EXPECT_NE(coding->second.find("gzip"), std::string::npos) << r.target;
  }
  EXPECT_GT(tiles, 0u);
  EXPECT_EQ(stubs.requests_to("/routed-car/").size(), 1u);
}

}  // namespace
