// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "voice/speech_sink.h"

// The voice heard: each sentence synthesized and played on a thread of its own, started with the first
// sentence (never at start-up, never on the interface thread), which loads the speech library then. One
// sentence plays at a time; a newer one given meanwhile replaces any still waiting.
class SpokenSink final : public SpeechSink {
 public:
  SpokenSink() = default;
  SpokenSink(const SpokenSink&) = delete;
  SpokenSink& operator=(const SpokenSink&) = delete;
  // Cuts the sentence playing short and joins the thread.
  ~SpokenSink() override;

  void speak(std::string_view sentence, float volume) override;
  VoiceState state() const override { return state_.load(std::memory_order_acquire); }
  bool busy() const override;

  // Waits until every sentence given is over, `longest` at most; false when time ran out.
  bool wait_quiet(std::chrono::milliseconds longest);

 private:
  struct Sentence {
    std::string text;
    float volume = 1;
  };
  void run();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Sentence> waiting_;
  bool playing_ = false;
  std::atomic<bool> stopping_{false};
  std::atomic<VoiceState> state_{VoiceState::NotAsked};
  std::thread thread_;
};
