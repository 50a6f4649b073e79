// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frame_need.h"

FrameNeed toasts_need(const std::vector<Toast>& toasts, double now) {
  FrameNeed need;
  for (const Toast& t : toasts) {
    if (t.until < 0)
      need.animate();
    else
      need.due(t.until - now);
  }
  return need;
}
