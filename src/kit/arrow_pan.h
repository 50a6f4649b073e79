// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <optional>

#include "kit/screen_rect.h"

// Whether a text field has the keyboard: the toolkit said so after the last frame, or one is active now
// (taken in this frame, before the toolkit says it).
bool text_field_has_keyboard();

// The arrow keys pressed this frame (held down: the toolkit's repeat) as the drag that pans a map by an
// eighth of its width or height per press, the map moving the way the arrow points; nothing while a text
// field has the keyboard (the keys are the field's) or when no arrow was pressed.
std::optional<ImVec2> arrow_pan(const ScreenRect& map);
