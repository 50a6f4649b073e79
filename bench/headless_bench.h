#pragma once
// What the interface benchmarks share: a host that draws nowhere, an ImGui context with the real fonts,
// and service addresses where nothing listens.
#include <imgui.h>

#include <cstdint>
#include <functional>

#include "app/kit/fonts.h"
#include "app/kit/host.h"
#include "realmap/services/service_config.h"

class NullHost final : public Host {
 public:
  void paint_while_hidden() override {}
  void request_screenshot(CaptureCallback) override {}
  void close() override {}
  void request_repaint() override {}
  ImTextureID create_texture(const uint8_t*, int, int) override { return reinterpret_cast<ImTextureID>(intptr_t{1}); }
  void release_texture(ImTextureID) override {}
  std::function<void()> repaint_handle() override { return [] {}; }
};

struct Headless {
  ImGuiContext* ctx = ImGui::CreateContext();
  FontLoad fonts;
  Headless() {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1360, 840);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // as the OpenGL 3 renderer
    io.DeltaTime = 1.0f / 60.0f;
    fonts = load_fonts(io, 1.0f);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  }
  ~Headless() { ImGui::DestroyContext(ctx); }
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;
};

// A reroute or a tile asked of these fails at once, never leaving the machine.
inline ServiceUrls nowhere() {
  return ServiceUrls{"http://127.0.0.1:1/", "http://127.0.0.1:1/", "http://127.0.0.1:1", "http://127.0.0.1:1/"};
}
