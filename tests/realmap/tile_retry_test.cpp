// SPDX-License-Identifier: GPL-3.0-or-later
// The real map through whole headless frames while its tile host is out, then back: the line saying
// when the tiles are asked for again, on the frame clock the test moves, and the view coming back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "shell/ravelune_app.h"
#include "support/headless_ui.h"
#include "support/offline_services.h"
#include "support/tile_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TilePipelineOutage : public ::testing::Test {
 protected:
  TileServer tiles;
  HeadlessUi ui;
  std::unique_ptr<RaveluneApp> app;
  HeadlessUi::Frame frame = [this](const FrameContext& f) { app->ui(f); };
  // Open sea far from every other test's view, so that no cached tile of theirs fills it.
  const WorldPoint sea = world_from_lon_lat(-140.0, -40.0);

  void SetUp() override {
    tiles.refuse_connections();
    const int z = 12;
    forget_cached_tiles_around(sea, z);  // they must come from the host
    app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services_with_tiles(tiles.base()));
    rm().view_center = sea;
    rm().zoom = z;
    rm().follow = false;
  }

  RealMap& rm() { return app->realmap; }
  std::string notice() const {
    for (const std::string& t : ui.probe.texts)
      if (t.starts_with("Carte indisponible")) return t;
    return "";
  }
  size_t failed() {
    size_t n = 0;
    for (const auto& [k, slot] : rm().tiles.tiles) n += slot.state == TileState::Failed;
    return n;
  }
  // Frames a ten-thousandth of a second apart on the frame clock until `done`, for at most 5 s.
  template <class F>
  bool frames_until(F done) {
    ui.dt = 1e-4f;
    const auto end = Clock::now() + 5s;
    for (ui.frame(frame); !done(); ui.frame(frame)) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // One frame `seconds` later on the frame clock.
  void jump(float seconds) {
    ui.dt = seconds;
    ui.frame(frame);
    ui.dt = 1e-4f;
  }
};

TEST_F(TilePipelineOutage, MapSaysWhenItTriesAgainUntilTheTilesAreBack) {
  ASSERT_TRUE(frames_until([&] { return !notice().empty() && failed() == rm().tiles.tiles.size(); }));
  EXPECT_EQ(notice(), "Carte indisponible — nouvel essai dans 30 s");
  EXPECT_TRUE(ui.probe.has_text("© les contributeurs d'OpenStreetMap · Itinéraires OSRM"));
  jump(10);
  EXPECT_EQ(notice(), "Carte indisponible — nouvel essai dans 20 s");

  ASSERT_TRUE(tiles.serve_again());
  jump(20.5f);  // past the tiles' retry time: they are asked for again and come in
  ASSERT_TRUE(frames_until([&] { return rm().tiles.tiles_complete; }));
  ui.frame(frame);
  EXPECT_EQ(notice(), "");
  size_t shown = 0;
  for (const auto& [k, slot] : rm().tiles.tiles) {
    EXPECT_EQ(slot.state, TileState::Ready);
    shown += k.z == 12;
  }
  EXPECT_GT(shown, 10u);
  EXPECT_EQ(tiles.requests().size(), shown) << "one request per tile";
}

}  // namespace
