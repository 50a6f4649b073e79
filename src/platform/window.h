#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/kit/fonts.h"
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

// The font atlas baking on its own thread while the program goes on to open the window.
struct FontBake {
  float scale = 1.0f;  // framebuffer pixels per point it bakes at
  FontLoad fonts;
  std::thread thread;
  FontBake() = default;
  FontBake(const FontBake&) = delete;
  FontBake& operator=(const FontBake&) = delete;
  ~FontBake();
};

// Creates the Dear ImGui context and starts baking the atlas, at once: it takes longer than anything
// else before the first frame. The screen's scale cannot be read before the windowing system starts
// (and starting it twice costs more than it saves), so it bakes at 1 and run_window bakes again when
// the window's differs. Until run_window has it, the calling thread touches no ImGui state.
std::unique_ptr<FontBake> start_font_bake();

// Opens the window with its OpenGL 3.3 context and Dear ImGui, loads the fonts (from `bake` when given,
// else starting the bake itself), calls `create` once and then the frame it returned once per displayed
// frame until the window closes. The frame function (and whatever it owns) is destroyed before the GL
// context. Returns why it could not start, if so.
std::optional<std::string> run_window(const WindowOptions& options,
                                      const std::function<FrameFunction(Host&)>& create,
                                      std::unique_ptr<FontBake> bake = nullptr);
