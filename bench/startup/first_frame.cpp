// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up cost of the app as it starts for real: the window, the GL context, Dear ImGui, the fonts
// baked into their atlas and uploaded, the application object, and the first frame drawn and shown.
// The real map opens (the default), aimed at addresses where nothing listens. One run per process;
// scripts/bench runs it many times and takes the median.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "shell/ravelune_app.h"
#include "common/module_loader.h"
#include "platform/window.h"
#include "services/http.h"
#include "services/jobs.h"
#include "services/tile_source.h"
#include "support/offline_services.h"
#include "voice/spoken_sink.h"
#include "timing.h"

using Clock = StartupClock;

int main() {
  const double exec_ms = since_exec_ms();
  const auto t0 = Clock::now();
  // As main.cpp does; RAVELUNE_BENCH_BAKE set, the fonts bake without their cached atlas (a first start).
  std::unique_ptr<FontBake> fonts = start_font_bake(std::getenv("RAVELUNE_BENCH_BAKE") || cache_root().empty() ? "" : cache_root() + "/fonts");
  init_network();
  hold_module_loads();
  WindowOptions options{"Ravelune — navigation communautaire", 1360, 840, 960, 620, true};
  Clock::time_point created, first_begin, second_begin;
  int frames = 0;
  std::optional<std::string> error = run_window(options, [&](Host&) -> FrameFunction {
    created = Clock::now();
    std::shared_ptr<RaveluneApp> app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
    app->give_voice(std::make_unique<SpokenSink>());  // as main.cpp does outside a screenshot run
    return [app, &frames, &first_begin, &second_begin](const FrameContext& frame) {
      if (++frames == 1) first_begin = Clock::now();
      if (frames == 2) {
        // The first frame has been rendered and swapped: the window shows the app.
        second_begin = Clock::now();
        release_module_loads();
        frame.host.close();
      }
      app->ui(frame);
    };
  }, std::move(fonts));
  shutdown_network(std::chrono::milliseconds(2000));
  if (error) {
    std::fprintf(stderr, "Error: %s\n", error->c_str());
    return 1;
  }
  // The second frame begins as soon as the first is on screen: the window's loop holds back none before it.
  // The app makes the renderer's shaders and uploads its atlas in run_window, before it creates the
  // application (window_context_fonts_ms); the floor does both in its first NewFrame, the same key's place.
  std::printf("exec_to_main_ms %.2f window_context_fonts_ms %.2f app_shaders_atlas_upload_ms %.2f "
              "first_frame_shown_ms %.2f total_ms %.2f\n",
              exec_ms, ms(created - t0), ms(first_begin - created), ms(second_begin - first_begin),
              ms(second_begin - t0) + (exec_ms > 0 ? exec_ms : 0));
  return 0;
}
