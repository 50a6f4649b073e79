// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/frame_schedule.h"

#include <limits>

FrameSchedule frame_schedule(const FrameState& s) {
  constexpr double forever = std::numeric_limits<double>::infinity();
  if (s.fixed_step) return {FrameStep::Draw, 0};
  // Nobody sees it: nothing is drawn until it is shown again (or closed).
  if (!s.shown) return {FrameStep::Wait, forever};
  // A picture that just changed is drawn once more, so that what settles over a frame (a card fitting its
  // new text, a popup placing itself) is seen; the same picture twice is at rest.
  if (s.need.animating || s.picture_changed) return {FrameStep::Draw, 0};
  const double left = s.need.due_in - s.since_frame;
  if (!(left > 0)) return {FrameStep::Draw, 0};
  return {FrameStep::Wait, left + due_margin};
}
