// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kit/screen_rect.h"

// Where a report's point may land on the map, and which side of its pin the hovered card must take there
// to stay whole inside the map: the same cases for both maps.
struct CardPlacement {
  const char* where;
  ImVec2 road;  // where the report's point lands on screen
  bool left_of_pin, below_pin;
};

inline std::vector<CardPlacement> card_placements(ScreenRect m) {
  return {
      {"middle", {m.min.x + 500, m.min.y + 400}, false, false},
      {"right edge", {m.max.x - 40, m.min.y + 400}, true, false},
      {"top edge", {m.min.x + 500, m.min.y + 30}, false, true},
      {"bottom-right corner", {m.max.x - 10, m.max.y - 4}, true, false},
      {"top-left corner", {m.min.x + 10, m.min.y + 20}, false, true},
  };
}

inline void expect_card_placed(const std::optional<ScreenRect>& card, ScreenRect m, const CardPlacement& c) {
  ASSERT_TRUE(card) << c.where << ": no card";
  EXPECT_GE(card->min.x, m.min.x - 1) << c.where;
  EXPECT_GE(card->min.y, m.min.y - 1) << c.where;
  EXPECT_LE(card->max.x, m.max.x + 1) << c.where;
  EXPECT_LE(card->max.y, m.max.y + 1) << c.where;
  EXPECT_EQ(card->max.x < c.road.x, c.left_of_pin) << c.where;
  EXPECT_EQ(card->min.y > c.road.y - 20, c.below_pin) << c.where;
}
