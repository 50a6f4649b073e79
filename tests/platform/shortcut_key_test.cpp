// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shortcut_key.h"

#include <gtest/gtest.h>

// Key codes as the window system gives them: letters are their upper-case ASCII codes.
TEST(ShortcutKey, LettersGoByWhatTheLayoutPrintsOnTheKey) {
  const struct {
    int key;
    const char* name;
    int expected;
  } cases[] = {
      {'A', "q", 'Q'},  // AZERTY: the key in the US "A" place is labelled Q
      {'Q', "a", 'A'},
      {'W', "z", 'Z'},
      {';', "m", 'M'},  // AZERTY's M sits where US keyboards have the semicolon
      {'F', "f", 'F'},
      {'F', "F", 'F'},
      {'1', "&", '1'},   // not a letter: the place decides
      {'2', "é", '2'},   // a letter outside ASCII (two bytes): left as it is
      {'A', nullptr, 'A'},
      {'A', "", 'A'},
      {'A', "qq", 'A'},
  };
  for (const auto& c : cases) EXPECT_EQ(shortcut_key(c.key, c.name), c.expected) << c.key << " " << (c.name ? c.name : "(null)");
}
