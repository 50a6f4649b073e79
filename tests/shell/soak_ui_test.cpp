// SPDX-License-Identifier: GPL-3.0-or-later
// An hour of simulated time at ×10 in each mode, through whole interface frames: the heap stays flat
// after warm-up, report and toast lists stay bounded, report ids only grow, and in the real map no
// answer to an overtaken request is ever applied. Peak memory is printed for the performance notes.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "shell/ravelune_app.h"
#include "realmap/real_map.h"
#include "support/app_ui.h"
#include "support/headless_ui.h"
#include "support/service_stubs.h"
#include "support/tile_server.h"

namespace {

using namespace std::chrono_literals;

constexpr int soak_frames = 60 * 360;  // 360 interface seconds at ×10: an hour of simulated time
constexpr int sample_every = 600;

size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

double peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Heap samples taken along the run; after the first quarter (warm-up) the later half may not hold
// more than the earlier half by more than `slack` bytes. Medians, so that an answer being parsed on
// another thread at the moment of a sample does not count as growth.
struct HeapTrend {
  std::vector<size_t> samples;
  void sample() { samples.push_back(heap_in_use()); }
  // The median heap of the earlier and of the later half after warm-up.
  std::pair<size_t, size_t> halves() const {
    const size_t warm = samples.size() / 4;
    const size_t mid = warm + (samples.size() - warm) / 2;
    auto median = [](std::vector<size_t> v) {
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      return v[v.size() / 2];
    };
    return {median({samples.begin() + warm, samples.begin() + mid}), median({samples.begin() + mid, samples.end()})};
  }
  ::testing::AssertionResult flat(size_t slack) const {
    const auto [early, late] = halves();
    if (late > early + slack)
      return ::testing::AssertionFailure() << "heap grew from " << early << " to " << late << " bytes";
    return ::testing::AssertionSuccess() << early << " then " << late;
  }
};

TEST(UiSoak, AnHourOfTheSimulatedCityThroughWholeFrames) {
  AppUi a(simulated_city());
  RaveluneApp& app = *a.app;
  a.run();
  app.sim.sim_speed = 10;

  double max_lifetime = 0;
  for (ReportKind k : all_report_kinds) max_lifetime = std::max(max_lifetime, report_lifetime(k));
  const size_t report_bound = static_cast<size_t>(max_lifetime / 30.0) + 8;

  HeapTrend heap;
  size_t next_place = 1, trips = 0, max_reports = 0;
  uint32_t last_id = 0;
  for (int f = 0; f < soak_frames; ++f) {
    if (!app.sim.driving) {
      const Place& p = app.sim.city.places[next_place];
      next_place = (next_place + 1) % app.sim.city.places.size();
      if (p.node != app.sim.start_node) {
        app.sim.plan(p.node, std::string(p.name));
        app.sim.start_drive();
        trips += app.sim.driving;
      }
    }
    a.run();
    max_reports = std::max(max_reports, app.sim.reports.size());
    ASSERT_LE(app.sim.reports.size(), report_bound) << "frame " << f;
    ASSERT_LE(app.session.toasts().size(), max_toasts) << "frame " << f;
    for (const Report& r : app.sim.reports) ASSERT_LT(r.id, app.sim.next_report_id);
    if (!app.sim.reports.empty()) {
      ASSERT_GE(app.sim.reports.back().id, last_id) << "frame " << f;
      last_id = app.sim.reports.back().id;
    }
    if (f % sample_every == 0) heap.sample();
  }
  EXPECT_NEAR(app.sim.clock, 3600.0, 1.0);
  EXPECT_GT(trips, 3u);
  EXPECT_TRUE(heap.flat(256 * 1024));
  const auto [heap_early, heap_late] = heap.halves();
  std::printf("city soak: %zu trips, %zu reports at most, %u ids, heap after warm-up %zu then %zu bytes, "
              "peak RSS %.1f MiB\n",
              trips, max_reports, app.sim.next_report_id - 1, heap_early, heap_late, peak_rss_mib());
}

const std::vector<PlaceHit> destinations = {
    {"Musée du Louvre", "Rue de Rivoli", "museum", world_from_lon_lat(2.337644, 48.8606111)},
    {"Gare de Lyon", "Place Louis-Armand", "station", world_from_lon_lat(2.3733, 48.8443)},
    {"Sacré-Cœur", "Parvis du Sacré-Cœur", "monument", world_from_lon_lat(2.3431, 48.8867)},
    {"Tour Eiffel", "Champ de Mars", "monument", world_from_lon_lat(2.2945, 48.8584)},
};

bool near(WorldPoint a, WorldPoint b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-7; }

// The real map against loopback stand-ins of all four services: one drive after another, each
// preceded by a request for another destination that the next one overtakes, the drive's reports
// closing roads ahead and asking for reroutes, the view following the car over fresh tiles.
TEST(UiSoak, AnHourOfRealMapDrivesThroughWholeFrames) {
  TileServer tiles;
  // The stand-in keeps every tile picture it has made, one per colour: with one colour, what the heap
  // samples show is the app's.
  tiles.serve_one_colour(true);
  ServiceStubs stubs;
  ServiceUrls urls = stubs.urls();
  urls.tile = urls.satellite = tiles.base();
  HeadlessUi ui;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, urls);
  HeadlessUi::Frame frame = [&](const FrameContext& f) { app->ui(f); };
  RealMap& rm = app->realmap;
  ui.frame(frame);
  rm.sim_speed = 10;

