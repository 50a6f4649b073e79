// The geocoder's reverse answer as the job and the frame loop take it: body, document, label; the label
// then renames the picked place.
#include <algorithm>

#include "fuzz_support.h"
#include "common/utf8.h"
#include "realmap/real_map.h"
#include "realmap/services/http.h"
#include "realmap/services/place_search.h"
#include "support/null_host.h"
#include "support/offline_services.h"

namespace {

bool spaced(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Result<nlohmann::json> doc = parse_json(std::string(reinterpret_cast<const char*>(data), size));
  const std::optional<std::string> label = doc ? reverse_label(doc.value()) : std::nullopt;
  if (label) {
    FUZZ_CHECK(std::count(label->begin(), label->end(), ',') <= 2);  // three pieces at most
    FUZZ_CHECK(is_valid_utf8(*label));
  }

  NullHost host;
  RealMap map{offline_services()};
  const WorldPoint picked = world_from_lon_lat(2.35, 48.85);
  map.place = PlaceHit{"Lieu sélectionné", coordinates_text(picked), "", picked};
  map.seq = 1;
  map.tx.send(ReverseResp{label, 1});
  map.handle_responses(host);
  FUZZ_CHECK(map.place.has_value());
  const PlaceHit& p = *map.place;
  FUZZ_CHECK(p.pos == picked && p.category.empty());
  if (!label) {
    FUZZ_CHECK(p.name == "Lieu sélectionné");
    return 0;
  }
  FUZZ_CHECK(p.name.find(',') == std::string::npos);
  FUZZ_CHECK(p.name.empty() || (!spaced(p.name.front()) && !spaced(p.name.back())));
  FUZZ_CHECK(std::count(p.detail.begin(), p.detail.end(), ',') <= 1);
  FUZZ_CHECK(is_valid_utf8(p.name) && is_valid_utf8(p.detail));
  check_first_characters(p.detail, 48);
  return 0;
}
