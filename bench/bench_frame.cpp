// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one whole interface frame without a GPU: NewFrame, the application's ui, Render.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>

#include "shell/ravelune_app.h"
#include "support/headless_context.h"
#include "support/offline_services.h"

namespace {

void run_frames(benchmark::State& state, HeadlessContext& h, RaveluneApp& app) {
  const HeadlessContext::Frame frame = [&app](const FrameContext& f) { app.ui(f); };
  h.frames(3, frame);  // let auto-sized cards settle
  for (auto _ : state) h.frame(frame);
  const ImDrawData* dd = ImGui::GetDrawData();
  int commands = 0;
  for (int i = 0; i < dd->CmdListsCount; ++i) commands += dd->CmdLists[i]->CmdBuffer.Size;
  state.counters["vertices"] = dd->TotalVtxCount;
  state.counters["commands"] = commands;
}

void BM_FrameDriveScene(benchmark::State& state) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::string("/dev/null"), StartupEnv{std::string("drive"), std::nullopt}, offline_services());
  app->shot.reset();  // the staged scene, without the capture
  run_frames(state, h, *app);
}
BENCHMARK(BM_FrameDriveScene)->Unit(benchmark::kMicrosecond);

// The staged drive held where it is (the car still, so that every frame draws the drive), north-up beside
// heading-up, where every shape of the city turns with the car.
void run_held_drive(benchmark::State& state, const char* scene) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::string("/dev/null"), StartupEnv{std::string(scene), std::nullopt},
                                 offline_services());
  app->shot.reset();
  app->sim.sim_speed = 0;
  run_frames(state, h, *app);
  state.counters["turned"] = app->sim.view_turn().turned;
}
void BM_FrameDriveHeldNorthUp(benchmark::State& state) { run_held_drive(state, "drive"); }
void BM_FrameDriveHeldHeadingUp(benchmark::State& state) { run_held_drive(state, "drive-heading"); }
BENCHMARK(BM_FrameDriveHeldNorthUp)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameDriveHeldHeadingUp)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameWholeParisWithStreetNames(benchmark::State& state) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{std::string("city"), std::nullopt}, offline_services());
  ImGui::GetIO().DisplaySize = ImVec2(3200, 2000);  // the whole city at a zoom above 0.45
  app->sim.zoom = 0.46f;
  app->sim.view_center = Vec2{app->sim.city.width / 2, app->sim.city.height / 2};
  run_frames(state, h, *app);
}
BENCHMARK(BM_FrameWholeParisWithStreetNames)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The real map with every tile of a 1360 × 840 window ready: the whole frame, tile pass included.
void BM_FrameRealMapFullOfTiles(benchmark::State& state) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
  RealMap& rm = app->realmap;
  rm.tiles.workers_started = true;  // no workers: the table is filled by hand below
  RgbaImage image{256, 256, std::vector<uint8_t>(256 * 256 * 4, 200)};
  const int z = static_cast<int>(std::lround(rm.zoom));
  const double n = std::exp2(z);
  for (int x = static_cast<int>(rm.view_center.x * n / 256) - 4; x <= static_cast<int>(rm.view_center.x * n / 256) + 4; ++x)
    for (int y = static_cast<int>(rm.view_center.y * n / 256) - 3; y <= static_cast<int>(rm.view_center.y * n / 256) + 3; ++y)
      rm.tiles.handle(TileResp{TileKey{false, static_cast<uint8_t>(z), static_cast<uint32_t>(x), static_cast<uint32_t>(y)}, image}, h.host);
  run_frames(state, h, *app);
  state.counters["tiles_complete"] = rm.tiles.tiles_complete;
}
BENCHMARK(BM_FrameRealMapFullOfTiles)->Unit(benchmark::kMicrosecond);

}  // namespace
