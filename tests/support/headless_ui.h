// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "kit/ui_probe.h"
#include "kit/screen_rect.h"
#include "support/headless_context.h"

// A headless context with the real fonts, driven frame by frame with injected input, recording what
// each frame laid out; clicks find their widget by its probed text.
class HeadlessUi : public HeadlessContext {
 public:
  explicit HeadlessUi(ImVec2 display = ImVec2(1360, 840));
  ~HeadlessUi();

  UiProbe probe;  // what the last frame laid out

  // One whole frame: NewFrame, the interface, Render. Input set before it applies to it.
  void frame(const Frame& ui);
  void frames(int count, const Frame& ui);
  // Frames, a few milliseconds apart, until `done` holds after one or `limit` has passed: an answer from
  // another thread is waited for by the clock, not by a count of frames that a loaded machine makes longer.
  bool frames_until(const std::function<bool()>& done, const Frame& ui,
                    std::chrono::milliseconds limit = std::chrono::seconds(20));

  // Input, applied from the next frame on.
  void mouse_to(ImVec2 pos);
  void mouse_button(int button, bool down);
  void wheel(float notches);
  void key(int imgui_key, bool down);
  void type(std::string_view utf8);

  // Moves to `pos`, presses and releases over three frames.
  void click_at(ImVec2 pos, const Frame& ui, int button = 0);
  // Clicks the widget the last frame recorded under `text`; fails the test when there is none.
  bool click(std::string_view text, const Frame& ui, int button = 0);

  const ImDrawData* draw_data() const;
};

// The colours of the filled background of a window of the last frame (its first vertex), as RGBA.
ImU32 window_background(const char* window_name);

// Whether a window (an area, a card, a panel) was shown in the last frame.
bool window_shown(const char* window_name);

// The rectangle a window took in the last frame, if it was shown.
std::optional<ScreenRect> window_rect(const char* window_name);

// Whether two rectangles share any point inside both.
bool overlap(const ScreenRect& a, const ScreenRect& b);

// The rectangle of the lines a window drew in one colour in the last frame, if it drew any.
std::optional<ScreenRect> drawn_in(const char* window_name, ImU32 color);
