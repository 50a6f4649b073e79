// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/announcer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "voice/recording_sink.h"
#include "voice/spoken_texts.h"

namespace {

constexpr double frame = 1.0 / 60;

std::vector<std::string> sentences(const RecordingSink& sink) {
  std::vector<std::string> out;
  for (const RecordingSink::Heard& h : sink.heard) out.push_back(h.sentence);
  return out;
}

// A car at a steady speed towards one maneuver, frame by frame at 60 Hz, until it passes it.
struct DriveCase {
  double kmh;
  float sim_speed;
  double start;  // metres to the maneuver when the drive starts
  Turn turn;
  const char* street;
  const char* ref;
  const char* exit;
  std::vector<std::string> heard;
};

const DriveCase drive_cases[] = {
    // The long form 30 s ahead (416 m at 50 km/h), the short one 5 s before.
    {50, 1, 1000, Turn::Left, "Rue de Rivoli", "", "", {"Dans 400 mètres, tournez à gauche sur Rue de Rivoli", "Tournez à gauche"}},
    {90, 3, 2000, Turn::Right, "Rue Voltaire", "", "", {"Dans 750 mètres, tournez à droite sur Rue Voltaire", "Tournez à droite"}},
    {130, 1, 3000, Turn::SlightRight, "", "A 6", "12", {"Dans 1 kilomètre, prenez la sortie 12 vers A 6", "Prenez la sortie 12"}},
    // Already within 30 s: the long form at once, with the distance as it is.
    {50, 1, 200, Turn::Right, "Rue Voltaire", "", "", {"Dans 200 mètres, tournez à droite sur Rue Voltaire", "Tournez à droite"}},
    // Closer than 5 s when the drive starts: once, short; a car at rest counts as crawling.
    {50, 1, 50, Turn::Left, "Rue de Rivoli", "", "", {"Tournez à gauche"}},
    {0, 1, 20, Turn::Left, "Rue de Rivoli", "", "", {"Tournez à gauche"}},
    // At ×10 the short forms alone.
    {50, 10, 1000, Turn::Left, "Rue de Rivoli", "", "", {"Tournez à gauche"}},
    {130, 10, 3000, Turn::SlightRight, "", "A 6", "12", {"Prenez la sortie 12"}},
};

TEST(AnnouncerTest, SaysEachFormOnceAtItsTime) {
  for (const DriveCase& c : drive_cases) {
    Announcer a;
    RecordingSink sink;
    DriveMoment now;
    now.sim_speed = c.sim_speed;
    now.speed = c.kmh / 3.6;
    ManeuverCue m{42, c.turn, c.street, c.ref, c.exit, 0, c.start};
    const double moving = std::max(now.speed, 1.0);
    while (m.distance > 0) {
      now.next = m;
      a.update(now, &sink, VoiceChoice{});
      now.clock += frame * c.sim_speed;
      m.distance -= moving * frame * c.sim_speed;
    }
    now.next.reset();
    for (int i = 0; i < 600; ++i, now.clock += frame * c.sim_speed) a.update(now, &sink, VoiceChoice{});
    EXPECT_EQ(sentences(sink), c.heard) << c.kmh << " km/h ×" << c.sim_speed << " from " << c.start << " m";
  }
}

ManeuverCue left_at(uint64_t id, double distance) { return ManeuverCue{id, Turn::Left, "Rue de Rivoli", "", "", 0, distance}; }

TEST(AnnouncerTest, OneSentenceAtATimeAndANewerFormReplacesTheOlder) {
  Announcer a;
  RecordingSink sink;
  DriveMoment now;
  now.speed = 14;
  now.report = ReportCue{7, ReportKind::Police, 300};
  now.next = left_at(1, 500);  // 36 s: not yet due
  a.update(now, &sink, VoiceChoice{true, 0.5f});
  ASSERT_EQ(sentences(sink), std::vector<std::string>{"Attention : police signalée dans 300 mètres"});
  EXPECT_FLOAT_EQ(sink.heard[0].volume, 0.5f);
  now.clock = 0.5, now.next = left_at(1, 400);  // the long form, behind the report
  a.update(now, &sink, VoiceChoice{true, 0.5f});
  ASSERT_EQ(a.waiting().size(), 1u);
  EXPECT_EQ(a.waiting()[0].form, Form::Long);
  now.clock = 1, now.next = left_at(1, 60);  // the short one replaces it
  a.update(now, &sink, VoiceChoice{true, 0.5f});
  ASSERT_EQ(a.waiting().size(), 1u);
  EXPECT_EQ(a.waiting()[0].form, Form::Short);
  for (int i = 0; i < 600; ++i) {
    now.clock += frame;
    a.update(now, &sink, VoiceChoice{true, 0.5f});
  }
  EXPECT_EQ(sentences(sink),
            (std::vector<std::string>{"Attention : police signalée dans 300 mètres", "Tournez à gauche"}));
}

TEST(AnnouncerTest, NothingStaleIsSaid) {
  Announcer a;
  RecordingSink sink;
  DriveMoment now;
  now.speed = 14;
  a.new_itinerary();
  now.next = left_at(1, 400);  // its long form waits behind "Nouvel itinéraire"
  now.report = ReportCue{7, ReportKind::Jam, 600};
  a.update(now, &sink, VoiceChoice{});
  ASSERT_EQ(a.waiting().size(), 2u);
  now.clock = 0.2, now.next = left_at(2, 900);  // the maneuver passed, another ahead
  now.report.reset();                           // and the report removed
  a.update(now, &sink, VoiceChoice{});
  EXPECT_TRUE(a.waiting().empty());
  for (int i = 0; i < 600; ++i) {
    now.clock += frame;
    a.update(now, &sink, VoiceChoice{});
  }
  EXPECT_EQ(sentences(sink), std::vector<std::string>{"Nouvel itinéraire"});

  // A report is said once however long its card shows, and not again once it comes back.
  RecordingSink later;
  now.report = ReportCue{8, ReportKind::Danger, 500};
  for (int i = 0; i < 600; ++i, now.clock += frame) {
    if (i == 300) now.report.reset();
    if (i == 400) now.report = ReportCue{8, ReportKind::Danger, 300};
    a.update(now, &later, VoiceChoice{});
  }
  EXPECT_EQ(sentences(later), std::vector<std::string>{"Attention : danger signalé dans 500 mètres"});
}

TEST(AnnouncerTest, ArrivalAndTheVoiceTurnedOff) {
  Announcer a;
  RecordingSink sink;
  DriveMoment now;
  now.speed = 14;
  now.next = left_at(1, 400);
  a.update(now, &sink, VoiceChoice{false, 1});  // off: due, counted as said, never heard
  now.clock = 1;
  a.update(now, &sink, VoiceChoice{});
  EXPECT_TRUE(sink.heard.empty());
  a.no_way_round();
  a.update(now, &sink, VoiceChoice{});
  a.no_way_round();  // said once while it lasts
  a.new_itinerary();
  now.next.reset();
  a.arrived();  // what waited goes
  for (int i = 0; i < 600; ++i, now.clock += frame) a.update(now, &sink, VoiceChoice{});
  EXPECT_EQ(sentences(sink), (std::vector<std::string>{std::string(no_way_round_words), "Vous êtes arrivé à destination"}));
  EXPECT_EQ(a.waiting().size(), 0u);
}

}  // namespace
