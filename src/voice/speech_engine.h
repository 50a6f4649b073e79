// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstdint>

// The synthesizer and the sound output live in a library of their own, libravelune-speech.so, linked
// against libespeak-ng and libpulse-simple and loaded by the speaking thread for the first sentence: the
// program starts without them. This is what the two sides share, built from one tree in one build.

// How a sentence went.
enum class SpeechOutcome : uint8_t { Said, NoSoundServer, NoSynthesizer };

struct SpeechEngine {
  static constexpr int current_version = 1;
  int version = current_version;
  // Synthesizes `sentence` (UTF-8) with the French voice at `volume` (0 to 1) and plays it, returning once
  // it has been heard, or soon after `stop` is set. Connects to the sound server when not connected, so
  // that one started later is found. Called from one thread only.
  SpeechOutcome (*say)(const char* sentence, float volume, const std::atomic<bool>* stop);
};

extern "C" const SpeechEngine* ravelune_speech();
inline constexpr const char* speech_entry = "ravelune_speech";
inline constexpr const char* speech_file = "libravelune-speech.so";
