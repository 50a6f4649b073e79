// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/offline_services.h"
#include "shell/ravelune_app.h"
#include "support/headless_ui.h"
#include "support/service_stubs.h"

// The whole application on a headless context, one call per frame.
struct AppUi {
  HeadlessUi ui;
  std::unique_ptr<RaveluneApp> app;
  HeadlessUi::Frame frame;

  explicit AppUi(StartupEnv env, std::optional<std::string> shot = std::nullopt) {
    app = RaveluneApp::create(std::move(shot), env, offline_services());
    frame = [this](const FrameContext& f) { app->ui(f); };
  }
  void run(int n = 1) { ui.frames(n, frame); }
  bool click(std::string_view text, int button = 0) { return ui.click(text, frame, button); }
  void click_at(ImVec2 p, int button = 0) { ui.click_at(p, frame, button); }
  ImVec2 centre_of(std::string_view text) const {
    auto it = ui.probe.items.find(text);
    if (it == ui.probe.items.end()) return ImVec2(-1, -1);
    return ImVec2((it->second.min.x + it->second.max.x) / 2, (it->second.min.y + it->second.max.y) / 2);
  }
  // Screen point of a city point, as the map view projects it.
  ImVec2 screen(Vec2 p) const {
    ImVec2 c((app->sim.map_rect.min.x + app->sim.map_rect.max.x) / 2, (app->sim.map_rect.min.y + app->sim.map_rect.max.y) / 2);
    return ImVec2(c.x + (p.x - app->sim.view_center.x) * app->sim.zoom, c.y + (p.y - app->sim.view_center.y) * app->sim.zoom);
  }
};

// The simulated city opened directly, without the real map first.
inline StartupEnv simulated_city() { return StartupEnv{std::string("city"), std::nullopt}; }

// The whole application aimed at its own stand-ins of the geocoder and the router (`adjust` may change the
// addresses first), on a headless context, the real map shown.
struct StandInApp {
  ServiceStubs stubs;
  HeadlessUi ui;
  std::unique_ptr<RaveluneApp> app;
  HeadlessUi::Frame frame = [this](const FrameContext& f) { app->ui(f); };

  explicit StandInApp(const std::function<void(ServiceUrls&)>& adjust = {}) {
    ServiceUrls urls = stubs.urls();
    if (adjust) adjust(urls);
    app = RaveluneApp::create(std::nullopt, StartupEnv{}, urls);
  }
  RealMap& rm() { return app->realmap; }
  void run(int n = 1) { ui.frames(n, frame); }
  // Answers come back on other threads: frames until `done` holds, for at most `limit`.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return ui.frames_until(done, frame, limit);
  }
  bool click(std::string_view text, int button = 0) { return ui.click(text, frame, button); }
  void click_at(ImVec2 p, int button = 0) { ui.click_at(p, frame, button); }
  bool shows(std::string_view text) const { return ui.probe.has_text(text); }
};
