#pragma once
#include <functional>
#include <optional>
#include <string>

#include "app/kit/host.h"

struct WindowOptions {
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool screenshot_run = false;  // opens without taking the focus
};

using FrameFunction = std::function<void(const FrameContext&)>;

// Opens the window with its OpenGL 3.3 context and Dear ImGui, loads the fonts, calls `create` once
// and then the frame it returned once per displayed frame until the window closes. The frame function
// (and whatever it owns) is destroyed before the GL context. Returns why it could not start, if so.
std::optional<std::string> run_window(const WindowOptions& options,
                                      const std::function<FrameFunction(Host&)>& create);
