// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "kit/frame_need.h"

// What Dear ImGui itself needs of the frames to come: a key or button held repeats or drags without new
// input, a window just opened shows only once it has measured itself, and a focused text field's caret
// blinks.
FrameNeed toolkit_need();

// The caret of a field focused for `anim` seconds of its blink timer (below 0 just after a keystroke):
// shown while the timer is at most 0 or within the first 0.8 s of every 1.2 s, hidden for the rest.
// Returns the seconds until it next shows or hides.
double caret_toggle_in(float anim);
