// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dates as HTTP writes them (Date, Expires, Last-Modified, Retry-After), always in GMT.

// Seconds since the epoch of an HTTP date in any of its three forms: "Sun, 06 Nov 1994 08:49:37 GMT"
// (the one to send), "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994". Nothing for any
// other text, or a day or time out of range.
std::optional<int64_t> parse_http_date(std::string_view text);

// The first form, "Sun, 06 Nov 1994 08:49:37 GMT".
std::string format_http_date(int64_t seconds);
