// SPDX-License-Identifier: GPL-3.0-or-later
// How long a refusal asks a client to wait, the back-off without a time named, the pauses of hosts and
// the line the user reads.
#include "services/service_pause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "services/http_date.h"

namespace {

using namespace std::chrono_literals;
using Clock = HostPauses::Clock;

TEST(RetryAfter, SecondsOrAnHttpDateInAnyOfItsThreeForms) {
  const int64_t now = *parse_http_date("Sun, 06 Nov 1994 08:49:37 GMT");
  struct Case {
    const char* value;
    std::optional<std::chrono::seconds> delay;
  } cases[] = {
      {"120", 120s},
      {"  7\t", 7s},
      {"0", 0s},
      {"3600", 3600s},
      {"86400", 86400s},
      {"86401", longest_retry_after},
      {"99999999999999999999999999", longest_retry_after},
      {"Sun, 06 Nov 1994 08:51:37 GMT", 120s},
      {"Sunday, 06-Nov-94 08:50:37 GMT", 60s},
      {"Sun Nov  6 09:49:37 1994", 3600s},
      {"Sun, 06 Nov 1994 08:00:00 GMT", 0s},  // already past
      {"Mon, 06 Nov 1995 08:49:37 GMT", longest_retry_after},
      {"", std::nullopt},
      {"soon", std::nullopt},
      {"-5", std::nullopt},
      {"1.5", std::nullopt},
      {"+120", std::nullopt},
      {"120 s", std::nullopt},
      {"Sun, 31 Nov 1994 08:49:37 GMT", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(retry_after_delay(c.value, now), c.delay) << '"' << c.value << '"';
}

TEST(RefusalBackoff, SixtySecondsDoublingUpToFifteenMinutes) {
  const std::chrono::seconds expected[] = {60s, 60s, 120s, 240s, 480s, 900s, 900s};
  for (int n = 0; n < 7; ++n) EXPECT_EQ(refusal_backoff(n), expected[n]) << n;
  EXPECT_EQ(refusal_backoff(1000), 900s);
}

TEST(HostPauses, ARefusalPausesItsHostAloneUntilTheTimeItAskedForOrTheBackOff) {
  HostPauses pauses;
  const Clock::time_point t0{};
  EXPECT_FALSE(pauses.left("a.test", t0));

  pauses.refused("a.test", 5s, t0);
  EXPECT_EQ(pauses.left("a.test", t0), Clock::duration(5s));
  EXPECT_EQ(pauses.left("a.test", t0 + 4s), Clock::duration(1s));
  EXPECT_FALSE(pauses.left("a.test", t0 + 5s));
  EXPECT_FALSE(pauses.left("b.test", t0));

  // Refusals without a time named, in a row: 60 s, 120 s, 240 s… (the refusal above counts in the row).
  Clock::time_point t = t0 + 10s;
  for (std::chrono::seconds expected : {120s, 240s, 480s, 900s, 900s}) {
    pauses.refused("a.test", std::nullopt, t);
    EXPECT_EQ(pauses.left("a.test", t), Clock::duration(expected));
    t += expected;
  }
  // A success ends the doubling, not the pause.
  pauses.refused("a.test", std::nullopt, t);
  pauses.answered("a.test");
  EXPECT_EQ(pauses.left("a.test", t), Clock::duration(900s));
  t += 900s;
  pauses.refused("a.test", std::nullopt, t);
  EXPECT_EQ(pauses.left("a.test", t), Clock::duration(60s));

  // Refusals of requests that left before the pause began, coming back during it: no repeat, and one
  // asking for less does not shorten the pause.
  pauses.refused("a.test", std::nullopt, t + 1s);
  EXPECT_EQ(pauses.left("a.test", t), Clock::duration(60s));
  pauses.refused("a.test", 1s, t + 2s);
  EXPECT_EQ(pauses.left("a.test", t), Clock::duration(60s));
  t += 60s;
  pauses.refused("a.test", std::nullopt, t);  // the second in a row
  EXPECT_EQ(pauses.left("a.test", t), Clock::duration(120s));

  pauses.forget("a.test");
  EXPECT_FALSE(pauses.left("a.test", t));
}

TEST(HostPauses, RefusalsAre429AndA503NamingATime) {
  EXPECT_TRUE(is_refusal(429, false));
  EXPECT_TRUE(is_refusal(429, true));
  EXPECT_TRUE(is_refusal(503, true));
  EXPECT_FALSE(is_refusal(503, false));
  EXPECT_FALSE(is_refusal(500, true));
  EXPECT_FALSE(is_refusal(200, true));
}

TEST(HostPauses, AHostIsTheAuthorityOfItsUrl) {
  EXPECT_EQ(url_authority("https://tile.openstreetmap.org/12/2048/1361.png"), "tile.openstreetmap.org");
  EXPECT_EQ(url_authority("http://User:pw@Nominatim.Example:8080/search?q=a"), "nominatim.example:8080");
  EXPECT_EQ(url_authority("http://127.0.0.1:5000"), "127.0.0.1:5000");
  EXPECT_EQ(url_authority("http://127.0.0.1:5000#x"), "127.0.0.1:5000");
}

TEST(SaturatedLine, OnePerServiceInWholeSecondsRoundedUp) {
  EXPECT_EQ(saturated_line(PausedService::Search, 57.2), "Service de recherche saturé — nouvel essai possible dans 58 s");
  EXPECT_EQ(saturated_line(PausedService::Routes, 60), "Service d'itinéraires saturé — nouvel essai possible dans 60 s");
  EXPECT_EQ(saturated_line(PausedService::Tiles, 3600), "Service de cartes saturé — nouvel essai possible dans 3600 s");
  EXPECT_EQ(saturated_line(PausedService::Search, 0.01), "Service de recherche saturé — nouvel essai possible dans 1 s");
}

}  // namespace
