// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spoken guidance's schedule and queue: what is due at a moment of a drive, said once, one sentence at a
// time, nothing said once it no longer holds. Time is the map's simulated time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/fixed_list.h"
#include "community/voice_choice.h"
#include "voice/maneuver_cue.h"
#include "voice/report_cue.h"
#include "voice/speech_sink.h"

// The long form comes this many seconds ahead of a maneuver at the car's speed, the short one this many.
inline constexpr double long_form_ahead = 30;
inline constexpr double short_form_ahead = 5;
// A car at rest or crawling is timed as if it drove this fast (m/s, 18 km/h): a trip that starts near a
// maneuver still hears it.
inline constexpr double least_timed_speed = 5;
// From this simulation speed on, only short forms, and what would wait behind a sentence is left unsaid.
inline constexpr float fast_sim_speed = 10;
// How long a sentence lasts, in real seconds: espeak-ng's French at its normal rate says about 20 bytes of
// text a second (2.6 s for the 53 of "Dans 400 mètres, tournez à gauche sur Rue de Rivoli"), counted a little
// slower, and a pause.
inline constexpr double spoken_bytes_per_second = 18;
inline constexpr double pause_after_sentence = 0.4;
// Sentences waiting at most; one more pushes out the oldest.
inline constexpr size_t max_waiting = 6;
// Reports remembered as said.
inline constexpr size_t remembered_reports = 32;

// What a drive shows at one frame; nothing ahead when no drive runs.
struct DriveMoment {
  double clock = 0;     // the map's simulated clock, s
  float sim_speed = 1;  // simulated seconds per real second
  double speed = 0;     // the car's, m/s
  std::optional<ManeuverCue> next;   // the next maneuver
  std::optional<ReportCue> report;   // the report the alert card shows
};

enum class Topic : uint8_t { Maneuver, Report, NewItinerary, NoWayRound, Arrival };
enum class Form : uint8_t { Long, Short };

// A sentence not yet said: about what (a maneuver's or a report's id), in which form. Its words are put
// together when it is said, from that moment's distances.
struct Waiting {
  Topic topic = Topic::Maneuver;
  Form form = Form::Long;
  uint64_t subject = 0;
};

// How long `sentence` takes to say, in real seconds.
double speaking_time(std::string_view sentence);

class Announcer {
 public:
  using Queue = FixedList<Waiting, max_waiting>;

  // Events of the drive, said at the next update.
  void new_itinerary();
  void no_way_round();  // once until the next itinerary or arrival
  void arrived();  // also drops whatever else was waiting

  // Once a frame, with or without a drive: schedules what is due, drops what is stale and, once the last
  // sentence is over, gives `sink` the next one. With no sink or the voice off nothing is said, and what
  // came due meanwhile counts as said.
  void update(const DriveMoment& now, SpeechSink* sink, VoiceChoice voice);

  const Queue& waiting() const { return waiting_; }

 private:
  struct Said {
    uint64_t id = 0;
    bool seen = false;
    bool long_form = false;
    bool short_form = false;
  };

  void schedule_maneuver(const DriveMoment& now);
  void schedule_report(const DriveMoment& now);
  void add(Waiting w);
  bool would_overlap() const { return last_clock_ < busy_until_ || !waiting_.empty(); }
  void drop_stale(const DriveMoment& now);
  void say_next(const DriveMoment& now, SpeechSink& sink, float volume);

  Queue waiting_;
  Said maneuver_;
  FixedList<uint32_t, remembered_reports> reports_said_;
  size_t next_report_slot_ = 0;
  double busy_until_ = -1e300;  // simulated clock at which the last sentence given is over
  bool blocked_said_ = false;  // the closure without a way round was said
  bool fast_ = false;           // the last update's simulation speed was fast
  double last_clock_ = 0;
};
