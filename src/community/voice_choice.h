// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string_view>

// The spoken guidance as the user set it for the run: on or off, and how loud, from 0 (silent) to 1.
struct VoiceChoice {
  static constexpr float default_volume = 0.8f;
  bool on = true;
  float volume = default_volume;
};

// The settings' muted line while no sound server answers.
inline constexpr std::string_view voice_unavailable_line = "Guidage vocal indisponible";
