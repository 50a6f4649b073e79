// SPDX-License-Identifier: GPL-3.0-or-later
#include "community/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Float to int32 the way the texts need it: out-of-range values clamp, NaN gives 0.
int32_t saturate_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

std::string fmt_dur(float seconds) {
  int32_t m = saturate_i32(std::round(seconds / 60.0f));
  char buf[32];
  if (m <= 0) return "< 1 min";
  if (m < 60) {
    std::snprintf(buf, sizeof buf, "%d min", m);
  } else {
    std::snprintf(buf, sizeof buf, "%d h %02d", m / 60, m % 60);
  }
  return buf;
}

int32_t minutes_shown(double seconds) { return saturate_i32(std::round(static_cast<float>(seconds) / 60.0f)); }

std::string fmt_dist(float metres) {
  char buf[64];
  // Metres to the nearest ten, below what rounds to a kilometre: 995 m reads "1,0 km", never "1000 m".
  const int32_t tens = saturate_i32(std::round(metres / 10.0f) * 10.0f);
  if (metres < 1000.0f && tens < 1000) {
    std::snprintf(buf, sizeof buf, "%d m", tens);
    return buf;
  }
  // printf's own text for NaN depends on the sign bit; one spelling whatever the bits.
  if (std::isnan(metres)) return "NaN km";
  // The quotient stays a float; "%.1f" rounds its exact binary value, so only true ties go to even.
  float km = metres / 1000.0f;
  std::snprintf(buf, sizeof buf, "%.1f km", static_cast<double>(km));
  std::string out = buf;
  for (char& c : out)
    if (c == '.') c = ',';
  return out;
}

Text counted(uint64_t n, std::string_view singular, std::string_view plural) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%llu ", static_cast<unsigned long long>(n));
  return cat(digits, n < 2 ? singular : plural);
}

std::string fmt_clock_hhmm(double seconds) {
  uint64_t s = 0;
  if (seconds >= 18446744073709551616.0) {
    s = std::numeric_limits<uint64_t>::max();
  } else if (seconds > 0) {
    s = static_cast<uint64_t>(seconds);
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u", static_cast<unsigned>(s / 3600 % 24),
                static_cast<unsigned>(s / 60 % 60));
  return buf;
}

