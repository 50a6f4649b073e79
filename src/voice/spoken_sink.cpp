// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/spoken_sink.h"

#include "common/module_loader.h"
#include "voice/speech_engine.h"

SpokenSink::~SpokenSink() {
  {
    std::lock_guard lock(mutex_);
    stopping_.store(true);
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SpokenSink::speak(std::string_view sentence, float volume) {
  {
    std::lock_guard lock(mutex_);
    waiting_ = Sentence{std::string(sentence), volume};
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  changed_.notify_all();
}

bool SpokenSink::busy() const {
  std::lock_guard lock(mutex_);
  return playing_ || waiting_.has_value();
}

bool SpokenSink::wait_quiet(std::chrono::milliseconds longest) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, longest, [this] { return !playing_ && !waiting_; });
}

void SpokenSink::run() {
  const SpeechEngine* engine = load_module_table<SpeechEngine>(speech_file, speech_entry);
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_.load() || waiting_.has_value(); });
    if (stopping_.load()) return;
    const Sentence s = std::move(*waiting_);
    waiting_.reset();
    playing_ = true;
    lock.unlock();
    const SpeechOutcome outcome = engine ? engine->say(s.text.c_str(), s.volume, &stopping_)
                                         : SpeechOutcome::NoSynthesizer;
    state_.store(outcome == SpeechOutcome::Said ? VoiceState::Ready : VoiceState::Unavailable,
                 std::memory_order_release);
    lock.lock();
    playing_ = false;
    changed_.notify_all();
  }
}
