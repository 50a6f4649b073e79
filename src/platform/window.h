// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "kit/fonts.h"
#include "kit/host.h"

struct WindowOptions {
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool screenshot_run = false;  // opens without taking the focus
};

using FrameFunction = std::function<void(const FrameContext&)>;

// The font atlas, read from its file or baking on its own thread while the program goes on to open the
// window.
struct FontBake {
  float scale = 1.0f;  // framebuffer pixels per point it bakes at
  std::string atlas_folder;  // where baked atlases are kept between runs; none when empty
  FontLoad fonts;
  std::thread thread;  // not started when the atlas was read from its file
  // Set when the atlas was read from its file for the fonts it names: fontconfig is asked after the first
  // frame whether they are still its choice.
  std::optional<FontFiles> unconfirmed;
  FontBake() = default;
  FontBake(const FontBake&) = delete;
  FontBake& operator=(const FontBake&) = delete;
  ~FontBake();
};

// Creates the Dear ImGui context and loads the atlas, at once. Given a folder that holds an atlas baked
// before for the same fonts and scale, it reads it there and then; otherwise it starts baking on a thread,
// which takes longer than anything else before the first frame (and writes the atlas to the folder). The
// screen's scale cannot be read before the windowing system starts (and starting it twice costs more
// than it saves), so it loads at 1 and run_window loads again when the window's differs. Until run_window
// has it, the calling thread touches no ImGui state.
std::unique_ptr<FontBake> start_font_bake(std::string atlas_folder = {});

// Opens the window with its OpenGL 3.3 context and Dear ImGui, loads the fonts (from `bake` when given,
// else starting the bake itself), calls `create` once and then the frame it returned once per displayed
// frame until the window closes. The frame function (and whatever it owns) is destroyed before the GL
// context. Returns why it could not start, if so.
std::optional<std::string> run_window(const WindowOptions& options,
                                      const std::function<FrameFunction(Host&)>& create,
                                      std::unique_ptr<FontBake> bake = nullptr);
