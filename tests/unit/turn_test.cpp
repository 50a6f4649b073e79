#include "route/turn.h"

#include <gtest/gtest.h>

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
}

}  // namespace
