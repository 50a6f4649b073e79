// SPDX-License-Identifier: GPL-3.0-or-later
// A screenshot run that opens on the real map: the demonstration drive starts when its itinerary
// arrives, and the capture waits until the drive runs and every tile of the view is loaded. Tiles and
// itineraries come from loopback stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "shell/ravelune_app.h"
#include "services/route_geometry.h"
#include "support/headless_ui.h"
#include "support/offline_services.h"
#include "support/service_stubs.h"
#include "support/tile_server.h"

namespace {

// One run: the router holds its answer for `held` frames, then the frames go on until the capture is asked.
void demonstration_run(uint32_t held) {
  TileServer tiles;
  ServiceStubs router;
  HeadlessUi ui;
  const std::string path = testing::TempDir() + "real-shot/drive.png";
  std::filesystem::remove_all(testing::TempDir() + "real-shot");
  router.hold_routes(held > 0);
  ServiceUrls urls = offline_services_with_tiles(tiles.base());
  urls.router = router.urls().router;
  auto app = RaveluneApp::create(path, StartupEnv{}, urls);
  RealMap& rm = app->realmap;
  ASSERT_TRUE(app->real_mode);
  ASSERT_TRUE(rm.demo_pending);
  auto frame = [&](const FrameContext& f) { app->ui(f); };

  std::optional<uint32_t> started, ready;
  for (uint32_t f = 1; f <= 1000 && ui.host.screenshot_requests.empty(); ++f) {
    if (f == held + 1) router.hold_routes(false);
    ui.frame(frame);
    ASSERT_EQ(app->shot->frames, f);
    if (!started && rm.navigating()) {
      started = f;
      // The answer was applied this frame, then the car drove one frame of simulated time.
      const RouteInfo& route = rm.nav->route;
      EXPECT_FALSE(rm.demo_pending);
      EXPECT_FALSE(rm.demo_failed);
      EXPECT_GE(rm.nav->progress, 0.3 * route.length);
      EXPECT_LT(rm.nav->progress, 0.3 * route.length + 1);
      EXPECT_NEAR(rm.nav->speed, 32, 1);  // 3.5 % of the way to its step's speed
      EXPECT_EQ(rm.zoom, 16);
      ASSERT_EQ(rm.reports.size(), 6u);  // 3 + 2 along the two itineraries, then Karim's
      EXPECT_EQ(rm.reports.back().id, 999u);
      EXPECT_EQ(rm.reports.back().author, "Karim");
      ASSERT_EQ(rm.session.toasts().size(), 2u);
      EXPECT_EQ(rm.session.toasts()[1].text, "Itinéraire recalculé — 3 min gagnées grâce aux signalements");
      EXPECT_FALSE(app->real_ready_at);  // the tiles of the drive's view are still on their way
    }
    if (!ready && rm.navigating() && rm.tiles.tiles_complete) ready = f;
    EXPECT_EQ(app->real_ready_at, ready) << "frame " << f;
    // Answers come from other threads: give them time while the picture is not ready.
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(held > 0 && f <= held ? 1 : 5));
  }
  ASSERT_TRUE(started);
  EXPECT_GT(*started, held);
  ASSERT_TRUE(ready);
  EXPECT_TRUE(app->real_mode);
  ASSERT_EQ(ui.host.screenshot_requests.size(), 1u);
  EXPECT_EQ(app->shot->frames, std::max(*ready + 30, 120u)) << "ready at frame " << *ready;
  EXPECT_EQ(router.requests_to("/routed-car/").size(), 1u);

  ui.host.screenshot_requests[0](CapturedImage{1, 1, {10, 20, 30, 255}});
  testing::internal::CaptureStderr();
  ui.frame(frame);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "screenshot saved to " + path + "\n");
  EXPECT_EQ(ui.host.close_requests, 1);
  EXPECT_TRUE(std::filesystem::exists(path));
}

// Ready early, the capture still waits for frame 120; ready late, it comes 30 frames after.
TEST(RealScreenshot, TheDemonstrationDriveIsCapturedOnceTheMapIsReady) {
  for (uint32_t held : {0u, 150u}) {
    SCOPED_TRACE(held);
    demonstration_run(held);
  }
}

// Each staged frame waits for the tiles it asked for; a tile service that does not answer costs the run
// its whole allowance for that once, and then the frames go on without waiting, to the capture.
TEST(RealScreenshot, ATileServiceThatDoesNotAnswerCostsTheRunItsWaitOnce) {
  TileServer tiles;
  tiles.set_tile_delay(std::chrono::seconds(20));
  ServiceStubs router;
  HeadlessUi ui;
  // A cache of its own, empty: the tiles come from the service or not at all.
  const std::string home = testing::TempDir() + "real-shot-slow-home";
  std::filesystem::remove_all(home);
  const std::string shared_home = std::getenv("HOME");
  setenv("HOME", home.c_str(), 1);
  const std::string path = testing::TempDir() + "real-shot-stalled/drive.png";
  ServiceUrls urls = offline_services_with_tiles(tiles.base());
  urls.router = router.urls().router;
  auto app = RaveluneApp::create(path, StartupEnv{}, urls);
  app->shot->tile_wait_left = std::chrono::milliseconds(600);
  auto frame = [&](const FrameContext& f) { app->ui(f); };
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t f = 1; f <= 1100 && ui.host.screenshot_requests.empty(); ++f) ui.frame(frame);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(ui.host.screenshot_requests.size(), 1u);
  EXPECT_LE(app->shot->tile_wait_left.count(), 0);
  EXPECT_LT(took, std::chrono::seconds(10)) << "the frames kept waiting for the tiles";
  setenv("HOME", shared_home.c_str(), 1);
}

}  // namespace
