// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated city keeps its own clock: fixed steps of 1/60 s, whenever the frames come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_city.h"
#include "support/with_session.h"

namespace {

struct City : WithSession, SimCity {
  City() : SimCity(user) {
    load_catalogue();
    for (int i = 0; i < 8; ++i) spawn_community(true);
  }
  // From the first place to the last, the first option started.
  void drive_across() {
    plan(city.places.back().node, std::string(city.places.back().name));
    start_drive();
  }
};

void expect_same_city(const City& a, const City& b, const std::string& what) {
  EXPECT_EQ(a.clock, b.clock) << what;
  EXPECT_EQ(a.rng.state, b.rng.state) << what;
  EXPECT_EQ(a.next_spawn, b.next_spawn) << what;
  EXPECT_EQ(a.next_report_id, b.next_report_id) << what;
  EXPECT_EQ(a.session.points(), b.session.points()) << what;
  EXPECT_EQ(a.driving, b.driving) << what;
  EXPECT_EQ(a.cur_edge, b.cur_edge) << what;
  EXPECT_EQ(a.progress, b.progress) << what;
  ASSERT_EQ(a.reports.size(), b.reports.size()) << what;
  for (size_t i = 0; i < a.reports.size(); ++i) {
    EXPECT_EQ(a.reports[i].id, b.reports[i].id) << what;
    EXPECT_EQ(a.reports[i].kind, b.reports[i].kind) << what;
    EXPECT_EQ(a.reports[i].edge, b.reports[i].edge) << what;
    EXPECT_EQ(a.reports[i].created, b.reports[i].created) << what;
  }
}

// Frames at about 60 Hz with their jitter, a hitch, and waits the loop chose: 60 s in all.
std::vector<double> sixty_seconds_with_waits() {
  std::vector<double> frames;
  double total = 0;
  const auto add = [&](double s) {
    frames.push_back(s);
    total += s;
  };
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 90; ++i) add(i % 3 == 0 ? 0.0197 : i % 3 == 1 ? 0.0137 : 1.0 / 60.0);
    add(3.2);                    // a report was due 3.2 s later
    add(0.0031);                 // the frame the wait ended in, soon after an input
    add(round == 2 ? 7.5 : 2.4);  // nothing was due
  }
  while (60.0 - total > 5.0) add(5.0);
  add(60.0 - total);
  return frames;
}

TEST(SimClock, SixtySecondsWithWaitsTakeTheStepsOfAContinuousLoop) {
  const std::vector<double> frames = sixty_seconds_with_waits();
  for (const bool driving : {false, true}) {
    City waited, stepped;
    for (City* c : {&waited, &stepped}) {
      c->sim_speed = driving ? 10.0f : 3.0f;
      if (driving) c->drive_across();
    }
    for (double s : frames) waited.advance(s);
    for (int i = 0; i < 3600; ++i) stepped.step(sim_step);
    const std::string what = driving ? "driving at ×10" : "at rest at ×3";
    expect_same_city(waited, stepped, what);
    EXPECT_GT(waited.next_report_id, City().next_report_id) << what << ": the community posted meanwhile";
    EXPECT_NEAR(waited.clock, 60.0 * waited.sim_speed, 0.01) << what;
  }
}

TEST(SimClock, ALongWaitIsCaughtUpOverTheNextFrames) {
  City c;
  c.advance(30.0);  // a window out of sight for half a minute
  EXPECT_EQ(c.clock, City().clock + max_catch_up_steps * static_cast<double>(3.0f * sim_step));
  EXPECT_TRUE(c.steps.behind());
  EXPECT_TRUE(c.frame_need().animating) << "the steps owed are taken at the display's rate";
  for (int i = 0; i < 4; ++i) c.advance(0);
  EXPECT_FALSE(c.steps.behind());
  City stepped;
  for (int i = 0; i < 1800; ++i) stepped.step(sim_step);
  expect_same_city(c, stepped, "after the catch-up");
}

// At rest the city asks for a frame when its picture next changes, in interface seconds.
TEST(SimClock, AtRestTheNextFrameIsDueWhenSomethingChanges) {
  City c;
  c.reports.clear();
  for (Edge& e : c.city.edges) e.congestion = 0;  // no traffic wave
  c.next_spawn = c.clock + 9.6;  // 3.2 s at ×3
  FrameNeed need = c.frame_need();
  EXPECT_FALSE(need.animating);
  EXPECT_NEAR(need.due_in, 3.2 + sim_step, 1e-9);
  c.next_spawn = c.clock + 1e6;

  c.push_report(ReportKind::Police, 0, "Camille", 0.5f, -590.0);  // expires 10 s on: 600 s of life
  need = c.frame_need();
  EXPECT_NEAR(need.due_in, 10.0 / 3.0 + sim_step, 1e-9) << "its expiry, 10 s on";
  // Its age in the panel turns to 1 min 10 s on: a look, drawn up to a second late with what else changes.
  c.reports.back().created = c.clock - 50.0;
  need = c.frame_need();
  EXPECT_NEAR(need.due_in, 10.0 / 3.0 + 1.0 + sim_step, 1e-9);
  c.reports.back().created = c.clock - 55.0;
  EXPECT_NEAR(c.frame_need().due_in, 5.0 / 3.0 + 1.0 + sim_step, 1e-9);

  c.drive_across();
  EXPECT_TRUE(c.frame_need().animating);
}

}  // namespace
