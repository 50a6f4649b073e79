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

}  // namespace
