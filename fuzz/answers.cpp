// SPDX-License-Identifier: GPL-3.0-or-later
// What the real map's frame loop makes of a hostile answer, once its reader has made what it can of the
// body: the first byte chooses the kind (modulo 4: route answer, search answer, reverse answer, tile
// bytes), the rest is the body. The readers' own promises are the other targets'; here the answer goes
// through handle_responses as a request thread would post it, with a host that draws nowhere.
#include <cmath>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "renamed_place.h"
#include "community/format.h"
#include "realmap/real_map.h"
#include "services/place_search.h"
#include "services/route_geometry.h"
#include "services/route_service.h"
#include "support/null_host.h"
#include "support/offline_services.h"

namespace {

enum class Kind { Routes, Search, Reverse, Tile };

bool zoom_fits(const RealMap& map) { return !std::isnan(map.zoom) && map.zoom >= 3 && map.zoom <= 17; }

// The itineraries are applied, the panel shows them, the car drives the first and a reroute weighs them
// against the reports.
void routes(const std::string& body) {
  Result<std::vector<RouteInfo>> result = routes_from_bytes(body);
  if (result)
    for (const RouteInfo& r : result.value()) {  // the route cards
      fmt_dur(static_cast<float>(r.duration));
      fmt_dist(static_cast<float>(r.length));
    }

  NullHost host;
  Session session;
  RealMap map{offline_services(), session};
  map.seq = 1;
  map.routing = true;
  map.tx.send(RoutesResp{result, 1});
  map.handle_responses(host);
  FUZZ_CHECK(!map.routing);
  if (!result) {
    FUZZ_CHECK(map.route_error == "Itinéraire impossible : " + result.error());
    return;
  }
  FUZZ_CHECK(map.routes().size() == result.value().size());
  FUZZ_CHECK(zoom_fits(map));

  // The drive, without a destination so that no reroute goes out, then a reroute answer.
  map.start_nav();
  FUZZ_CHECK(map.nav.has_value());
  for (int i = 0; i < 4 && map.nav; ++i) {
    map.clock += 45;
    map.nav_step(1.0f);
    map.nav_remaining();
    map.nav_arrival_time();
    map.alert_target();
    for (const auto& [step, distance] : map.steps_ahead(3)) fmt_dist(static_cast<float>(distance));
  }
  if (!map.nav) map.start_nav();
  map.routing = map.reroute_pending = true;  // as a reroute's request_route leaves them: in flight
  map.seq = 2;
  map.tx.send(RoutesResp{result, 2});
  map.handle_responses(host);
  FUZZ_CHECK(!map.reroute_pending);
}

// The places become the result rows and the view fits them; the first is selected for its card.
void search(const std::string& body) {
  Result<std::vector<PlaceHit>> result = places_from_bytes(body);
  if (result)
    for (const PlaceHit& h : result.value())  // the place card
      fmt_dist(static_cast<float>(ground_distance(world_from_lon_lat(2.3692, 48.8532), h.pos)));

  NullHost host;
  Session session;
  RealMap map{offline_services(), session};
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
    FUZZ_CHECK(zoom_fits(map));
    map.select_place(map.hits.front());
    FUZZ_CHECK(map.place && map.place->name == result.value().front().name);
  }
}

// The label renames the picked place while its lookup is in flight.
void reverse(const std::string& body) {
  const std::optional<std::string> label = label_from_bytes(body);

  NullHost host;
  Session session;
  RealMap map{offline_services(), session};
  const WorldPoint picked = world_from_lon_lat(2.35, 48.85);
  map.place = picked_point(picked);
  map.seq = 1;
  map.naming = true;  // as reverse leaves it: in flight
  map.tx.send(ReverseResp{label, 1});
  map.handle_responses(host);
  FUZZ_CHECK(!map.naming);
  FUZZ_CHECK(map.place.has_value());
  const PlaceHit& p = *map.place;
  FUZZ_CHECK(p.pos == picked && p.category.empty());
  if (!label) {
    FUZZ_CHECK(p.name == "Lieu sélectionné");
    return;
  }
  check_renamed(p, picked);
}

// The decoded picture becomes the tile's texture; bytes that do not decode, a failed tile.
void tile(const std::string& body) {
  std::optional<RgbaImage> image = decode_image(body);
  const bool decoded = image.has_value();
  const int width = decoded ? image->width : 0, height = decoded ? image->height : 0;

  NullHost host;
  Session session;
  RealMap map{offline_services(), session};
  const TileKey key{false, 13, 4150, 2818};
  map.tx.send(TileResp{key, std::move(image)});
  map.handle_responses(host);
  FUZZ_CHECK(map.tiles.tiles.at(key).state == (decoded ? TileState::Ready : TileState::Failed));
  FUZZ_CHECK(host.created == (decoded ? 1 : 0));
  if (decoded) FUZZ_CHECK(host.live.at(1).width == width && host.live.at(1).height == height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (static_cast<Kind>(data[0] % 4)) {
    case Kind::Routes: routes(body); break;
    case Kind::Search: search(body); break;
    case Kind::Reverse: reverse(body); break;
    case Kind::Tile: tile(body); break;
  }
  return 0;
}
