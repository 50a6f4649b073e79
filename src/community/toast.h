// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/color.h"

// A short message shown over the map that disappears by itself.
struct Toast {
  std::string text;
  double until = 0;  // while negative: minus the display time, not started; then the interface time it ends
  Rgba color;        // the dot before the text
};

inline constexpr size_t max_toasts = 4;

// Queues a message shown for `seconds` from the next ageing; beyond max_toasts the oldest goes at once.
void toast_long(std::vector<Toast>& toasts, std::string_view text, Rgba color, double seconds);

// Once per frame before the cards, with the interface time `now`: starts the new toasts' clocks,
// then drops the ones whose time is up.
void age_toasts(std::vector<Toast>& toasts, double now);
