// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a reverse label makes of the picked place, checked where the label renames it (fuzz_reverse) and
// where the frame loop applies the answer (fuzz_answers).
#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "common/utf8.h"
#include "services/place_hit.h"

inline bool spaced(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The place picked at `picked`, renamed by a label: the first piece, trimmed, names it; at most two
// more make its address line, which the place card cuts at 48 letters.
inline void check_renamed(const PlaceHit& p, WorldPoint picked) {
  FUZZ_CHECK(p.pos == picked && p.category.empty());
  FUZZ_CHECK(p.name.find(',') == std::string::npos);
  FUZZ_CHECK(p.name.empty() || (!spaced(p.name.front()) && !spaced(p.name.back())));
  FUZZ_CHECK(std::count(p.detail.begin(), p.detail.end(), ',') <= 1);
  FUZZ_CHECK(is_valid_utf8(p.name) && is_valid_utf8(p.detail));
  check_first_characters(p.detail, 48);
}
