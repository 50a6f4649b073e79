// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "support/app_ui.h"

namespace {

// The user is one person on both maps: what they earn on one is counted on the other, and so is day or
// night.
TEST(Session, PointsEarnedOnOneMapShowOnTheOther) {
  AppUi a(simulated_city());
  a.run(2);
  EXPECT_TRUE(a.ui.probe.has_text("1240 pts"));

  a.app->sim.report_at(ReportKind::Police, a.app->sim.car_pos());  // +10
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("1250 pts"));
  ASSERT_TRUE(a.click("Carte réelle"));
  a.run(2);
  EXPECT_TRUE(a.ui.probe.has_text("1250 pts · carte réelle"));

  RealMap& rm = a.app->realmap;
  rm.add_my_report(ReportKind::Jam, rm.me);  // +10
  const uint32_t id = rm.push_report(ReportKind::Danger, rm.me, "Karim", 0).id;
  rm.confirm_report(id);  // +2
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("1262 pts · carte réelle"));
  ASSERT_TRUE(a.click("Plan simulé (hors ligne)"));
  a.run(2);
  EXPECT_TRUE(a.ui.probe.has_text("1262 pts"));
  EXPECT_TRUE(a.ui.probe.has_text("· Ravelune · 20 signalements"));

  a.app->session.set_night(true);
  ASSERT_TRUE(a.click("Carte réelle"));
  a.run(2);
  EXPECT_EQ(a.app->applied_night, AppliedVisuals::Night);
}

// Each map numbers its own reports: answering report 1 of one map leaves report 1 of the other alerted.
TEST(Session, AnswersBelongToTheMapOfTheReport) {
  Session user;
  std::vector<Report> city = {Report{"Lucie", 0, 0, 1, 0.5f, 0, 0, ReportKind::Jam}};
  std::vector<GeoReport> real = {GeoReport{"Lucie", WorldPoint{}, 0, 1, 0, ReportKind::Jam}};
  ASSERT_TRUE(user.confirm(Board::City, city, 1));
  EXPECT_TRUE(user.handled(Board::City, 1));
  EXPECT_FALSE(user.handled(Board::RealMap, 1));
  ASSERT_TRUE(user.thank(Board::RealMap, real, 1));
  EXPECT_EQ(real[0].thanks, 1u);
  user.forget_handled(Board::City);  // another city
  EXPECT_FALSE(user.handled(Board::City, 1));
  EXPECT_TRUE(user.handled(Board::RealMap, 1));
  EXPECT_EQ(user.points(), Session::starting_points + 2);
  ASSERT_EQ(user.toasts().size(), 2u);
  EXPECT_EQ(user.toasts()[1].text, "Vous avez remercié Lucie");
}

// Each answer is given once: a second thanks or confirmation of the same report changes nothing. Only a
// report of the user's own is taken back, without points.
TEST(Session, AnswersAreGivenOnceAndOnlyOwnReportsAreTakenBack) {
  Session user;
  std::vector<Report> city = {Report{"Lucie", 0, 0, 1, 0.5f, 0, 0, ReportKind::Jam}};
  const uint32_t mine = user.post_mine(Board::City, ReportKind::Police, [&](std::string_view author) -> Report& {
    city.push_back(Report{std::string(author), 0, 0, 2, 0.5f, 0, 0, ReportKind::Police});
    return city.back();
  }).id;
  const uint32_t points = user.points();
  EXPECT_FALSE(user.has_thanked(Board::City, 1));
  ASSERT_TRUE(user.thank(Board::City, city, 1));
  EXPECT_FALSE(user.thank(Board::City, city, 1));
  ASSERT_TRUE(user.confirm(Board::City, city, 1));
  EXPECT_FALSE(user.confirm(Board::City, city, 1));
  EXPECT_EQ(city[0].thanks, 1u);
  EXPECT_EQ(user.points(), points + 2);
  EXPECT_TRUE(user.has_thanked(Board::City, 1));
  EXPECT_TRUE(user.has_confirmed(Board::City, 1));
  EXPECT_FALSE(user.has_thanked(Board::RealMap, 1));

  EXPECT_FALSE(user.remove_mine(Board::City, city, 1));  // Lucie's
  EXPECT_FALSE(user.remove_mine(Board::RealMap, city, mine));  // another map's report of that number
  ASSERT_TRUE(user.remove_mine(Board::City, city, mine));
  EXPECT_EQ(city.size(), 1u);
  EXPECT_EQ(user.points(), points + 2);
  EXPECT_EQ(user.toasts().back().text, "Signalement retiré");

  user.forget_handled(Board::City);  // another city: its answers go with it
  EXPECT_FALSE(user.has_thanked(Board::City, 1));
  EXPECT_FALSE(user.has_confirmed(Board::City, 1));
}

}  // namespace
