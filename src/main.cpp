// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "shell/ravelune_app.h"
#include "common/module_loader.h"
#include "common/startup.h"
#include "platform/window.h"
#include "services/http.h"
#include "services/jobs.h"
#include "services/service_config.h"
#include "services/tile_source.h"
#include "voice/spoken_sink.h"

int main(int argc, char** argv) {
  // A screenshot path that cannot be a file is refused before anything starts.
  if (std::optional<std::string> path = screenshot_path(std::vector<std::string>(argv, argv + argc)))
    if (std::optional<std::string> why = refused_screenshot_path(*path)) {
      std::cerr << "screenshot failed: " << *why << "\n";
      return 1;
    }
  // The atlas takes longest of all before the first frame: it is read from the cache, or bakes while
  // everything else starts.
  const std::string cache = cache_root();  // empty: nothing is kept between runs
  std::unique_ptr<FontBake> fonts = start_font_bake(cache.empty() ? std::string() : cache + "/fonts");
  init_network();  // before any other thread starts
  hold_module_loads();  // until the first frame is on screen
  std::vector<std::string> args(argv, argv + argc);
  std::optional<std::string> screenshot = screenshot_path(args);
  StartupEnv env = read_startup_env();

  WindowOptions options;
  options.title = "Ravelune — navigation communautaire";
  options.width = 1360;
  options.height = 840;
  options.min_width = 960;
  options.min_height = 620;
  options.screenshot_run = screenshot.has_value();

  bool screenshot_failed = false;  // the run ended without its picture
  std::optional<std::string> error = run_window(options, [&](Host&) -> FrameFunction {
    std::shared_ptr<RaveluneApp> app = RaveluneApp::create(screenshot, env, default_service_urls());
    // A drive speaks; its thread and library wait for the first sentence.
    if (!screenshot) app->give_voice(std::make_unique<SpokenSink>());
    return [app, frames = 0, &screenshot_failed](const FrameContext& frame) mutable {
      if (++frames == 2) release_module_loads();  // the first frame has been shown
      app->ui(frame);
      if (app->shot && app->shot->failed) screenshot_failed = true;
    };
  }, std::move(fonts));
  // Background transfers abort at once; give their threads a moment to leave before the process ends.
  shutdown_network(std::chrono::milliseconds(2000));
  if (error) {
    std::cerr << "Error: " << *error << "\n";
    return 1;
  }
  return screenshot_failed ? 1 : 0;
}
