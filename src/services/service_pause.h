// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// A host that answers "too many requests" (429), or "unavailable" (503) with a Retry-After, is left alone
// until the time it asked for: every request to it fails at once, unsent, meanwhile. Without a time
// asked for, the pause is 60 s, doubling with each refusal in a row up to 15 min (a refusal that comes
// while paused answers a request sent before, and is no repeat); any answer that is not a failure ends
// the doubling. Nothing waits for a pause to end: the request is simply not made, and
// whoever wanted it asks again later. Hosts are told apart by the authority of their URL.

inline constexpr std::chrono::seconds first_refusal_pause{60};
inline constexpr std::chrono::seconds longest_refusal_pause{15 * 60};
// A Retry-After further off than this (a date years ahead, a clock far wrong) pauses this long.
inline constexpr std::chrono::seconds longest_retry_after{24 * 3600};

// What a request to a paused host fails with: no request was sent.
inline constexpr const char* saturated_phrase = "service saturé";

// "host[:port]" of a URL, lower-cased, without any user information: the unit a pause applies to.
std::string url_authority(std::string_view url);

// Whether an answer with this status asks the client to back off.
bool is_refusal(long status, bool has_retry_after);

// The wait a Retry-After value asks for, received at `now` (seconds since the epoch): a number of
// seconds, or an HTTP date (a date already past asks for none). Nothing for any other text. At most
// longest_retry_after.
std::optional<std::chrono::seconds> retry_after_delay(std::string_view value, int64_t now);

// The pause after the n-th refusal in a row that named no time (n from 1).
std::chrono::seconds refusal_backoff(int refusals);

// The pauses of every host. Safe for use from any thread.
class HostPauses {
 public:
  using Clock = std::chrono::steady_clock;

  // A refusal from `host` at `now`, with the wait its Retry-After asked for, if it named one.
  void refused(const std::string& host, std::optional<std::chrono::seconds> asked, Clock::time_point now);
  // An answer from `host` that is not a failure: the next refusal starts the doubling afresh. A pause
  // already set stays.
  void answered(const std::string& host);
  // How long `host` stays paused after `now`; nothing when it is not paused.
  std::optional<Clock::duration> left(const std::string& host, Clock::time_point now) const;
  // Forgets `host`, as if it had never refused.
  void forget(const std::string& host);

 private:
  struct Pause {
    Clock::time_point until{};
    int refusals = 0;  // in a row, since the last answer that was not a failure
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Pause> hosts_;
};

// The process's pauses, which the web client keeps and reads for every request.
HostPauses& host_pauses();

// Seconds left of the pause of the URL's host, now; nothing when it is not paused.
std::optional<double> pause_left(std::string_view url);

// The services whose pause the user is told of, each in one line.
enum class PausedService : uint8_t { Search, Routes, Tiles };

// "Service de recherche saturé — nouvel essai possible dans 58 s" (d'itinéraires, de cartes): the whole
// seconds left, rounded up, at least 1.
std::string saturated_line(PausedService service, double seconds);
