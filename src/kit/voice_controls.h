// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spoken guidance's controls, the same on both maps; what they change is the session's.
#include <imgui.h>

#include <string_view>

#include "community/session.h"
#include "kit/palette.h"

// The settings' "Guidage vocal" check box and volume slider (`id_suffix` tells the two panels' apart),
// then, while no sound server answers, the muted line "Guidage vocal indisponible".
void voice_settings(Session& session, bool unavailable, std::string_view id_suffix, const Palette& pal);

// Side of the banner's speaker button, in points.
inline constexpr float speaker_side = 26;

// The banner's speaker button with its top-left corner at `at`: sound waves when the voice is on, a cross
// when it is off. True when clicked this frame.
bool speaker_toggle(ImVec2 at, bool on, Rgba color);
