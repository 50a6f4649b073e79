// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ravelune_app.h"

#include <algorithm>
#include <chrono>

#include "kit/toolkit_need.h"
#include "kit/widgets.h"
#include "shell/screenshot.h"

void adjust_style(ImGuiStyle& style) {
  style.ItemSpacing = ImVec2(8, 6);
  style.FramePadding = ImVec2(10, 6);
}

std::unique_ptr<RaveluneApp> RaveluneApp::create(std::optional<std::string> screenshot, const StartupEnv& env,
                                                 ServiceUrls services) {
  auto owned = std::make_unique<RaveluneApp>(std::move(services));
  RaveluneApp& app = *owned;
  app.sim.load_catalogue();
  adjust_style(ImGui::GetStyle());
  app.real_mode = opens_on_real_map(env.demo);
  // Arrival times are the computer's, but for a staged scene, which shows the simulated day's.
  if (!screenshot) app.realmap.arrival_from = ArrivalFrom::LocalTime;
  if (screenshot) {
    app.session.set_voice_on(false);  // a staged scene is seen, not heard
    app.shot = Shot{};
    app.shot->path = *screenshot;
  }
  if (env.city) {
    if (std::optional<uint64_t> index = parse_city_index(*env.city)) app.sim.open_at_start(*index);
  }
  if (app.shot) {
    screenshot_startup(app, env.demo);
  } else {
    for (int i = 0; i < 8; ++i) app.sim.spawn_community(true);
  }
  return owned;
}

void RaveluneApp::give_voice(std::unique_ptr<SpeechSink> sink) {
  speech = std::move(sink);
  sim.voice = realmap.voice = speech.get();
}

void RaveluneApp::ui(const FrameContext& frame) {
  // Visuals, handed over only when they change.
  const bool night = session.night();
  AppliedVisuals wanted = night ? AppliedVisuals::Night : AppliedVisuals::Day;
  if (applied_night != wanted) {
    apply_visuals(ImGui::GetStyle(), night);
    applied_night = wanted;
  }

  // Time.
  const double now = frame.time;
  const float dt = frame_dt(shot.has_value(), frame.stable_dt, frame.waited);

  // Toasts, whichever map shows them.
  session.age_toasts(now);

  // Palette.
  const Palette& palette = palette_for(night);

  if (real_mode) {
    // The real map owns the whole window this frame; a staged one shows every tile it asked for.
    if (shot && shot->tile_wait_left.count() > 0) {
      const auto start = std::chrono::steady_clock::now();
      // Requests leave once the first frame is on screen: the itinerary is waited for from the second on.
      realmap.settle_tiles(frame.host, std::min(shot->tile_wait_left, std::chrono::milliseconds(2000)),
                           shot->frames > 0);
      shot->tile_wait_left -= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    bool back = realmap.ui(frame, palette, dt);
    if (back) real_mode = false;
    if (shot && realmap.demo_failed) fall_back_to_city(*this);
  } else if (sim.ui(palette, dt)) {
    real_mode = true;
  }

  // Ctrl+Q closes the window in either mode, as the window manager's close does.
  if (ctrl_shortcut('Q')) frame.host.close();
  // Ctrl+M turns the voice off or on, as the banner's speaker does.
  if (ctrl_shortcut('M')) session.toggle_voice();

  // Screenshot.
  if (shot) screenshot_step(*this, frame.host);

  // What the frames to come must show: the map shown, the toasts, the toolkit's own (a caret, a key held).
  need = real_mode ? realmap.frame_need(now) : sim.frame_need();
  need.merge(toasts_need(session.toasts(), now));
  need.merge(toolkit_need());
  frame.host.declare_need(need);
}
