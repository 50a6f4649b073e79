#pragma once
#include <imgui.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/kit/fonts.h"
#include "app/kit/host.h"
#include "app/kit/ui_probe.h"
#include "common/screen_rect.h"

// A host that draws nowhere and remembers what it was asked.
class FakeHost final : public Host {
 public:
  int paint_while_hidden_calls = 0;
  int repaint_requests = 0;
  int close_requests = 0;
  std::vector<CaptureCallback> screenshot_requests;
  std::vector<ImTextureID> live_textures;
  int textures_created = 0;
  int textures_released = 0;

  void paint_while_hidden() override { ++paint_while_hidden_calls; }
  void request_screenshot(CaptureCallback deliver) override { screenshot_requests.push_back(std::move(deliver)); }
  void close() override { ++close_requests; }
  void request_repaint() override { ++repaint_requests; }
  ImTextureID create_texture(const uint8_t*, int, int) override;
  void release_texture(ImTextureID texture) override;
  // Other threads may call the handle after this host is gone, so it counts into a shared counter.
  std::shared_ptr<std::atomic<int>> handle_repaints = std::make_shared<std::atomic<int>>(0);
  std::function<void()> repaint_handle() override {
    return [count = handle_repaints] { ++*count; };
  }
};

// An ImGui context without a window, with the real fonts, driven frame by frame with injected input.
class HeadlessUi {
 public:
  explicit HeadlessUi(ImVec2 display = ImVec2(1360, 840));
  ~HeadlessUi();
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  using Frame = std::function<void(const FrameContext&)>;

  FakeHost host;
  UiProbe probe;  // what the last frame laid out
  double time = 0;
  float dt = 1.0f / 60.0f;

  // One whole frame: NewFrame, the interface, Render. Input set before it applies to it.
  void frame(const Frame& ui);
  void frames(int count, const Frame& ui);

  // Input, applied from the next frame on.
  void mouse_to(ImVec2 pos);
  void mouse_button(int button, bool down);
  void wheel(float notches);
  void key(int imgui_key, bool down);
  void type(std::string_view utf8);

  // Moves to the centre of `rect`, presses and releases over three frames.
  void click_at(ImVec2 pos, const Frame& ui, int button = 0);
  // Clicks the widget the last frame recorded under `text`; fails the test when there is none.
  bool click(std::string_view text, const Frame& ui, int button = 0);

  const ImDrawData* draw_data() const;
  ImGuiContext* context() const { return context_; }

 private:
  ImGuiContext* context_ = nullptr;
  FontLoad fonts_;
};

// The colours of the filled background of a window of the last frame (its first vertex), as RGBA.
ImU32 window_background(const char* window_name);

// Whether a window (an area, a card, a panel) was shown in the last frame.
bool window_shown(const char* window_name);

// The rectangle of the lines a window drew in one colour in the last frame, if it drew any.
std::optional<ScreenRect> drawn_in(const char* window_name, ImU32 color);
