#include "app/screenshot.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/ravelune_app.h"

void screenshot_startup(RaveluneApp& app, const std::optional<std::string>& demo) {
  // The community stays silent for the whole run.
  app.next_spawn = 1'000'000'000.0;
  if (demo && *demo == "city") {
    app.map_rect = ScreenRect{{0, 0}, {1020, 840}};
    app.zoom = std::clamp(std::min(860.0f / std::max(app.city.width, 200.0f),
                                   620.0f / std::max(app.city.height, 200.0f)),
                          0.2f, 1.6f);
    app.view_center = Vec2{app.city.width / 2, app.city.height / 2};
    app.follow = false;
  }
}

void to_straight_alpha(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const uint8_t a = rgba[i + 3];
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

  std::vector<unsigned char> png;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4))
    return "the PNG encoder refused the image";

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "cannot open " + path + ": " + std::strerror(errno);
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  int saved_errno = errno;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) return "cannot write " + path + ": " + std::strerror(saved_errno ? saved_errno : errno);
  return std::nullopt;
}

void screenshot_step(RaveluneApp& app, Host& host) {
  Shot& shot = *app.shot;
  shot.frames += 1;
  host.paint_while_hidden();

  bool ready = false;
  if (app.real_mode) {
    if (app.realmap.navigating() && app.realmap.tiles_complete && !app.real_ready_at) app.real_ready_at = shot.frames;
    if (app.real_ready_at) {
      ready = shot.frames >= std::max(*app.real_ready_at + 30, 120u);
    } else if (shot.frames >= 901) {
      app.real_mode = false;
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
    if (std::optional<std::string> error = write_png(shot.path, *image))
      std::cerr << "screenshot failed: " << *error << "\n";
    else
      std::cerr << "screenshot saved to " << shot.path << "\n";
    host.close();
    return;
  }
  if (shot.frames > 2400) {
    std::cerr << "screenshot never arrived\n";
    host.close();
  }
}
