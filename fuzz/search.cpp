// The geocoder's search answer as the job and the frame loop take it: body, document, places; then the
// result rows and the place card show their texts and the view fits the places.
#include <algorithm>
#include <cmath>

#include "fuzz_support.h"
#include "app/kit/format.h"
#include "common/utf8.h"
#include "realmap/real_map.h"
#include "realmap/services/http.h"
#include "realmap/services/place_search.h"
#include "realmap/services/route_geometry.h"
#include "support/null_host.h"
#include "support/offline_services.h"

namespace {

void check_hit(const PlaceHit& h) {
  FUZZ_CHECK(std::isfinite(h.pos.x) && std::isfinite(h.pos.y));
  FUZZ_CHECK(h.pos.y > 0 && h.pos.y < 256);  // latitude held within ±85°
  FUZZ_CHECK(is_valid_utf8(h.name) && is_valid_utf8(h.detail) && is_valid_utf8(h.category));
  FUZZ_CHECK(h.category.find('_') == std::string::npos);
  FUZZ_CHECK(std::count(h.detail.begin(), h.detail.end(), ',') <= 3);  // pieces two to five at most
  check_first_characters(h.detail, 48);  // the result row's address line
  fmt_dist(static_cast<float>(ground_distance(world_from_lon_lat(2.3692, 48.8532), h.pos)));  // the place card
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Result<nlohmann::json> doc = parse_json(std::string(reinterpret_cast<const char*>(data), size));
  Result<std::vector<PlaceHit>> result =
      doc ? Result<std::vector<PlaceHit>>(places_from_answer(doc.value())) : Result<std::vector<PlaceHit>>(Failure{doc.error()});
  if (result) {
    FUZZ_CHECK(result.value().size() <= (doc.value().is_array() ? doc.value().size() : 0));
    for (const PlaceHit& h : result.value()) check_hit(h);
  }

  NullHost host;
  RealMap map{offline_services()};
  map.seq = 1;
  map.searching = true;
  map.tx.send(SearchResp{result, 1});
  map.handle_responses(host);
  FUZZ_CHECK(!map.searching);
  if (!result) {
    FUZZ_CHECK(map.status && map.status->find(result.error()) != std::string::npos);
  } else if (result.value().empty()) {
    FUZZ_CHECK(map.status && map.hits.empty());
  } else {
    FUZZ_CHECK(map.hits.size() == result.value().size());
    FUZZ_CHECK(!std::isnan(map.zoom) && map.zoom >= 3 && map.zoom <= 17);
    map.select_place(map.hits.front());
    FUZZ_CHECK(map.place && map.place->name == result.value().front().name);
  }
  return 0;
}
