// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/frame_need.h"

// What a frame needs from the window, passed in rather than reached for, so the whole interface runs
// headless in tests with a fake that records what was asked.

// A captured frame: width × height pixels, RGBA, premultiplied alpha, top row first.
struct CapturedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

using CaptureCallback = std::function<void(CapturedImage)>;

class Host {
 public:
  virtual ~Host() = default;

  // Window commands.
  virtual void request_screenshot(CaptureCallback deliver) = 0;  // deliver may run after this frame
  virtual void close() = 0;
  // Opens an http(s) address in the user's browser; never through a shell.
  virtual void open_url(const std::string& url) = 0;

  // Texture factory: straight RGBA rows, top row first; linear filtering, clamped edges.
  virtual ImTextureID create_texture(const uint8_t* rgba, int width, int height) = 0;
  virtual void release_texture(ImTextureID texture) = 0;

  // A repaint request any thread may call for as long as the handle lives: it wakes a loop that waits.
  virtual std::function<void()> repaint_handle() = 0;

  // What the frame just laid out needs of the frames to come; the window waits when nothing moves. A host
  // that draws every frame may ignore it.
  virtual void declare_need(const FrameNeed&) {}
};

// Input of one frame.
struct FrameContext {
  double time = 0;        // the toolkit's input time, seconds since start (in a screenshot run, frames × 1/60)
  float stable_dt = 0;    // the stable frame interval, seconds
  Host& host;
  // The window can be seen: neither minimised nor hidden (a screenshot run counts as seen, since it
  // paints while hidden). What nobody sees is not fetched.
  bool shown = true;
  // Seconds of the interval since the last frame the loop spent waiting because nothing was due: time
  // the simulations take in full, where a hitch counts at most 0.1 s (frame_dt).
  double waited = 0;
};
