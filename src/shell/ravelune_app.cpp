#include "shell/ravelune_app.h"

#include <algorithm>
#include <chrono>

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
  app.load_catalogue();
  adjust_style(ImGui::GetStyle());
  app.real_mode = !env.demo.has_value();
  if (screenshot) {
    app.shot = Shot{};
    app.shot->path = *screenshot;
  }
  if (env.city) {
    if (std::optional<uint64_t> index = parse_city_index(*env.city)) {
      app.load_city(*index);
      app.reports.clear();
      app.toasts.clear();
    }
  }
  if (app.shot) {
    screenshot_startup(app, env.demo);
  } else {
    for (int i = 0; i < 8; ++i) app.spawn_community(true);
  }
  return owned;
}

void RaveluneApp::ui(const FrameContext& frame) {
  // 1. Visuals, handed over only when they change.
  AppliedVisuals wanted = night ? AppliedVisuals::Night : AppliedVisuals::Day;
  if (applied_night != wanted) {
    apply_visuals(ImGui::GetStyle(), night);
    applied_night = wanted;
  }

  // 2. Time.
  const double now = frame.time;
  const float dt = frame_dt(shot.has_value(), frame.stable_dt);

  // 3. Toasts.
  age_toasts(toasts, now);

  // 4. Palette.
  const Palette& palette = palette_for(night);

  if (real_mode) {
    // 5. The real map owns the whole window this frame; a staged one shows every tile it asked for.
    if (shot && shot->tile_wait_left.count() > 0) {
      const auto start = std::chrono::steady_clock::now();
      realmap.settle_tiles(frame.host, std::min(shot->tile_wait_left, std::chrono::milliseconds(2000)));
      shot->tile_wait_left -= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    bool back = realmap.ui(frame, palette, night, dt);
    if (back) real_mode = false;
    if (shot && realmap.demo_failed) real_mode = false;
  } else if (SimCity::ui(palette, dt)) {
    real_mode = true;
  }

  // Ctrl+Q closes the window in either mode, as the window manager's close does.
  if (ctrl_shortcut('Q')) frame.host.close();

  // 8. Screenshot.
  if (shot) screenshot_step(*this, frame.host);

  // 9. Repaint continuously.
  frame.host.request_repaint();
}
