// SPDX-License-Identifier: GPL-3.0-or-later
// A drive's stop asked for once, carried out by a second press within 3 s.
#include <gtest/gtest.h>

#include <string_view>

#include "kit/stop_request.h"

namespace {

TEST(StopRequest, TheSecondPressWithinThreeSecondsStops) {
  const struct {
    double second;  // seconds after the first press
    StopPress answer;
  } cases[] = {{0.6, StopPress::Stops}, {2.99, StopPress::Stops}, {3.0, StopPress::Asked}, {4.0, StopPress::Asked}};
  for (const auto& c : cases) {
    StopRequest request;
    EXPECT_EQ(request.press(100), StopPress::Asked);
    EXPECT_EQ(request.press(100 + c.second), c.answer) << c.second;
  }
}

TEST(StopRequest, TheButtonSaysPressAgainUntilTheThreeSecondsAreOver) {
  StopRequest request;
  EXPECT_EQ(std::string_view(stop_text(request, 0, "Arrêter")), "Arrêter");
  request.press(5);
  EXPECT_EQ(std::string_view(stop_text(request, 5, "Arrêter")), "Appuyez encore pour arrêter");
  EXPECT_EQ(std::string_view(stop_text(request, 7.9, "Arrêter")), "Appuyez encore pour arrêter");
  EXPECT_EQ(std::string_view(stop_text(request, 8, "Arrêter")), "Arrêter");
  // A stop ends the request: the next press asks again.
  EXPECT_EQ(request.press(6), StopPress::Stops);
  EXPECT_EQ(std::string_view(stop_text(request, 6, "Arrêter")), "Arrêter");
  EXPECT_EQ(request.press(6.5), StopPress::Asked);
}

}  // namespace
