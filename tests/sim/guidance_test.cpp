// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_city.h"
#include "support/hand_city.h"
#include "support/with_session.h"
#include "voice/recording_sink.h"

namespace {

// 1.5 km of ring road east, then a left turn onto 400 m of "Rue de Rivoli" to the destination; the
// community silenced, the car already at the ring road's speed.
struct VoicedDrive : WithSession, SimCity {
  RecordingSink heard;

  explicit VoicedDrive(float speed_factor) : SimCity(user) {
    city = hand_city({{0, 0}, {1500, 0}, {1500, -400}},
                     {{0, 1, 0, 3, "Boulevard Périphérique"}, {1, 2, 0, 0, "Rue de Rivoli"}});
    next_spawn = 1e12;
    sim_speed = speed_factor;
    from_node = 0, to_node = 1, cur_edge = 0, progress = 0, speed = 90;
    upcoming = {1};
    dest_node = 2;
    dest_name = "Tour Eiffel";
    driving = true;
    next_check = 1e12;
    voice = &heard;
  }

  std::vector<std::string> drive_to_the_end() {
    for (int i = 0; i < 60 * 600 && driving; ++i) step(1.0f / 60);
    for (int i = 0; i < 600; ++i) step(1.0f / 60);  // what waits is said
    std::vector<std::string> out;
    for (const RecordingSink::Heard& h : heard.heard) out.push_back(h.sentence);
    return out;
  }
};

TEST(SimGuidance, ADriveHearsEachManeuverLongThenShortOnceAndItsArrival) {
  VoicedDrive drive(1);
  const std::vector<std::string> said = drive.drive_to_the_end();
  ASSERT_GE(said.size(), 5u);
  EXPECT_EQ(said[0], "Dans 750 mètres, tournez à gauche sur Rue de Rivoli");
  EXPECT_EQ(said[1], "Tournez à gauche");
  EXPECT_EQ(said[2].rfind("Dans ", 0), 0u) << said[2];
  EXPECT_NE(said[2].find(", vous arrivez à destination"), std::string::npos) << said[2];
  EXPECT_EQ(said[3], "Vous arrivez à destination");
  EXPECT_EQ(said[4], "Vous êtes arrivé à destination");
  EXPECT_EQ(said.size(), 5u);
  EXPECT_FLOAT_EQ(drive.heard.heard[0].volume, VoiceChoice::default_volume);
}

TEST(SimGuidance, AtTimesTenOnlyTheShortFormsAndNothingWhenTheVoiceIsOff) {
  VoicedDrive fast(10);
  EXPECT_EQ(fast.drive_to_the_end(), (std::vector<std::string>{"Tournez à gauche", "Vous arrivez à destination",
                                                               "Vous êtes arrivé à destination"}));
  VoicedDrive muted(1);
  muted.user.toggle_voice();
  EXPECT_TRUE(muted.drive_to_the_end().empty());
}

}  // namespace
