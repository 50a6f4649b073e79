// SPDX-License-Identifier: GPL-3.0-or-later
#include "community/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

struct Case {
  float in;
  const char* out;
};

const Case dur_cases[] = {
    {0.0f, "< 1 min"},
    {29.0f, "< 1 min"},
    {30.0f, "1 min"},  // half a minute rounds up
    {89.0f, "1 min"},
    {90.0f, "2 min"},
    {150.0f, "3 min"},  // 2.5 away from zero, not to even
    {3569.0f, "59 min"},
    {3570.0f, "1 h 00"},
    {3900.0f, "1 h 05"},
    {5400.0f, "1 h 30"},
    {86400.0f, "24 h 00"},
    {-1.0f, "< 1 min"},
    {-30.0f, "< 1 min"},
    {-1e9f, "< 1 min"},
    {nan_f, "< 1 min"},
    {-nan_f, "< 1 min"},
    {1e12f, "35791394 h 07"},  // saturates at 2^31 − 1 minutes
    {inf_f, "35791394 h 07"},
    {-inf_f, "< 1 min"},
};

TEST(FormatTest, Durations) {
  for (const Case& c : dur_cases) EXPECT_EQ(fmt_dur(c.in), c.out) << c.in;
}

const Case dist_cases[] = {
    {0.0f, "0 m"},
    {4.0f, "0 m"},
    {5.0f, "10 m"},
    {25.0f, "30 m"},  // halves away from zero
    {994.0f, "990 m"},
    {995.0f, "1,0 km"},  // what rounds to a kilometre is told in kilometres
    {999.9f, "1,0 km"},
    {-4.0f, "0 m"},
    {-5.0f, "-10 m"},
    {-1e30f, "-2147483648 m"},
    {-inf_f, "-2147483648 m"},
    {1000.0f, "1,0 km"},
    {1049.0f, "1,0 km"},
    {1050.0f, "1,0 km"},  // 1.05f lies just below 1.05
    {1234.0f, "1,2 km"},
    {1250.0f, "1,2 km"},  // 1.25 is exact: tie to the even digit
    {1350.0f, "1,4 km"},  // 1.35f lies just above 1.35
    {1750.0f, "1,8 km"},  // exact tie, even digit up
    {12345.0f, "12,3 km"},
    {1e6f, "1000,0 km"},
    {nan_f, "NaN km"},
    {-nan_f, "NaN km"},
    {inf_f, "inf km"},
};

TEST(FormatTest, Distances) {
  for (const Case& c : dist_cases) EXPECT_EQ(fmt_dist(c.in), c.out) << c.in;
}

struct ClockCase {
  double in;
  const char* out;
};

const ClockCase clock_cases[] = {
    {0.0, "00:00"},
    {29520.0, "08:12"},
    {29579.0, "08:12"},
    {29580.0, "08:13"},
    {86399.0, "23:59"},
    {86400.0, "00:00"},  // hours wrap at midnight
    {3.0 * 86400.0 + 3600.0 * 5 + 60.0 * 7, "05:07"},
};

TEST(FormatTest, ClockTimes) {
  for (const ClockCase& c : clock_cases) EXPECT_EQ(fmt_clock_hhmm(c.in), c.out) << c.in;
}

TEST(FormatTest, CountsAgreeWithTheirNouns) {
  struct CountCase {
    uint64_t n;
    const char* singular;
    const char* plural;
    const char* out;
  };
  const CountCase cases[] = {
      {0, "merci", "mercis", "0 merci"},  // French keeps zero singular
      {1, "merci", "mercis", "1 merci"},
      {2, "merci", "mercis", "2 mercis"},
      {4, "merci", "mercis", "4 mercis"},
      {0, "confirmation", "confirmations", "0 confirmation"},
      {1, "confirmation", "confirmations", "1 confirmation"},
      {2, "confirmation", "confirmations", "2 confirmations"},
      {4294967295u, "merci", "mercis", "4294967295 mercis"},
      {std::numeric_limits<uint64_t>::max(), "merci", "mercis", "18446744073709551615 mercis"},
  };
  for (const CountCase& c : cases) EXPECT_EQ(counted(c.n, c.singular, c.plural), c.out) << c.n;
}

}  // namespace
