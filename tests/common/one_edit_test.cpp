// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/one_edit.h"

namespace {

TEST(OneEdit, InsertionDeletionSubstitutionAndSwapOfNeighbours) {
  struct Case {
    std::u32string_view a, b;
    bool near;
  } cases[] = {
      {U"eiffel", U"eiffel", true},   // equal
      {U"eifel", U"eiffel", true},    // one inserted
      {U"eiffell", U"eiffel", true},  // one deleted
      {U"eiffel", U"eiffek", true},   // the last one replaced
      {U"xiffel", U"eiffel", true},   // the first one replaced
      {U"ieffel", U"eiffel", true},   // the first two swapped
      {U"eiffle", U"eiffel", true},   // the last two swapped
      {U"gare", U"gaer", true},
      {U"café", U"cafe", true},       // a character, however many bytes
      {U"", U"a", true},
      {U"", U"", true},
      {U"eifl", U"eiffel", false},    // two missing
      {U"effiel", U"eiffel", false},  // swapped two apart
      {U"iefefl", U"eiffel", false},  // two swaps
      {U"abcd", U"badc", false},
      {U"eiffel", U"eiffle", true},
      {U"tour eifel", U"tour eiffel", true},
      {U"tour", U"gare", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(within_one_edit(c.a, c.b), c.near) << c.a.size() << " / " << c.b.size();
    EXPECT_EQ(within_one_edit(c.b, c.a), c.near) << "the other way";
  }
}

}  // namespace
