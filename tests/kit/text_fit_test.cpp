// SPDX-License-Identifier: GPL-3.0-or-later
// One-line texts fitted to a width with the interface's own fonts.
#include <gtest/gtest.h>

#include <string>

#include "community/format.h"
#include "kit/widgets.h"
#include "support/headless_ui.h"
#include "common/utf8.h"

namespace {

TEST(FitText, WholeWhenItFitsOtherwiseTheLongestBeginningWithAnEllipsis) {
  HeadlessUi ui;  // the fonts
  const std::string long_text = "Tournez à gauche sur Avenue de la République";
  const float whole = text_size(long_text, 13.5f).x;
  struct Case {
    const char* what;
    std::string text;
    float size, width;
  } cases[] = {
      {"fits exactly", long_text, 13.5f, whole},
      {"one point short", long_text, 13.5f, whole - 1},
      {"half", long_text, 13.5f, whole / 2},
      {"bold is wider", long_text, 13.5f, text_size(long_text, 13.5f).x + 1},
      {"accents are never cut", "ééééééééééééééééééééé", 12, 60},
      {"a large size", long_text, 24, 200},
  };
  for (const Case& c : cases) {
    for (bool strong : {false, true}) {
      const std::string shown = fit_text(c.text, c.size, c.width, strong).str();
      EXPECT_LE(text_size(shown, c.size, strong).x, c.width) << c.what;
      if (text_size(c.text, c.size, strong).x <= c.width) {
        EXPECT_EQ(shown, c.text) << c.what;
        continue;
      }
      ASSERT_TRUE(shown.ends_with("…")) << c.what << ": " << shown;
      const std::string head = shown.substr(0, shown.size() - 3);
      EXPECT_EQ(c.text.rfind(head, 0), 0u) << c.what << ": " << shown;
      EXPECT_NE(head.back(), ' ') << c.what;
      // One character more would not fit (a space adds nothing before the ellipsis).
      size_t count = 0;
      for (char ch : head) count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      std::string longer = first_characters(c.text, ++count);
      while (longer.back() == ' ') longer = first_characters(c.text, ++count);
      EXPECT_GT(text_size(longer + "…", c.size, strong).x, c.width) << c.what << ": " << shown;
    }
  }
}

TEST(FitText, TooNarrowForTheEllipsisGivesNothing) {
  HeadlessUi ui;
  const float ellipsis = text_size("…", 13).x;
  EXPECT_EQ(fit_text("Bonjour", 13, ellipsis - 0.5f).str(), "");
  EXPECT_EQ(fit_text("Bonjour", 13, ellipsis).str(), "…");
  EXPECT_EQ(fit_text("", 13, 0).str(), "");
  EXPECT_EQ(fit_text("Le · la", 13, text_size("Le…", 13).x + 0.1f).str(), "Le…");  // no space before the ellipsis
}

}  // namespace
