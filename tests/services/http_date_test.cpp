// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/http_date.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpDate, ReadsTheThreeFormsAndRefusesTheRest) {
  constexpr int64_t example = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
  struct Case {
    const char* text;
    std::optional<int64_t> seconds;
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", example},
      {"Sunday, 06-Nov-94 08:49:37 GMT", example},
      {"Sun Nov  6 08:49:37 1994", example},
      {"  Sun, 06 Nov 1994 08:49:37 GMT ", example},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Tue, 29 Feb 2028 23:59:59 GMT", 1835481599},
      {"Wed, 01-Jan-31 00:00:00 GMT", 1924992000},
      {"Mon, 29 Feb 2027 00:00:00 GMT", std::nullopt},  // not a leap year
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 CET", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 94 08:49:37 GMT", std::nullopt},
      {"0", std::nullopt},
      {"120", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_http_date(c.text), c.seconds) << c.text;
}

TEST(HttpDate, WritesTheFirstFormAndReadsItBack) {
  EXPECT_EQ(format_http_date(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(format_http_date(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  for (int64_t t : {int64_t{0}, int64_t{951782400}, int64_t{1700000000}, int64_t{4102444799}})
    EXPECT_EQ(parse_http_date(format_http_date(t)), t) << t;
}

}  // namespace