  HeapTrend heap;
  size_t next = 0, drives = 0, arrivals = 0, reroute_requests = 0, max_reports = 0, max_toasts_seen = 0;
  size_t max_tiles = 0, tile_requests = 0;
  uint32_t last_id = 0;
  bool was_navigating = false, was_pending = false, sample_due = false;
  std::optional<PlaceHit> wanted;  // the destination of the newest route request
  for (int f = 0; f < soak_frames; ++f) {
    if (!rm.navigating() && !rm.routing) {
      if (!rm.routes().empty()) {
        rm.start_nav();
        drives += rm.navigating();
      } else {
        // The first request is overtaken by the second before any answer can be applied.
        rm.place = destinations[next % destinations.size()];
        rm.request_route(*rm.place);
        rm.place = wanted = destinations[(next + 1) % destinations.size()];
        rm.request_route(*wanted);
        next += 2;
      }
    }
    if (rm.reroute_pending && !was_pending) ++reroute_requests;
    was_pending = rm.reroute_pending;
    ui.frame(frame);
    // Answers come from other threads in real time: let them, while the frames go on.
    if (rm.routing) std::this_thread::sleep_for(2ms);

    if (was_navigating && !rm.navigating()) ++arrivals;
    was_navigating = rm.navigating();
    ASSERT_TRUE(rm.dest && wanted && rm.dest->name == wanted->name) << "frame " << f;
    for (const RouteInfo& r : rm.routes()) ASSERT_TRUE(near(r.points.back(), wanted->pos)) << "frame " << f;
    if (rm.nav) {
      ASSERT_TRUE(near(rm.nav->route.points.back(), wanted->pos)) << "frame " << f;
    }
    max_reports = std::max(max_reports, rm.reports.size());
    max_toasts_seen = std::max(max_toasts_seen, rm.session.toasts().size());
    max_tiles = std::max(max_tiles, rm.tiles.tiles.size());
    ASSERT_LE(rm.reports.size(), 150u) << "frame " << f;
    ASSERT_LE(rm.session.toasts().size(), 4u) << "frame " << f;
    ASSERT_LE(rm.tiles.tiles.size(), TileLayer::table_limit + 200) << "frame " << f;
    for (const GeoReport& r : rm.reports) ASSERT_LT(r.id, rm.next_report_id);
    if (!rm.reports.empty()) {
      ASSERT_GE(rm.reports.back().id, last_id) << "frame " << f;
      last_id = rm.reports.back().id;
    }
    // Sampled once the view's tiles are all in and no route is asked for: a decoded tile on its way
    // from a worker is a quarter of a megabyte that the next frame hands over and frees.
    sample_due = sample_due || f % sample_every == 0;
    if (sample_due && rm.tiles.tiles_complete && !rm.routing) {
      tile_requests += tiles.forget_requests();  // the stand-in's own record is not the app's memory
      heap.sample();
      sample_due = false;
    }
  }
  EXPECT_GE(rm.clock, 3590.0);
  // Reroutes restart the drive from where the car is, and how many come depends on when the answers
  // arrive: some hours hold two drives, some three.
  EXPECT_GE(drives, 2u);
  EXPECT_GE(arrivals, 1u);
  EXPECT_GT(reroute_requests, 0u);
  EXPECT_TRUE(heap.flat(512 * 1024));
  const auto [heap_early, heap_late] = heap.halves();
  std::printf("real-map soak: %zu drives, %zu arrivals, %zu reroutes asked, %zu reports and %zu tiles at most, "
              "%u ids, %zu tile requests, heap after warm-up %zu then %zu bytes, peak RSS %.1f MiB\n",
              drives, arrivals, reroute_requests, max_reports, max_tiles, rm.next_report_id - 1,
              tile_requests + tiles.forget_requests(), heap_early, heap_late, peak_rss_mib());
  rm.tiles.release_all(ui.host);
}

}  // namespace
