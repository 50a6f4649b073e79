// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/announcer.h"

#include <algorithm>

#include "voice/spoken_texts.h"

double speaking_time(std::string_view sentence) {
  return static_cast<double>(sentence.size()) / spoken_bytes_per_second + pause_after_sentence;
}

void Announcer::new_itinerary() {
  blocked_said_ = false;
  add({Topic::NewItinerary, Form::Short, 0});
}

void Announcer::no_way_round() {
  if (blocked_said_) return;
  blocked_said_ = true;
  add({Topic::NoWayRound, Form::Short, 0});
}

void Announcer::arrived() {
  blocked_said_ = false;
  waiting_ = Queue();
  add({Topic::Arrival, Form::Short, 0});
}

void Announcer::update(const DriveMoment& now, SpeechSink* sink, VoiceChoice voice) {
  if (now.clock < last_clock_) busy_until_ = -1e300;  // another clock: nothing of the old one is playing
  last_clock_ = now.clock;
  fast_ = now.sim_speed >= fast_sim_speed;
  schedule_maneuver(now);
  schedule_report(now);
  drop_stale(now);
  if (!sink || !voice.on) {
    waiting_ = Queue();
    return;
  }
  if (!waiting_.empty() && now.clock >= busy_until_ && !sink->busy()) say_next(now, *sink, voice.volume);
}

void Announcer::schedule_maneuver(const DriveMoment& now) {
  if (!now.next) {
    maneuver_ = Said();
    return;
  }
  const ManeuverCue& m = *now.next;
  if (!maneuver_.seen || maneuver_.id != m.id) maneuver_ = Said{m.id, true, false, false};
  const double ahead = m.distance / std::max(now.speed, least_timed_speed);
  if (ahead <= short_form_ahead) {
    if (maneuver_.short_form) return;
    maneuver_.short_form = maneuver_.long_form = true;
    add({Topic::Maneuver, Form::Short, m.id});
  } else if (ahead <= long_form_ahead && !maneuver_.long_form) {
    maneuver_.long_form = true;
    if (!fast_) add({Topic::Maneuver, Form::Long, m.id});
  }
}

void Announcer::schedule_report(const DriveMoment& now) {
  if (!now.report) return;
  const uint32_t id = now.report->id;
  if (std::find(reports_said_.begin(), reports_said_.end(), id) != reports_said_.end()) return;
  if (reports_said_.full()) {
    reports_said_[next_report_slot_] = id;
    next_report_slot_ = (next_report_slot_ + 1) % remembered_reports;
  } else {
    reports_said_.push_back(id);
  }
  add({Topic::Report, Form::Long, id});
}

void Announcer::add(Waiting w) {
  if (fast_ && would_overlap() && w.topic != Topic::Arrival) return;
  Queue kept;
  // A maneuver's short form goes first; anything newer about the same subject replaces the older.
  if (w.topic == Topic::Maneuver && w.form == Form::Short) kept.push_back(w);
  for (const Waiting& o : waiting_)
    if (o.topic != w.topic || o.subject != w.subject) kept.push_back(o);
  if (!(w.topic == Topic::Maneuver && w.form == Form::Short)) {
    if (kept.full()) {
      Queue trimmed;
      for (size_t i = 1; i < kept.size(); ++i) trimmed.push_back(kept[i]);
      kept = trimmed;
    }
    kept.push_back(w);
  }
  waiting_ = kept;
}

void Announcer::drop_stale(const DriveMoment& now) {
  Queue kept;
  for (const Waiting& w : waiting_) {
    const bool holds = w.topic == Topic::Maneuver ? now.next && now.next->id == w.subject
                       : w.topic == Topic::Report ? now.report && now.report->id == w.subject
                                                  : true;
    if (holds) kept.push_back(w);
  }
  waiting_ = kept;
}

void Announcer::say_next(const DriveMoment& now, SpeechSink& sink, float volume) {
  const Waiting w = waiting_[0];
  Queue rest;
  for (size_t i = 1; i < waiting_.size(); ++i) rest.push_back(waiting_[i]);
  waiting_ = rest;
  Text sentence;
  switch (w.topic) {
    case Topic::Maneuver: sentence = w.form == Form::Long ? long_form(*now.next) : short_form(*now.next); break;
    case Topic::Report: sentence = report_ahead(now.report->kind, now.report->distance); break;
    case Topic::NewItinerary: sentence = Text(new_itinerary_words); break;
    case Topic::NoWayRound: sentence = Text(no_way_round_words); break;
    case Topic::Arrival: sentence = Text(arrived_words); break;
  }
  sink.speak(sentence, volume);
  busy_until_ = now.clock + speaking_time(sentence) * static_cast<double>(now.sim_speed);
}
