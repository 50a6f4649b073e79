// SPDX-License-Identifier: GPL-3.0-or-later
// Says one sentence through the program's own voice and prints how it went: "Guidage vocal" once it was
// heard, the settings' "Guidage vocal indisponible" when no sound server answered.
#include <chrono>
#include <cstdio>

#include "voice/spoken_sink.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SENTENCE\n", argv[0]);
    return 2;
  }
  SpokenSink sink;
  sink.speak(argv[1], 1.0f);
  if (!sink.wait_quiet(std::chrono::seconds(30))) {
    std::puts("still speaking after 30 s");
    return 1;
  }
  switch (sink.state()) {
    case VoiceState::Ready: std::puts("Guidage vocal"); return 0;
    case VoiceState::Unavailable: std::printf("%.*s\n", static_cast<int>(voice_unavailable_line.size()), voice_unavailable_line.data()); return 0;
    case VoiceState::NotAsked: break;
  }
  std::puts("never asked for a voice");
  return 1;
}
