// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string_view>

#include "community/voice_choice.h"

// Whether a voice can be heard: unknown until the first sentence asks for one, then there or not.
enum class VoiceState : uint8_t { NotAsked, Ready, Unavailable };

// Where the announcer's sentences go, one at a time. `volume` runs from 0 (silent) to 1 (full).
class SpeechSink {
 public:
  virtual ~SpeechSink() = default;
  virtual void speak(std::string_view sentence, float volume) = 0;
  virtual VoiceState state() const = 0;
  // Still saying the last sentence: the next one waits.
  virtual bool busy() const { return false; }
};
