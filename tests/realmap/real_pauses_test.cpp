// SPDX-License-Identifier: GPL-3.0-or-later
// The real map against loaded services, through whole headless frames: a geocoder, a router or a tile
// service that answers 429 (with a Retry-After in seconds, as an HTTP date, or none) or 503 with a
// Retry-After is left alone until then. The user reads one line per service saying when to ask again,
// and the stand-ins count what reaches them meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "realmap/real_map.h"
#include "services/http_date.h"
#include "services/route_geometry.h"
#include "shell/ravelune_app.h"
#include "support/app_ui.h"
#include "support/headless_ui.h"
#include "support/offline_services.h"
#include "support/service_stubs.h"
#include "support/tile_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const PlaceHit louvre{"Musée du Louvre", "Rue de Rivoli", "museum", world_from_lon_lat(2.337644, 48.8606111)};

int64_t epoch_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A refusal as a loaded service sends it, and the pause it asks for.
struct Refusal {
  int status;
  std::string retry_after;  // empty: none
  int seconds;
  bool as_date = false;  // Retry-After names the time `seconds` from when it is sent, as an HTTP date
};

const Refusal refusals[] = {{429, "120", 120}, {429, "", 120, true}, {429, "", 60}, {503, "30", 30}};

httplib::Headers headers_of(const Refusal& r) {
  if (r.as_date) return {{"Retry-After", format_http_date(epoch_now() + r.seconds)}};
  if (r.retry_after.empty()) return {};
  return {{"Retry-After", r.retry_after}};
}

// The seconds a saturated line names, if `line` is one for `service`.
std::optional<int> seconds_in(const std::optional<std::string>& line, const std::string& service) {
  const std::string head = service + " saturé — nouvel essai possible dans ";
  if (!line || !line->starts_with(head) || !line->ends_with(" s")) return std::nullopt;
  return std::stoi(line->substr(head.size()));
}

struct App : StandInApp {
  explicit App(const std::function<void(ServiceUrls&)>& adjust = {}) : StandInApp(adjust) { run(); }
  // Frames for `how_long` of the clock.
  void frames_for(Clock::duration how_long) {
    for (const auto end = Clock::now() + how_long; Clock::now() < end; std::this_thread::sleep_for(5ms)) run();
  }
  void search(const std::string& text) {
    rm().query = text;
    rm().do_search();
    ASSERT_TRUE(run_until([&] { return !rm().searching; }));
    run();
  }
};

// Seen before: a search went out again 1.4 s after a 429. Now the refusal's line says when to ask again,
// a search made meanwhile gets it at once, and none reaches the geocoder.
TEST(RealPauses, ARefusedSearchSaysWhenToAskAgainAndNoneGoesOutMeanwhile) {
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(testing::Message() << r.status << " " << (r.as_date ? "date" : r.retry_after));
    App s;
    s.stubs.set_raw("/search", "", r.status, "text/plain", headers_of(r));
    ASSERT_TRUE(s.ui.click("real-query", s.frame));
    s.ui.type("Louvre");
    s.run();
    ASSERT_TRUE(s.ui.click("Rechercher", s.frame));
    ASSERT_TRUE(s.run_until([&] { return !s.rm().searching; }));
    s.run();
    const std::optional<int> first = seconds_in(s.rm().status, "Service de recherche");
    ASSERT_TRUE(first) << s.rm().status.value_or("(none)");
    EXPECT_LE(*first, r.seconds);
    EXPECT_GE(*first, r.seconds - 2);
    EXPECT_TRUE(s.shows(*s.rm().status));
    EXPECT_FALSE(s.rm().status->find("Vérifiez") != std::string::npos);

    // Asked again, at once and after the pace's second: the line, and no request.
    for (Clock::duration wait : {Clock::duration(0), Clock::duration(1500ms)}) {
      s.frames_for(wait);
      s.search(wait == Clock::duration(0) ? "Notre-Dame" : "Louvre");
      const std::optional<int> again = seconds_in(s.rm().status, "Service de recherche");
      ASSERT_TRUE(again) << s.rm().status.value_or("(none)");
      EXPECT_LE(*again, *first);
    }
    s.frames_for(1500ms);
    EXPECT_EQ(s.stubs.requests_to("/search").size(), 1u);
  }
}

