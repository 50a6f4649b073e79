#pragma once
#include <string>

#include "common/color.h"

// A toast of the real map: same shape as the simulated city's, kept apart because each mode ages
// its own list only while it is shown.
struct RealToast {
  std::string text;
  double until = 0;  // negative: minus the duration, not started yet; otherwise when it disappears
  Rgba color;
};
