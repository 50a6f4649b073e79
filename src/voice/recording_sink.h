// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "voice/speech_sink.h"

// A sink that keeps what it was given, in order: what a test hears.
class RecordingSink final : public SpeechSink {
 public:
  struct Heard {
    std::string sentence;
    float volume = 1;
  };
  std::vector<Heard> heard;
  VoiceState reported = VoiceState::Ready;

  void speak(std::string_view sentence, float volume) override { heard.push_back({std::string(sentence), volume}); }
  VoiceState state() const override { return reported; }
};
