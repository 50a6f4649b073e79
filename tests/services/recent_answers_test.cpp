// SPDX-License-Identifier: GPL-3.0-or-later
// The answers a run keeps for questions asked again.
#include "services/recent_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RecentAnswers, KeepsTheLastOnesAskedOrAnsweredTheOldestGoingFirst) {
  RecentAnswers<int, 3> memory;
  EXPECT_FALSE(memory.find("a"));
  memory.remember("a", 1);
  memory.remember("b", 2);
  memory.remember("c", 3);
  EXPECT_EQ(memory.find("a"), 1);  // now the most recent
  memory.remember("d", 4);         // "b" goes
  EXPECT_FALSE(memory.find("b"));
  EXPECT_EQ(memory.find("a"), 1);
  EXPECT_EQ(memory.find("c"), 3);
  EXPECT_EQ(memory.find("d"), 4);
  memory.remember("c", 30);  // a new answer replaces the old one
  EXPECT_EQ(memory.find("c"), 30);
  EXPECT_EQ(memory.size(), 3u);
}

// "{letter}{n}"
std::string named(char letter, int n) { return std::string(1, letter).append(std::to_string(n)); }

TEST(RecentAnswers, ThirtyTwoOfEachKind) {
  RecentAnswers<std::string> memory;
  for (int i = 0; i < 33; ++i) memory.remember(named('q', i), named('a', i));
  EXPECT_EQ(memory.size(), remembered_answers);
  EXPECT_EQ(remembered_answers, 32u);
  EXPECT_FALSE(memory.find("q0"));
  EXPECT_EQ(memory.find("q1"), "a1");
  EXPECT_EQ(memory.find("q32"), "a32");
}

}  // namespace
