// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of a real-map session holding 700 tiles: the whole app on a headless context, its six
// workers fetching from a loopback tile server, a host that keeps a copy of every texture's pixels as
// a software GL driver does, and the view panned at level 15 until the table is full.
// With a side and a count ("tile_memory 1024 600"), the server's tiles are that many pixels a side and
// the pan stops once that many tiles were answered: what tiles larger than a tile's own size cost.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "shell/ravelune_app.h"
#include "services/jobs.h"
#include "support/headless_context.h"
#include "support/offline_services.h"
#include "support/tile_server.h"

namespace {

// A "Vm…:" line of /proc/self/status, in MiB.
double status_mib(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int side = argc > 1 ? std::atoi(argv[1]) : 256;
  const size_t answered_at_most = argc > 2 ? static_cast<size_t>(std::atol(argv[2])) : 0;
  const std::string home = "/tmp/ravelune-tile-memory-" + std::to_string(getpid());
  setenv("HOME", home.c_str(), 1);  // a fresh, empty tile cache
  init_network();
  TileServer server;
  if (side != 256) server.set_tile_size(side, side);
  ServiceUrls urls = offline_services();
  urls.tile = urls.satellite = server.base();

  HeadlessContext headless;
  NullHost& host = headless.host;
  host.keep_pixels = true;
  const double before_app = status_mib("VmRSS");
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, urls);
  RealMap& rm = app->realmap;
  rm.zoom = 15;
  auto frame = [&] { headless.frame([&](const FrameContext& f) { app->ui(f); }); };
  frame();
  // Pan east a screen at a time, row after row, waiting for each view to fill.
  const auto start = std::chrono::steady_clock::now();
  const double tile = 1.0 / (1 << 15);  // one tile of level 15 in world units
  int step = 0;
  auto answered = [&] { return server.requests().size(); };
  auto more = [&] {
    return answered_at_most ? answered() < answered_at_most : rm.tiles.tiles.size() < TileLayer::table_limit;
  };
  while (more() && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
    for (int i = 0; i < 400; ++i) {
      frame();
      if (rm.tiles.tiles_complete) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ++step;
    rm.view_center.x += 3 * tile;
    if (step % 8 == 0) rm.view_center = WorldPoint{rm.view_center.x - 24 * tile, rm.view_center.y + 3 * tile};
  }
  for (int i = 0; i < 60; ++i) frame();
  size_t ready = 0;
  for (const auto& [key, slot] : rm.tiles.tiles) ready += slot.state == TileState::Ready;
  const struct mallinfo2 m = mallinfo2();
  std::printf("side %d tiles_answered %zu tiles_in_table %zu ready %zu textures %zu rss_before_app_mib %.1f rss_mib %.1f peak_rss_mib %.1f heap_mib %.1f\n",
              side, answered(), rm.tiles.tiles.size(), ready, host.live.size(), before_app, status_mib("VmRSS"), status_mib("VmHWM"),
              static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0));
  rm.tiles.release_all(host);
  app.reset();
  shutdown_network(std::chrono::milliseconds(2000));
  std::filesystem::remove_all(home);
  return 0;
}
