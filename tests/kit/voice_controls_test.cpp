// SPDX-License-Identifier: GPL-3.0-or-later
// The voice's controls: "Guidage vocal" and its volume in the settings of both panels, Ctrl+M, the
// banner's speaker, and the muted line while no sound server answers. What they change is the session's.
#include <gtest/gtest.h>

#include <memory>

#include "support/app_ui.h"
#include "voice/recording_sink.h"

namespace {

void ctrl_m(AppUi& a) {
  ImGui::GetIO().KeyCtrl = true;
  a.ui.key('M', true);
  a.run();
  a.ui.key('M', false);
  ImGui::GetIO().KeyCtrl = false;
  a.run();
}

RecordingSink& give_recording_voice(AppUi& a) {
  auto sink = std::make_unique<RecordingSink>();
  RecordingSink& kept = *sink;
  a.app->give_voice(std::move(sink));
  return kept;
}

TEST(VoiceControls, SettingsAndCtrlMTurnTheVoiceOfBothPanelsOffAndOn) {
  const struct {
    const char* name;
    StartupEnv env;
  } modes[] = {{"simulated city", simulated_city()}, {"real map", StartupEnv{}}};
  for (const auto& m : modes) {
    AppUi a(m.env);
    RecordingSink& sink = give_recording_voice(a);
    ImGui::GetIO().DisplaySize = ImVec2(1360, 2400);
    a.run();
    ASSERT_TRUE(a.click("Réglages")) << m.name;
    a.run();
    ASSERT_TRUE(a.app->session.voice().on) << m.name << ": on in a drive's run";
    EXPECT_TRUE(a.ui.probe.items.count("Volume")) << m.name;
    EXPECT_FALSE(a.ui.probe.has_text("Guidage vocal indisponible")) << m.name;
    ASSERT_TRUE(a.click("Guidage vocal")) << m.name;
    EXPECT_FALSE(a.app->session.voice().on) << m.name;
    ctrl_m(a);
    EXPECT_TRUE(a.app->session.voice().on) << m.name;
    ctrl_m(a);
    EXPECT_FALSE(a.app->session.voice().on) << m.name;

    sink.reported = VoiceState::Unavailable;  // no sound server answered
    a.run();
    EXPECT_TRUE(a.ui.probe.has_text("Guidage vocal indisponible")) << m.name;
  }
}

TEST(VoiceControls, TheBannerSpeakerShowsWhereAVoiceCanBeHeard) {
  AppUi silent(simulated_city());
  silent.app->sim.plan(silent.app->sim.city.places[1].node, "Travail");
  silent.app->sim.start_drive();
  silent.run(3);
  ASSERT_TRUE(window_shown("banner"));
  EXPECT_FALSE(silent.ui.probe.items.count("speaker")) << "no voice, no speaker";

  AppUi a(simulated_city());
  give_recording_voice(a);
  a.app->sim.plan(a.app->sim.city.places[1].node, "Travail");
  a.app->sim.start_drive();
  a.run(3);
  ASSERT_TRUE(a.ui.probe.items.count("speaker"));
  ASSERT_TRUE(a.click("speaker"));
  EXPECT_FALSE(a.app->session.voice().on);
  ASSERT_TRUE(a.click("speaker"));
  EXPECT_TRUE(a.app->session.voice().on);
}

TEST(VoiceControls, AScreenshotRunIsSilent) {
  AppUi a(simulated_city(), std::string("/nonexistent/shot.png"));
  EXPECT_FALSE(a.app->session.voice().on);
  EXPECT_EQ(a.app->speech, nullptr);
}

}  // namespace
