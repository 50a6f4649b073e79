// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/host.h"

// A host that draws nowhere and remembers what it was asked: the textures made and let go, the
// screenshots asked for, the closes and repaints. Texture ids count up from 1.
class NullHost final : public Host {
 public:
  struct Texture {
    int width = 0, height = 0;
    std::array<uint8_t, 4> first{};  // the top-left pixel, RGBA
    std::vector<uint8_t> pixels;     // every pixel, only with keep_pixels
  };
  // A copy of every texture's pixels, as a software GL driver keeps them (for runs that measure the heap).
  bool keep_pixels = false;
  std::map<intptr_t, Texture> live;  // by id
  int created = 0;
  int released = 0;
  int stray_releases = 0;  // releases of a texture that was not live
  int close_requests = 0;
  std::vector<CaptureCallback> screenshot_requests;
  std::vector<std::string> opened_urls;
  // Other threads may call the handle after this host is gone, so it counts into a shared counter.
  std::shared_ptr<std::atomic<int>> handle_repaints = std::make_shared<std::atomic<int>>(0);

  void request_screenshot(CaptureCallback deliver) override { screenshot_requests.push_back(std::move(deliver)); }
  void close() override { ++close_requests; }
  void open_url(const std::string& url) override { opened_urls.push_back(url); }
  ImTextureID create_texture(const uint8_t* rgba, int width, int height) override;
  void release_texture(ImTextureID texture) override;
  std::function<void()> repaint_handle() override {
    return [count = handle_repaints] { ++*count; };
  }
};
