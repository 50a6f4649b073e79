// SPDX-License-Identifier: GPL-3.0-or-later
// The pauses of hosts that asked the client to back off, and how long each refusal asks for.
#include "services/service_pause.h"

#include <algorithm>
#include <cmath>

#include "services/http_date.h"

std::string url_authority(std::string_view url) {
  size_t start = url.find("://");
  start = start == std::string_view::npos ? 0 : start + 3;
  const size_t end = url.find_first_of("/?#", start);
  std::string_view a = url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  if (size_t at = a.rfind('@'); at != std::string_view::npos) a.remove_prefix(at + 1);
  std::string out(a);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_refusal(long status, bool has_retry_after) { return status == 429 || (status == 503 && has_retry_after); }

std::optional<std::chrono::seconds> retry_after_delay(std::string_view value, int64_t now) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  const int64_t longest = longest_retry_after.count();
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int64_t seconds = 0;
    for (char c : value) {
      seconds = seconds * 10 + (c - '0');
      if (seconds >= longest) return longest_retry_after;  // and no overflow however many digits
    }
    return std::chrono::seconds(seconds);
  }
  const std::optional<int64_t> date = parse_http_date(value);
  if (!date) return std::nullopt;
  return std::chrono::seconds(std::clamp<int64_t>(*date - now, 0, longest));
}

std::chrono::seconds refusal_backoff(int refusals) {
  const int doublings = std::clamp(refusals - 1, 0, 16);  // 60 · 2^16 is far past the cap already
  return std::min(first_refusal_pause * (int64_t{1} << doublings), longest_refusal_pause);
}

void HostPauses::refused(const std::string& host, std::optional<std::chrono::seconds> asked, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  Pause& p = hosts_[host];
  // A refusal while paused answers a request sent before the pause began: no repeat, and only a time it
  // names can make the pause longer. No refusal shortens one.
  const bool paused = p.until > now;
  if (paused && !asked) return;
  if (!paused) p.refusals = std::min(p.refusals + 1, 1000);
  p.until = std::max(p.until, now + (asked ? *asked : refusal_backoff(p.refusals)));
}

void HostPauses::answered(const std::string& host) {
  std::lock_guard lock(mutex_);
  if (auto it = hosts_.find(host); it != hosts_.end()) it->second.refusals = 0;
}

std::optional<HostPauses::Clock::duration> HostPauses::left(const std::string& host, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  auto it = hosts_.find(host);
  if (it == hosts_.end() || it->second.until <= now) return std::nullopt;
  return it->second.until - now;
}

void HostPauses::forget(const std::string& host) {
  std::lock_guard lock(mutex_);
  hosts_.erase(host);
}

HostPauses& host_pauses() {
  static HostPauses* const instance = new HostPauses;  // never destroyed: request threads may outlive main
  return *instance;
}

std::optional<double> pause_left(std::string_view url) {
  const auto left = host_pauses().left(url_authority(url), HostPauses::Clock::now());
  if (!left) return std::nullopt;
  return std::chrono::duration<double>(*left).count();
}

std::string saturated_line(PausedService service, double seconds) {
  const char* name = service == PausedService::Search   ? "Service de recherche"
                     : service == PausedService::Routes ? "Service d'itinéraires"
                                                        : "Service de cartes";
  const double whole = std::isnan(seconds) ? 1.0 : std::clamp(std::ceil(seconds), 1.0, 1e9);
  return std::string(name) + " saturé — nouvel essai possible dans " + std::to_string(static_cast<long long>(whole)) +
         " s";
}
