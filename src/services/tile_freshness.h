// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>

#include "services/http.h"

// How long a cached tile may be shown without asking its service again. The tile's file keeps it: its
// modification time is when the bytes were last known current (downloaded, or confirmed by a 304), and
// an extended attribute holds the lifetime its service gave, in seconds from then.

// Without Cache-Control: max-age or Expires, a tile is current for a week.
inline constexpr int64_t default_tile_lifetime = 7 * 24 * 3600;

// The lifetime an answer gives: Cache-Control's max-age (no-cache: none at all), else Expires less the
// answer's Date (or less `now` without one; an unreadable Expires has already passed); nothing when it
// has neither.
std::optional<int64_t> answer_lifetime(const HttpAnswer& answer, int64_t now);

// The same, the default when the answer gives none.
inline int64_t tile_lifetime(const HttpAnswer& answer, int64_t now) {
  return answer_lifetime(answer, now).value_or(default_tile_lifetime);
}

// Whether a tile confirmed at `confirmed` with `lifetime` seconds (the default when unknown) must be
// asked for again at `now`.
bool tile_stale(int64_t confirmed, std::optional<int64_t> lifetime, int64_t now);
