// SPDX-License-Identifier: GPL-3.0-or-later
// Whole frames of the application, headless: modes, city choice, colours, time.
#include <gtest/gtest.h>

#include "shell/ravelune_app.h"
#include "kit/imgui_color.h"
#include "support/app_ui.h"

namespace {

StartupEnv simulated() { return simulated_city(); }

TEST(AppFrame, SwitchesBetweenTheModesBothWays) {
  AppUi a(StartupEnv{});
  ASSERT_TRUE(a.app->real_mode);
  a.run();
  ASSERT_TRUE(a.ui.click("Plan simulé (hors ligne)", a.frame));
  EXPECT_FALSE(a.app->real_mode);
  a.run();
  ASSERT_TRUE(a.ui.click("Carte réelle", a.frame));
  EXPECT_TRUE(a.app->real_mode);
}

TEST(AppFrame, CityChooserRegeneratesTheChosenCityWithAWelcome) {
  AppUi a(simulated());
  a.run();
  ASSERT_TRUE(a.ui.click("city", a.frame));
  a.run();
  ASSERT_TRUE(a.ui.click("Lyon", a.frame));
  EXPECT_EQ(a.app->sim.city_index, 1u);
  EXPECT_EQ(a.app->sim.city.name, "Lyon");
  ASSERT_EQ(a.app->session.toasts().size(), 1u);
  EXPECT_EQ(a.app->session.toasts()[0].text, "Bienvenue à Lyon !");
  EXPECT_EQ(a.app->session.toasts()[0].color, colors::accent_blue);
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("La Saône et le Rhône entourent la Presqu'île · plan simplifié"));

  // Choosing the city already shown does not reload it.
  a.app->session.clear_toasts();
  a.run();
  ASSERT_TRUE(a.ui.click("city", a.frame));
  a.run();
  ASSERT_TRUE(a.ui.click("Lyon", a.frame));
  EXPECT_TRUE(a.app->session.toasts().empty());
}

TEST(AppFrame, PanelColoursFollowTheNightSetting) {
  AppUi a(simulated());
  a.run();
  EXPECT_EQ(window_background("side"), to_imu32(day_palette.panel_fill));
  EXPECT_EQ(window_background("central"), to_imu32(day_palette.background));
  a.app->session.set_night(true);
  a.run();
  EXPECT_EQ(window_background("side"), to_imu32(night_palette.panel_fill));
  EXPECT_EQ(window_background("central"), to_imu32(night_palette.background));
  EXPECT_EQ(a.app->applied_night, AppliedVisuals::Night);
}

TEST(AppFrame, NightSetInTheRealMapAlsoDarkensTheSimulatedCity) {
  AppUi a(StartupEnv{});
  a.run();
  ASSERT_TRUE(a.ui.click("Réglages", a.frame));
  ASSERT_TRUE(a.ui.click("Mode nuit", a.frame));
  EXPECT_TRUE(a.app->session.night());
  EXPECT_EQ(window_background("real-side"), to_imu32(day_palette.panel_fill));  // from the next frame on
  a.run();
  EXPECT_EQ(window_background("real-side"), to_imu32(night_palette.panel_fill));
  ASSERT_TRUE(a.ui.click("Plan simulé (hors ligne)", a.frame));
  a.run();
  EXPECT_EQ(window_background("side"), to_imu32(night_palette.panel_fill));
}

TEST(AppFrame, TheSimulatedClockIsClampedAndFrozenUnderTheRealMap) {
  AppUi a(simulated());
  a.ui.dt = 2.0f;  // a stalled frame counts for 0.1 s
  a.run();
  EXPECT_NEAR(a.app->sim.clock, 0.3, 1e-6);

  a.app->real_mode = true;
  a.ui.dt = 1.0f / 60.0f;
  a.run(30);
  EXPECT_NEAR(a.app->sim.clock, 0.3, 1e-6);
}

TEST(AppFrame, AScreenshotRunStepsEveryFrameByOneSixtieth) {
  AppUi a(simulated(), testing::TempDir() + "fixed-step.png");
  a.ui.dt = 0.5f;
  a.run(6);
  EXPECT_NEAR(a.app->sim.clock, 6 * 3.0 / 60.0, 1e-5);
}

TEST(AppFrame, ToastsAgeOnInterfaceTimeEvenWhileTheRealMapIsShown) {
  AppUi a(StartupEnv{});
  a.app->session.toast("Bonjour", colors::accent_blue, 5.0);
  a.run();
  ASSERT_EQ(a.app->session.toasts().size(), 1u);
  a.ui.dt = 0.1f;
  a.run(49);
  EXPECT_EQ(a.app->session.toasts().size(), 1u);
  a.run(2);
  EXPECT_TRUE(a.app->session.toasts().empty());
}

TEST(AppFrame, SidePanelIsExactlyItsWidth) {
  AppUi a(simulated());
  a.run();
  ASSERT_TRUE(a.ui.probe.has_text("Ravelune"));
  ASSERT_TRUE(a.ui.probe.has_text("La route, ensemble"));
  ASSERT_TRUE(a.ui.probe.has_text("1240 pts"));
  ASSERT_TRUE(a.ui.probe.has_text("· Ravelune · 18 signalements"));
  EXPECT_FLOAT_EQ(a.app->sim.map_rect.min.x, 340.0f);
  EXPECT_FLOAT_EQ(a.app->sim.map_rect.max.x, 1360.0f);
}

}  // namespace

namespace {

// A frame that ends a wait of `waited` seconds the loop chose, 5 ms of work after it.
void frame_after_wait(AppUi& a, double waited) {
  const float dt = a.ui.dt;
  a.ui.dt = static_cast<float>(waited + 0.005);
  a.ui.frame([&](const FrameContext& f) { a.app->ui(FrameContext{f.time, f.stable_dt, f.host, true, waited}); });
  a.ui.dt = dt;
}

// At rest the city asks for no frame before its next report; the frame that ends the wait finds the
// simulated clock where a continuous loop would have it, and the report posted.
TEST(AppFrame, AtRestTheCityWaitsForItsNextReportAndTheWaitCountsInFull) {
  AppUi a(simulated());
  a.run(3);
  SimCity& city = a.app->sim;
  city.next_spawn = city.clock + 12.0;  // 4 s at ×3
  const size_t reports = city.reports.size();
  a.run();
  ASSERT_FALSE(a.app->need.animating);
  const double wait = a.app->need.due_in;
  EXPECT_GT(wait, 0.0) << "frames asked for at rest";
  EXPECT_LE(wait, 4.0 + sim_step);
  const double clock = city.clock;
  double waited = 0;
  while (city.reports.size() == reports && waited < 10.0) {
    const double next = a.app->need.due_in;
    frame_after_wait(a, next);
    waited += next + 0.005;
  }
  EXPECT_GT(city.reports.size(), reports) << "the report was not posted";
  EXPECT_LE(waited, 4.0 + 0.1) << "the frames after waits came too late for it";
  EXPECT_NEAR(city.clock - clock, 3.0 * waited, 3.0 * sim_step) << "a wait is no hitch: it counts in full";
}

TEST(AppFrame, ADriveAsksForEveryFrame) {
  AppUi a(simulated());
  a.run(2);
  a.app->sim.plan(a.app->sim.city.places[1].node, "Travail");
  a.app->sim.start_drive();
  a.run();
  EXPECT_TRUE(a.app->need.animating);
}

}  // namespace
