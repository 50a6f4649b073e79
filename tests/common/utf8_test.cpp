// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/utf8.h"

namespace {

TEST(Fold, LowersAndFoldsFrenchAccentsLigaturesAndHyphensOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Boulevard Saint-Michel", "boulevard saint michel"},
      {"ÉCOLE Hôpital Sacré-Cœur", "ecole hopital sacre coeur"},
      {"àâä ç èéêë îï ôö ùûü", "aaa c eeee ii oo uuu"},
      {"á ã ì ñ ò ó ú", "á ã ì ñ ò ó ú"},
      {"ÀÇÈ", "ace"},
      {"œ Œ æ Æ", "oe oe ae ae"},  // each ligature becomes its two letters
      {"Cœur", "coeur"},
      {"Lætitia", "laetitia"},
      {"ŒUVRE", "oeuvre"},
      {"\xff\xc3", "\xff\xc3"},  // undecodable bytes pass through
  };
  for (const Case& c : cases) EXPECT_EQ(fold(c.in), c.out) << c.in;
}

TEST(CodePoints, OneACharacterAndUndecodableBytesApart) {
  EXPECT_EQ(code_points("Cœur é"), U"Cœur é");
  EXPECT_EQ(code_points(""), U"");
  const std::u32string odd = code_points("a\xff");
  ASSERT_EQ(odd.size(), 2u);
  EXPECT_EQ(odd[0], U'a');
  EXPECT_NE(odd[1], U'a');
}

}  // namespace