// The router's refusal: its line in place of "Itinéraire impossible", and no request while it lasts,
// whether the user asks again or the drive's reroutes do (seen before: reroutes at 11 a minute).
TEST(RealPauses, ARefusedItineraryAndTheReroutesAfterItSendNothingMore) {
  App s;
  s.rm().place = louvre;
  s.run();
  ASSERT_TRUE(s.ui.click("Itinéraire", s.frame));
  ASSERT_TRUE(s.run_until([&] { return !s.rm().routing && !s.rm().routes().empty(); }));
  s.rm().start_nav();
  ASSERT_TRUE(s.rm().navigating());
  s.run();

  s.stubs.set_raw("/routed-", "", 429, "text/plain", {{"Retry-After", "600"}});
  // Blocking reports posted ahead of the car, one every half second: each asks for a way round.
  for (int i = 0; i < 6; ++i) {
    Nav& n = *s.rm().nav;
    const double ahead = std::min(n.progress + 400.0 + 60.0 * i, n.route.length - 50.0);
    s.rm().push_report(ReportKind::Closed, point_at(n.route, ahead).pos, "Karim", 0);
    s.rm().reroute_if_blocked();
    s.frames_for(500ms);
  }
  EXPECT_TRUE(s.rm().navigating());
  EXPECT_FALSE(s.rm().route_error);  // a reroute fails in silence
  EXPECT_EQ(s.stubs.requests_to("/routed-car/").size(), 2u);  // the itinerary, then one reroute

  s.rm().stop_nav();
  s.rm().place = louvre;
  s.run();
  ASSERT_TRUE(s.ui.click("Itinéraire", s.frame));
  ASSERT_TRUE(s.run_until([&] { return !s.rm().routing; }));
  s.run();
  const std::optional<int> left = seconds_in(s.rm().route_error, "Service d'itinéraires");
  ASSERT_TRUE(left) << s.rm().route_error.value_or("(none)");
  EXPECT_LE(*left, 600);
  EXPECT_GE(*left, 590);
  EXPECT_TRUE(s.shows(*s.rm().route_error));
  EXPECT_EQ(s.stubs.requests_to("/routed-car/").size(), 2u);
}

// The map on its own tile stand-in, over open sea far from every other test's view.
class RefusedTiles : public ::testing::Test {
 protected:
  TileServer tiles;
  HeadlessUi ui;
  std::unique_ptr<RaveluneApp> app;
  HeadlessUi::Frame frame = [this](const FrameContext& f) { app->ui(f); };
  const WorldPoint sea = world_from_lon_lat(-125.0, -55.0);

  void SetUp() override {
    const int z = 12;
    forget_cached_tiles_around(sea, z);  // they must come from the host
    app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services_with_tiles(tiles.base()));
    rm().view_center = sea;
    rm().zoom = z;
  }
  RealMap& rm() { return app->realmap; }
  std::string notice() const {
    for (const std::string& t : ui.probe.texts)
      if (t.starts_with("Carte indisponible") || t.starts_with("Service de cartes")) return t;
    return "";
  }
  // Frames a ten-thousandth of a second apart on the frame clock until `done`, for at most 5 s.
  bool frames_until(const std::function<bool()>& done) {
    ui.dt = 1e-4f;
    const auto end = Clock::now() + 5s;
    for (ui.frame(frame); !done(); ui.frame(frame)) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  bool settled() {
    for (const auto& [k, slot] : rm().tiles.tiles)
      if (slot.state == TileState::Loading) return false;
    return !rm().tiles.tiles.empty();
  }
};

// Seen before: tiles answered 429 with Retry-After 3600 were asked again after 30 s (49 requests in
// 70 s). Now none is asked while the pause lasts, on the frame clock the retries follow or not, and the
// tiles' line takes the outage notice's place.
TEST_F(RefusedTiles, NoneIsAskedWhileThePauseLastsAndTheLineSaysWhenItEnds) {
  tiles.refuse_tiles(429, "3600");
  ASSERT_TRUE(frames_until([&] { return settled() && !notice().empty(); }));
  EXPECT_EQ(notice(), "Service de cartes saturé — nouvel essai possible dans 3600 s");
  const size_t refused = tiles.requests().size();
  EXPECT_GE(refused, 1u);
  EXPECT_LE(refused, static_cast<size_t>(TileLayer::downloads_per_host));  // those already on their way
  for (int i = 0; i < 7; ++i) {  // 70 s of frames, each past the tiles' first retries
    ui.dt = 10.0f;
    ui.frame(frame);
    ASSERT_TRUE(frames_until([&] { return settled(); }));
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(tiles.requests().size(), refused);
  ui.frame(frame);
  EXPECT_TRUE(notice().starts_with("Service de cartes saturé — nouvel essai possible dans 3")) << notice();
}

// A short pause, then the service answers again: the view's tiles are asked for at once, without
// waiting for their back-off; 503 with a Retry-After pauses alike, and a 429 without one for 60 s.
TEST_F(RefusedTiles, WhenThePauseEndsTheViewIsAskedForAtOnce) {
  tiles.refuse_tiles(503, "2");
  ASSERT_TRUE(frames_until([&] { return settled() && !notice().empty(); }));
  EXPECT_TRUE(notice().starts_with("Service de cartes saturé — nouvel essai possible dans ")) << notice();
  const size_t refused = tiles.requests().size();
  tiles.refuse_tiles(0);
  std::this_thread::sleep_for(2100ms);
  ASSERT_TRUE(frames_until([&] { return rm().tiles.tiles_complete && settled(); }));
  ui.frame(frame);
  EXPECT_EQ(notice(), "");
  size_t shown = 0;
  for (const auto& [k, slot] : rm().tiles.tiles) {
    EXPECT_EQ(slot.state, TileState::Ready);
    shown += k.z == 12;
  }
  EXPECT_GT(shown, 10u);
  EXPECT_EQ(tiles.requests().size(), refused + shown) << "one request per tile once the pause is over";

  rm().zoom = 11;  // tiles not asked for yet
  tiles.refuse_tiles(429);
  ASSERT_TRUE(frames_until([&] { return settled() && notice().starts_with("Service"); }));
  EXPECT_EQ(notice(), "Service de cartes saturé — nouvel essai possible dans 60 s");
}

}  // namespace
