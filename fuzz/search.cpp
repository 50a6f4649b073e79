// SPDX-License-Identifier: GPL-3.0-or-later
// The geocoder's search answer as the job takes it: body, document, places, each with the texts its
// result row shows. What the frame loop makes of them is fuzz_answers'.
#include <algorithm>
#include <cmath>

#include "fuzz_support.h"
#include "common/utf8.h"
#include "services/http_errors.h"
#include "services/json_reader.h"
#include "services/place_search.h"

namespace {

void check_hit(const PlaceHit& h) {
  FUZZ_CHECK(std::isfinite(h.pos.x) && std::isfinite(h.pos.y));
  FUZZ_CHECK(h.pos.y > 0 && h.pos.y < 256);  // latitude held within ±85°
  FUZZ_CHECK(h.pos.x >= 0 && h.pos.x <= 256);  // longitude within ±180°
  FUZZ_CHECK(is_valid_utf8(h.name) && is_valid_utf8(h.detail) && is_valid_utf8(h.category));
  FUZZ_CHECK(h.category.find('_') == std::string::npos);
  // Texts cut where they are read, so that none costs the interface more than a name may.
  for (const std::string* text : {&h.name, &h.detail, &h.category})
    FUZZ_CHECK(letters_of(*text) <= json_reader::max_name_chars);
  FUZZ_CHECK(std::count(h.detail.begin(), h.detail.end(), ',') <= 3);  // pieces two to five at most
  check_first_characters(h.detail, 48);  // the result row's address line
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // How many results the answer holds, read before the reader's own read replaces the document.
  size_t results = 0;
  if (Result<json_reader::element> doc = json_reader::read_document(bytes)) {
    simdjson::dom::array list;
    if (!doc.value().get(list)) results = list.size();
  }
  const Result<std::vector<PlaceHit>> hits = places_from_bytes(bytes);
  if (!hits) {
    FUZZ_CHECK(hits.error() == unreadable_phrase && hits.kind() == FailureKind::Unusable);
    return 0;
  }
  FUZZ_CHECK(hits.value().size() <= results);
  FUZZ_CHECK(hits.value().size() <= max_search_results);
  for (const PlaceHit& h : hits.value()) check_hit(h);
  return 0;
}
