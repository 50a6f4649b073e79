// SPDX-License-Identifier: GPL-3.0-or-later
// HTTP dates read and written without the C library's locale or time zone.
#include "services/http_date.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> weekdays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // from 1970-01-01

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_days(int64_t y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Reads what the format asks for from the text, or fails.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool literal(std::string_view s) {
    if (!text_.starts_with(s)) return false;
    text_.remove_prefix(s.size());
    return true;
  }
  bool spaces() {
    if (text_.empty() || text_.front() != ' ') return false;
    while (!text_.empty() && text_.front() == ' ') text_.remove_prefix(1);
    return true;
  }
  // Exactly `min`..`max` digits.
  std::optional<int> number(size_t min, size_t max) {
    size_t n = 0;
    int value = 0;
    while (n < text_.size() && n < max && text_[n] >= '0' && text_[n] <= '9') value = value * 10 + (text_[n++] - '0');
    if (n < min) return std::nullopt;
    text_.remove_prefix(n);
    return value;
  }
  std::optional<int> month() {
    for (size_t i = 0; i < months.size(); ++i)
      if (literal(months[i])) return static_cast<int>(i) + 1;
    return std::nullopt;
  }
  bool word() {  // a weekday's name, not checked against the date
    size_t n = 0;
    while (n < text_.size() && ((text_[n] >= 'A' && text_[n] <= 'Z') || (text_[n] >= 'a' && text_[n] <= 'z'))) ++n;
    text_.remove_prefix(n);
    return n >= 3;
  }
  // "08:49:37"
  std::optional<int> clock() {
    auto h = number(2, 2);
    if (!h || !literal(":")) return std::nullopt;
    auto m = number(2, 2);
    if (!m || !literal(":")) return std::nullopt;
    auto s = number(2, 2);
    if (!s || *h > 23 || *m > 59 || *s > 60) return std::nullopt;
    return *h * 3600 + *m * 60 + std::min(*s, 59);
  }
  bool done() const { return text_.empty(); }

 private:
  std::string_view text_;
};

std::optional<int64_t> seconds_of(int64_t year, int month, int day, std::optional<int> time) {
  if (!time || day < 1 || day > month_days(year, month)) return std::nullopt;
  return days_from_civil(year, month, day) * 86400 + *time;
}

}  // namespace

std::optional<int64_t> parse_http_date(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  {  // "Sun, 06 Nov 1994 08:49:37 GMT"
    Reader r(text);
    if (r.word() && r.literal(", ")) {
      std::optional<int> day = r.number(1, 2);
      std::optional<int> month, year, time;
      if (day && r.spaces() && (month = r.month()) && r.spaces() && (year = r.number(4, 4)) && r.spaces() &&
          (time = r.clock()) && r.spaces() && r.literal("GMT") && r.done())
        return seconds_of(*year, *month, *day, time);
    }
  }
  {  // "Sunday, 06-Nov-94 08:49:37 GMT": a two-digit year within 50 years of 2000
    Reader r(text);
    if (r.word() && r.literal(", ")) {
      std::optional<int> day = r.number(2, 2);
      std::optional<int> month, year, time;
      if (day && r.literal("-") && (month = r.month()) && r.literal("-") && (year = r.number(2, 2)) && r.spaces() &&
          (time = r.clock()) && r.spaces() && r.literal("GMT") && r.done())
        return seconds_of(*year + (*year < 50 ? 2000 : 1900), *month, *day, time);
    }
  }
  {  // "Sun Nov  6 08:49:37 1994"
    Reader r(text);
    if (r.word() && r.spaces()) {
      std::optional<int> month = r.month(), day, year, time;
      if (month && r.spaces() && (day = r.number(1, 2)) && r.spaces() && (time = r.clock()) && r.spaces() &&
          (year = r.number(4, 4)) && r.done())
        return seconds_of(*year, *month, *day, time);
    }
  }
  return std::nullopt;
}

std::string format_http_date(int64_t seconds) {
  int64_t days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t year = 400 * era + yoe + (month <= 2);
  const std::string_view weekday = weekdays[static_cast<size_t>(((days % 7) + 7) % 7)];
  char out[40];
  std::snprintf(out, sizeof out, "%.3s, %02d %.3s %04lld %02d:%02d:%02d GMT", weekday.data(), day,
                months[static_cast<size_t>(month - 1)].data(), static_cast<long long>(year),
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return out;
}
