// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <limits>
#include <vector>

#include "community/toast.h"

// What the picture needs of the frames to come, as one frame leaves it: `animating` while something moves
// (the next frame at the display's rate); otherwise the next frame is due in `due_in` seconds of interface
// time (a report, an expiry, a minute on a shown age, a tile's retry, a toast's end), or never until input
// or an answer wakes the loop.
struct FrameNeed {
  bool animating = false;
  double due_in = std::numeric_limits<double>::infinity();

  // Something moves.
  void animate() { animating = true; }
  // Something changes `seconds` from now; a negative or NaN delay is due at once.
  void due(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    due_in = std::min(due_in, seconds);
  }
  // Both needs at once.
  void merge(const FrameNeed& other) {
    animating = animating || other.animating;
    due_in = std::min(due_in, other.due_in);
  }
};

// The toasts' part, at the interface time `now` after their ageing: one not started yet shows from the
// next frame on; the others are due when the soonest ends (no toast fades).
FrameNeed toasts_need(const std::vector<Toast>& toasts, double now);
