// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_city.h"

#include <algorithm>

#include "sim/overlays.h"
#include "sim/side_panel.h"
#include "kit/fit.h"
#include "kit/widgets.h"
#include "city/cities.h"
#include "city/generate.h"

namespace {
constexpr float side_panel_width = 340.0f;
constexpr float side_panel_margin = 16.0f;
// How far a fitted view keeps the destination from the map's controls: its marker and the place's above it.
constexpr float destination_clearance = 30.0f;
}  // namespace

const char* level_title(uint32_t points) {
  if (points < 500) return "Débutant";
  if (points < 2000) return "Ravelune";
  if (points < 5000) return "Ravelune confirmé";
  return "Légende de la route";
}

void SimCity::load_catalogue() {
  cities = cities::all();
  city = generate(cities[0]);
  ++city_version;
  start_node = city.places[0].node;
  from_node = to_node = start_node;
  cur_edge = city.nodes[start_node].edges[0];
  view_center = menu_point = Vec2{city.width / 2, city.height / 2};
}

void SimCity::load_city(uint64_t i) {
  if (i >= cities.size()) return;
  switch_city(static_cast<size_t>(i));
  session.toast("Bienvenue à " + std::string(city.name) + " !", colors::accent_blue, 5.0);
}

void SimCity::open_at_start(uint64_t i) {
  if (i >= cities.size()) return;
  switch_city(static_cast<size_t>(i));
  reports.clear();
}

void SimCity::switch_city(size_t i) {
  city_index = i;
  ++city_version;
  city = generate(cities[city_index]);
  start_node = city.places[0].node;
  driving = false;
  dest_name.reset();
  options.clear();
  upcoming.clear();
  arrival.reset();
  reports.clear();
  session.forget_handled(Board::City);
  query.clear();
  report_menu_open = false;
  from_node = to_node = start_node;
  cur_edge = city.nodes[start_node].edges[0];
  progress = 0;
  speed = 0;
  for (int k = 0; k < 8; ++k) spawn_community(true);

  fit_view(Vec2{0, 0}, Vec2{city.width, city.height});  // the whole city
}

void SimCity::fit_view(Vec2 lo, Vec2 hi) {
  // The margins leave room for the cards over the map.
  zoom = std::clamp(fit_scale(map_rect, 160.0f, 220.0f, hi.x - lo.x, hi.y - lo.y, 200.0f), 0.2f, 1.6f);
  view_center = Vec2{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
  if (dest_name) {
    const Vec2 d = city.nodes[dest_node].pos - view_center;
    const std::array<ScreenRect, 3> controls = map_controls(map_rect, compass_shown);
    zoom = std::max(clear_scale(map_rect, d.x, d.y, zoom, std::span<const ScreenRect>(controls), destination_clearance),
                    min_city_zoom);
  }
  follow = false;
}

void SimCity::advance(double elapsed) {
  for (int n = steps.take(elapsed); n > 0; --n) step(sim_step);
}

bool SimCity::ui(const Palette& palette, float dt) {
  // Simulation.
  advance(static_cast<double>(dt));
  retint_options();

  // Layout.
  begin_side_panel("side", side_panel_width, side_panel_margin, palette.panel_fill);
  const bool real = side_panel(*this, palette);
  end_panel();

  begin_central_panel("central", side_panel_width, palette.background);
  map(palette);
  end_panel();

  overlays(palette);
  map_keys();
  return real;
}
