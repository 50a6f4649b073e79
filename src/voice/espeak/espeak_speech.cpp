// SPDX-License-Identifier: GPL-3.0-or-later
// The speech library: espeak-ng's French voice synthesized into a buffer, played through the PulseAudio
// simple API. Everything here runs on the speaking thread alone.
#include <espeak-ng/speak_lib.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "voice/speech_engine.h"

namespace {

constexpr const char* french_voice = "fr";
// Samples written between two looks at the stop flag: a tenth of a second.
constexpr int chunks_per_second = 10;

struct Synthesizer {
  bool tried = false;
  int rate = 0;  // samples per second; 0 when espeak-ng could not start
  std::vector<short> samples;
};
Synthesizer synth;
pa_simple* output = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0) synth.samples.insert(synth.samples.end(), wav, wav + count);
  return 0;
}

bool start_synthesizer() {
  if (synth.tried) return synth.rate > 0;
  synth.tried = true;
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0 || espeak_SetVoiceByName(french_voice) != EE_OK) return false;
  espeak_SetSynthCallback(collect);
  synth.rate = rate;
  return true;
}

// Whether a sound server answers, asked without starting one: left to itself, libpulse spawns a daemon
// when none runs.
bool server_answers() {
  pa_mainloop* loop = pa_mainloop_new();
  if (!loop) return false;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Ravelune");
  bool ready = false;
  if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    while (true) {
      const pa_context_state_t state = pa_context_get_state(context);
      ready = state == PA_CONTEXT_READY;
      if (ready || !PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop, 1, nullptr) < 0) break;
    }
    pa_context_disconnect(context);
  }
  if (context) pa_context_unref(context);
  pa_mainloop_free(loop);
  return ready;
}

bool connect() {
  if (output) return true;
  pa_sample_spec sample_format{};
  sample_format.format = PA_SAMPLE_S16LE;
  sample_format.rate = static_cast<uint32_t>(synth.rate);
  sample_format.channels = 1;
  int error = 0;
  output = pa_simple_new(nullptr, "Ravelune", PA_STREAM_PLAYBACK, nullptr, "Guidage vocal", &sample_format, nullptr,
                         nullptr, &error);
  return output != nullptr;
}

void disconnect() {
  if (output) pa_simple_free(output);
  output = nullptr;
}

void apply_volume(std::vector<short>& samples, float volume) {
  const float v = std::clamp(volume, 0.0f, 1.0f);
  if (v == 1.0f) return;
  for (short& s : samples) s = static_cast<short>(std::lround(static_cast<float>(s) * v));
}

SpeechOutcome say(const char* sentence, float volume, const std::atomic<bool>* stop) {
  // Without a server nothing is synthesized: the voice's data stays unread.
  if (!output && !server_answers()) return SpeechOutcome::NoSoundServer;
  if (!start_synthesizer()) return SpeechOutcome::NoSynthesizer;
  if (!connect()) return SpeechOutcome::NoSoundServer;
  synth.samples.clear();
  if (espeak_Synth(sentence, std::strlen(sentence) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                   nullptr) != EE_OK)
    return SpeechOutcome::NoSynthesizer;
  apply_volume(synth.samples, volume);
  const size_t chunk = static_cast<size_t>(synth.rate / chunks_per_second);
  int error = 0;
  for (size_t at = 0; at < synth.samples.size(); at += chunk) {
    if (stop->load()) {
      pa_simple_flush(output, &error);
      return SpeechOutcome::Said;
    }
    const size_t n = std::min(chunk, synth.samples.size() - at);
    if (pa_simple_write(output, synth.samples.data() + at, n * sizeof(short), &error) < 0) {
      disconnect();
      return SpeechOutcome::NoSoundServer;
    }
  }
  if (pa_simple_drain(output, &error) < 0) {
    disconnect();
    return SpeechOutcome::NoSoundServer;
  }
  return SpeechOutcome::Said;
}

constexpr SpeechEngine engine{SpeechEngine::current_version, say};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SpeechEngine* ravelune_speech() { return &engine; }
