#include "app/ravelune_app.h"

#include <algorithm>

#include "app/screenshot.h"
#include "app/side_panel.h"
#include "app/widgets.h"
#include "city/cities.h"
#include "city/generate.h"

namespace {
constexpr float side_panel_width = 340.0f;
constexpr float side_panel_margin = 16.0f;
}  // namespace

void adjust_style(ImGuiStyle& style) {
  style.ItemSpacing = ImVec2(8, 6);
  style.FramePadding = ImVec2(10, 6);
}

const char* level_title(uint32_t points) {
  if (points < 500) return "Débutant";
  if (points < 2000) return "Ravelune";
  if (points < 5000) return "Ravelune confirmé";
  return "Légende de la route";
}

std::unique_ptr<RaveluneApp> RaveluneApp::create(std::optional<std::string> screenshot, const StartupEnv& env,
                                                 ServiceUrls services) {
  auto owned = std::make_unique<RaveluneApp>(std::move(services));
  RaveluneApp& app = *owned;
  app.cities = cities::all();
  app.city = generate(app.cities[0]);
  app.start_node = app.city.places[0].node;
  app.from_node = app.to_node = app.start_node;
  app.cur_edge = app.city.nodes[app.start_node].edges[0];
  adjust_style(ImGui::GetStyle());
  app.real_mode = !env.demo.has_value();
  app.view_center = app.menu_point = Vec2{app.city.width / 2, app.city.height / 2};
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

void RaveluneApp::load_city(uint64_t i) {
  if (i >= cities.size()) return;
  city_index = static_cast<size_t>(i);
  city = generate(cities[city_index]);
  start_node = city.places[0].node;
  driving = false;
  dest_name.reset();
  options.clear();
  upcoming.clear();
  arrival.reset();
  reports.clear();
  handled.clear();
  query.clear();
  report_menu_open = false;
  from_node = to_node = start_node;
  cur_edge = city.nodes[start_node].edges[0];
  progress = 0;
  speed = 0;
  for (int k = 0; k < 8; ++k) spawn_community(true);

  // Fit the whole city in the last map rectangle.
  float ax = std::max(map_rect.width() - 160.0f, 200.0f);
  float ay = std::max(map_rect.height() - 220.0f, 200.0f);
  float sx = std::max(city.width, 200.0f);
  float sy = std::max(city.height, 200.0f);
  zoom = std::clamp(std::min(ax / sx, ay / sy), 0.2f, 1.6f);
  view_center = Vec2{city.width / 2, city.height / 2};
  follow = false;
  toast_long(toasts, "Bienvenue à " + std::string(city.name) + " !", colors::accent_blue, 5.0);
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
  const float dt = shot ? 1.0f / 60.0f : std::min(frame.stable_dt, 0.1f);

  // 3. Toasts.
  age_toasts(toasts, now);

  // 4. Palette.
  const Palette& palette = palette_for(night);

  if (real_mode) {
    // 5. The real map owns the whole window this frame.
    bool back = realmap.ui(frame, palette, night, shot.has_value());
    if (back) real_mode = false;
    if (shot && realmap.demo_failed) real_mode = false;
  } else {
    // 6. Simulation.
    step(dt);

    // 7. Layout.
    begin_side_panel("side", side_panel_width, side_panel_margin, palette.panel_fill);
    side_panel(*this, palette);
    end_panel();

    begin_central_panel("central", side_panel_width, palette.background);
    map(palette);
    end_panel();

    overlays(palette);
    map_keys();
  }

  // Ctrl+Q closes the window in either mode, as the window manager's close does.
  if (ctrl_shortcut('Q')) frame.host.close();

  // 8. Screenshot.
  if (shot) screenshot_step(*this, frame.host);

  // 9. Repaint continuously.
  frame.host.request_repaint();
}
