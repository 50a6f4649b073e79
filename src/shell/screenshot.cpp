// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/screenshot.h"

#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "common/replace_file.h"
#include "kit/map_turn.h"
#include "shell/ravelune_app.h"

namespace {

// A drive in progress with reports around it: a third of the way to work, two reports ahead, five
// fixed ones around the city and the reroute toast.
void stage_drive(SimCity& app) {
  app.start_drive();
  const float d = 0.3f * app.trip_length;
  for (float x = 0; x < d; x += 20.0f) {
    app.progress += 20.0f;
    app.advance_edges();
  }
  app.speed = app.edge_speed_kmh(app.cur_edge);

  float ahead = app.city.edges[app.cur_edge].length - app.progress;
  bool police = false, jam = false;
  for (size_t e : app.upcoming) {
    if (!police && ahead > 150.0f) {
      app.push_report(ReportKind::Police, e, "Karim", 0.5f, -240.0);
      police = true;
    } else if (police && !jam && ahead > 900.0f) {
      app.push_report(ReportKind::Jam, e, "Sophie", 0.4f, -420.0);
      jam = true;
    }
    ahead += app.city.edges[e].length;
  }

  static constexpr struct {
    size_t col, row;
    ReportKind kind;
    const char* author;
    double age;
  } fixed[] = {
      {5, 6, ReportKind::Accident, "Thomas", 0},   {11, 4, ReportKind::Danger, "Inès", 200},
      {6, 2, ReportKind::Closed, "Marc", 400},     {12, 6, ReportKind::Jam, "Chloé", 600},
      {8, 7, ReportKind::Danger, "Hugo", 800},
  };
  for (const auto& f : fixed) {
    size_t node = f.row * app.city.cols + f.col;
    if (node >= app.city.nodes.size() || app.city.nodes[node].edges.empty()) continue;
    size_t edge = app.city.nodes[node].edges[0];
    if (edge == app.cur_edge || std::find(app.upcoming.begin(), app.upcoming.end(), edge) != app.upcoming.end())
      continue;
    app.push_report(f.kind, edge, f.author, 0.5f, -f.age);
  }

  app.zoom = 0.72f;
  app.view_center = app.car_pos();
  app.follow = true;
  app.session.toast("Itinéraire recalculé — 3 min gagnées grâce aux signalements", colors::success_green, 60.0);
}

// The scenes that show a drive heading-up: the simulated city's, and the real map's demonstration.
constexpr std::string_view city_heading_scene = "drive-heading";
constexpr std::string_view real_heading_scene = "realmap-heading";

// The staged drive shown heading-up, the map already turned with the car.
void stage_heading_up(SimCity& app) {
  app.orientation = MapOrientation::HeadingUp;
  const Vec2 d = app.city.nodes[app.to_node].pos - app.city.nodes[app.from_node].pos;
  app.turning = turn_target(app.orientation, true, true, heading_of(d.x, d.y), app.turning);
}

// The simulated city's scene: the whole city, a planned trip, or a drive (heading-up in its own scene).
void stage_city(SimCity& app, const std::optional<std::string>& demo) {
  if (demo && *demo == "city") {
    app.map_rect = ScreenRect{{0, 0}, {1020, 840}};
    app.fit_view(Vec2{0, 0}, Vec2{app.city.width, app.city.height});
    return;
  }
  app.plan(app.city.places[1].node, "Travail");
  if (demo && *demo == "plan") return;
  stage_drive(app);
  if (demo && *demo == city_heading_scene) stage_heading_up(app);
}

}  // namespace

bool opens_on_real_map(const std::optional<std::string>& demo) { return !demo || *demo == real_heading_scene; }

void screenshot_startup(RaveluneApp& app, const std::optional<std::string>& demo) {
  // The community stays silent for the whole run.
  app.sim.next_spawn = 1'000'000'000.0;
  // The compass only in the scenes that turn the map; the others stay as they were before it.
  const bool heading_up = demo && (*demo == city_heading_scene || *demo == real_heading_scene);
  app.sim.compass_shown = app.realmap.compass_shown = heading_up;
  if (demo && *demo == real_heading_scene) app.realmap.orientation = MapOrientation::HeadingUp;
  // The real map's demonstration; the simulated city's drive is staged only if it fails.
  if (app.real_mode)
    app.realmap.start_demo();
  else
    stage_city(app.sim, demo);
}

void fall_back_to_city(RaveluneApp& app) {
  app.real_mode = false;
  app.session.clear_toasts();
  const bool heading_up = app.realmap.orientation == MapOrientation::HeadingUp;
  stage_city(app.sim, heading_up ? std::optional<std::string>(city_heading_scene) : std::nullopt);
}

void to_straight_alpha(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const uint8_t a = rgba[i + 3];
    // Zero would divide by zero below. Otherwise colour is scaled by 255 / alpha and rounded: 64
    // at alpha 128 becomes 128. The clamp covers colours larger than their alpha.
    if (a == 0 || a == 255) continue;
    const float k = 255.0f / static_cast<float>(a);
    for (size_t c = 0; c < 3; ++c) {
      float v = static_cast<float>(rgba[i + c]) * k + 0.5f;
      rgba[i + c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
  }
}

std::optional<std::string> write_png(const std::string& path, const CapturedImage& image) {
  std::error_code ignored;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);

  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    return "the captured image is empty or malformed";

  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4))
    return "the PNG encoder refused the image";
  // Whole or not at all, and never through a link planted at the path: it is replaced.
  return replace_file(path, png, 0666);
}

void screenshot_step(RaveluneApp& app, Host& host) {
  Shot& shot = *app.shot;
  shot.frames += 1;

  bool ready = false;
  if (app.real_mode) {
    if (app.realmap.navigating() && app.realmap.tiles.tiles_complete && !app.real_ready_at) app.real_ready_at = shot.frames;
    if (app.real_ready_at) {
      // A map turning heading-up as the drive starts is given a second to settle.
      const uint32_t settle = app.realmap.orientation == MapOrientation::HeadingUp ? 90 : 30;
      ready = shot.frames >= std::max(*app.real_ready_at + settle, 120u);
    } else if (shot.frames >= 901) {
      fall_back_to_city(app);
    }
  } else {
    ready = shot.frames >= 120 && (!app.real_ready_at || shot.frames >= 1020);
  }

  if (ready && !shot.requested) {
    shot.requested = true;
    std::shared_ptr<ImageSlot> slot = shot.slot;
    host.request_screenshot([slot](CapturedImage image) { slot->put(std::move(image)); });
  }

  if (std::optional<CapturedImage> image = shot.slot->take()) {
    to_straight_alpha(image->rgba);
    if (std::optional<std::string> error = write_png(shot.path, *image)) {
      std::cerr << "screenshot failed: " << *error << "\n";
      shot.failed = true;
    } else {
      std::cerr << "screenshot saved to " << shot.path << "\n";
    }
    host.close();
    return;
  }
  if (shot.frames > 2400) {
    std::cerr << "screenshot never arrived\n";
    shot.failed = true;
    host.close();
  }
}
