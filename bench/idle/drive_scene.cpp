// SPDX-License-Identifier: GPL-3.0-or-later
// A drive under way in a real window, for scripts/bench --idle to set beside the maps at rest: the app's
// own loop and RaveluneApp, started as main.cpp starts them, then driving. `city`: the simulated city's
// drive to "Travail"; `real`: the real map's demonstration drive, its itinerary from the loopback router
// (RAVELUNE_LOOPBACK_* as ravelune_loopback reads them).
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "common/module_loader.h"
#include "shell/ravelune_app.h"
#include "platform/window.h"
#include "services/http.h"
#include "services/jobs.h"
#include "services/service_config.h"

int main(int argc, char** argv) {
  const std::string scene = argc > 1 ? argv[1] : "";
  if (scene != "city" && scene != "real") {
    std::fprintf(stderr, "usage: %s city|real\n", argv[0]);
    return 2;
  }
  const std::string cache = cache_root();
  std::unique_ptr<FontBake> fonts = start_font_bake(cache.empty() ? std::string() : cache + "/fonts");
  init_network();
  WindowOptions options{"Ravelune — navigation communautaire", 1360, 840, 960, 620, false};
  std::optional<std::string> error = run_window(options, [&](Host&) -> FrameFunction {
    std::shared_ptr<RaveluneApp> app = RaveluneApp::create(std::nullopt, StartupEnv{}, default_service_urls());
    if (scene == "city") {
      app->real_mode = false;
      app->sim.plan(app->sim.city.places[1].node, "Travail");
      app->sim.start_drive();
    } else {
      app->realmap.start_demo();
    }
    return [app](const FrameContext& frame) { app->ui(frame); };
  }, std::move(fonts));
  shutdown_network(std::chrono::milliseconds(2000));
  if (error) {
    std::fprintf(stderr, "Error: %s\n", error->c_str());
    return 1;
  }
  return 0;
}
