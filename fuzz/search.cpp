// The geocoder's search answer as the job takes it: body, document, places, each with the texts its
// result row shows. What the frame loop makes of them is fuzz_answers'.
#include <algorithm>
#include <cmath>

#include "fuzz_support.h"
#include "common/utf8.h"
#include "services/http.h"
#include "services/place_search.h"

namespace {

void check_hit(const PlaceHit& h) {
  FUZZ_CHECK(std::isfinite(h.pos.x) && std::isfinite(h.pos.y));
  FUZZ_CHECK(h.pos.y > 0 && h.pos.y < 256);  // latitude held within ±85°
  FUZZ_CHECK(is_valid_utf8(h.name) && is_valid_utf8(h.detail) && is_valid_utf8(h.category));
  FUZZ_CHECK(h.category.find('_') == std::string::npos);
  FUZZ_CHECK(std::count(h.detail.begin(), h.detail.end(), ',') <= 3);  // pieces two to five at most
  check_first_characters(h.detail, 48);  // the result row's address line
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Result<nlohmann::json> doc = parse_json(std::string(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  const std::vector<PlaceHit> hits = places_from_answer(doc.value());
  FUZZ_CHECK(hits.size() <= (doc.value().is_array() ? doc.value().size() : 0));
  for (const PlaceHit& h : hits) check_hit(h);
  return 0;
}
