// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <functional>

#include "kit/fonts.h"
#include "kit/host.h"
#include "support/null_host.h"

// Which fonts a headless context bakes: the interface's own (as the window does), Dear ImGui's
// built-in one, or none (for a caller that loads its own).
enum class HeadlessFonts { Real, Builtin, None };

// An ImGui context without a window, as the OpenGL 3 renderer sets it up, driven one whole frame per
// call against a NullHost. The context is current from construction on.
class HeadlessContext {
 public:
  explicit HeadlessContext(ImVec2 display = ImVec2(1360, 840), HeadlessFonts fonts = HeadlessFonts::Real);
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  using Frame = std::function<void(const FrameContext&)>;

  NullHost host;
  double time = 0;
  float dt = 1.0f / 60.0f;

  // One whole frame: NewFrame, the interface at `time += dt`, Render. Input set before it applies to it.
  void frame(const Frame& ui);
  void frames(int count, const Frame& ui);

  const FontLoad& fonts() const { return fonts_; }  // with HeadlessFonts::Real
  ImGuiContext* context() const { return context_; }

 private:
  ImGuiContext* context_ = nullptr;
  FontLoad fonts_;
};
