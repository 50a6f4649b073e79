// SPDX-License-Identifier: GPL-3.0-or-later
// The geocoder's reverse answer as the job takes it: body, document, label; the label then renames the
// picked place. What the frame loop makes of it is fuzz_answers'.
#include <algorithm>

#include "fuzz_support.h"
#include "renamed_place.h"
#include <string_view>

#include "common/utf8.h"
#include "services/json_reader.h"
#include "services/place_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<std::string> label = label_from_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!label) return 0;
  FUZZ_CHECK(std::count(label->begin(), label->end(), ',') <= 2);  // three pieces at most
  FUZZ_CHECK(is_valid_utf8(*label));
  FUZZ_CHECK(letters_of(*label) <= 3 * json_reader::max_name_chars + 2);  // each piece cut as a name

  const WorldPoint picked = world_from_lon_lat(2.35, 48.85);
  PlaceHit p = picked_point(picked);
  rename_from_label(p, *label);
  check_renamed(p, picked);
  FUZZ_CHECK(letters_of(p.name) <= json_reader::max_name_chars && letters_of(p.detail) <= json_reader::max_name_chars);
  return 0;
}
