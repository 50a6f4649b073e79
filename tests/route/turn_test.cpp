// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/turn.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

struct PhraseCase {
  Turn turn;
  const char* street;
  const char* expected;
};

const PhraseCase phrase_cases[] = {
    {Turn::Straight, "Rue Voltaire", "Continuez tout droit sur Rue Voltaire"},
    {Turn::SlightLeft, "Rue Voltaire", "Serrez à gauche sur Rue Voltaire"},
    {Turn::SlightRight, "Rue Voltaire", "Serrez à droite sur Rue Voltaire"},
    {Turn::Left, "Rue Voltaire", "Tournez à gauche sur Rue Voltaire"},
    {Turn::Right, "Rue Voltaire", "Tournez à droite sur Rue Voltaire"},
    {Turn::SharpLeft, "Rue Voltaire", "Tournez franchement à gauche sur Rue Voltaire"},
    {Turn::SharpRight, "Rue Voltaire", "Tournez franchement à droite sur Rue Voltaire"},
    {Turn::Arrive, "Rue Voltaire", "Vous arrivez à destination"},
    {Turn::Arrive, "", "Vous arrivez à destination"},
    {Turn::Straight, "", "Continuez tout droit sur "},
    {Turn::Right, "  Quai d'Orsay {} ", "Tournez à droite sur   Quai d'Orsay {} "},
    {Turn::UTurn, "Rue Voltaire", "Faites demi-tour sur Rue Voltaire"},
    {Turn::Roundabout, "Rue Voltaire", "Au rond-point, continuez sur Rue Voltaire"},
};

TEST(TurnTest, PhraseTable) {
  for (const PhraseCase& c : phrase_cases)
    EXPECT_EQ(phrase(c.turn, c.street), c.expected) << static_cast<int>(c.turn) << " / " << c.street;
}

TEST(TurnTest, ValuesAreOneByteInOrder) {
  static_assert(sizeof(Turn) == 1);
  EXPECT_EQ(static_cast<int>(Turn::Straight), 0);
  EXPECT_EQ(static_cast<int>(Turn::SharpRight), 6);
  EXPECT_EQ(static_cast<int>(Turn::Arrive), 7);
  EXPECT_EQ(static_cast<int>(Turn::UTurn), 8);
  EXPECT_EQ(static_cast<int>(Turn::Roundabout), 9);
}

// Every phrase but Arrive's is its words, " sur " and the street.
TEST(TurnTest, WordsBeforeTheStreet) {
  for (const PhraseCase& c : phrase_cases) {
    if (c.turn == Turn::Arrive) {
      EXPECT_EQ(turn_words(c.turn), c.expected);
    } else {
      EXPECT_EQ(std::string(turn_words(c.turn)) + " sur " + c.street, c.expected);
    }
  }
}

// The bends of both the maneuver list and the car's braking: each limit belongs to the stronger turn.
TEST(TurnTest, FromAngle) {
  struct Case {
    float degrees;
    Turn turn;
  };
  const Case cases[] = {
      {0.0f, Turn::Straight},      {21.9f, Turn::Straight},     {-21.9f, Turn::Straight},
      {22.0f, Turn::SlightRight},  {-22.0f, Turn::SlightLeft},  {54.9f, Turn::SlightRight},
      {55.0f, Turn::Right},        {-55.0f, Turn::Left},        {139.9f, Turn::Right},
      {140.0f, Turn::SharpRight},  {-140.0f, Turn::SharpLeft},  {-180.0f, Turn::SharpLeft},
      {std::numeric_limits<float>::quiet_NaN(), Turn::Straight},
  };
  for (const Case& c : cases) EXPECT_EQ(turn_from_angle(c.degrees), c.turn) << c.degrees;
}

// y grows downwards: east then south is a right-hand turn.
TEST(TurnTest, AngleIsPositiveToTheRight) {
  EXPECT_FLOAT_EQ(turn_angle(Vec2{1, 0}, Vec2{0, 1}), 90.0f);
  EXPECT_FLOAT_EQ(turn_angle(Vec2{1, 0}, Vec2{0, -1}), -90.0f);
  EXPECT_EQ(turn_angle(Vec2{0, 0}, Vec2{1, 0}), 0.0f);  // no heading yet: no turn
}

}  // namespace
