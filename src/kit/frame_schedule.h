// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "kit/frame_need.h"

// Whether the window's loop draws the next frame at the display's rate or waits, and for how long.

enum class FrameStep : uint8_t { Draw, Wait };

// A wait ends this long after the moment it waits for, so that the frame it ends in finds that moment come.
inline constexpr double due_margin = 0.002;

struct FrameSchedule {
  FrameStep step = FrameStep::Draw;
  double wait = 0;  // seconds, when waiting; infinity: until an event (input, an answer, the window shown)
};

// What the loop knows after a frame.
struct FrameState {
  FrameNeed need;                // what the frame declared, its delays counted from the frame's time
  double since_frame = 0;        // seconds from that frame's time to now
  bool picture_changed = false;  // the frame drew something else than the one before: it may not be settled
  bool shown = true;             // the window can be seen
  bool fixed_step = false;       // a screenshot run: every frame drawn, 1/60 s apart
};

FrameSchedule frame_schedule(const FrameState& state);
