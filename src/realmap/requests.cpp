#include <algorithm>
#include <cmath>

#include "realmap/real_map.h"
#include "kit/fit.h"
#include "common/utf8.h"
#include "services/http.h"
#include "services/http_errors.h"
#include "services/jobs.h"
#include "services/pacing.h"
#include "services/place_search.h"
#include "services/route_geometry.h"
#include "services/route_service.h"

// The requests of the real map: each takes a number, runs on its own thread and answers through the channel.

void RealMap::do_search() {
  const std::string trimmed(trim(query));
  if (trimmed.empty()) return;
  const uint64_t number = begin_request();
  searching = true;
  status.reset();
  const std::string url = search_url(services.geocoder, trimmed, view_center);
  spawn_job(tx, repaint, [url, number, service = services.geocoder, wanted = still_newest(number)]() -> Resp {
    if (!wait_turn(service, wanted)) return SearchResp{Failure{cancelled_phrase}, number};
    return SearchResp{places_from_answer(http_get(url)), number};
  });
}

void RealMap::reverse(WorldPoint point) {
  const double lat = lat_of(point), lon = lon_of(point);
  // The place left with its itineraries stays one step back ("← Retour à …").
  if (place && !routes_.empty()) place_back = PlaceBack{*place, routes_, selected, dest};
  set_place(picked_point(point));
  clear_routes();
  const uint64_t number = begin_request();
  naming = true;
  const std::string url = reverse_url(services.geocoder, lat, lon);
  spawn_job(tx, repaint, [url, number, service = services.geocoder, wanted = still_newest(number)]() -> Resp {
    if (!wait_turn(service, wanted)) return ReverseResp{std::nullopt, number};
    return ReverseResp{label_from_answer(http_get(url)), number};
  });
}

void RealMap::select_place(const PlaceHit& hit) {
  view_center = hit.pos;
  zoom = std::max(zoom, 15.0);
  follow = false;
  set_place(hit);
  clear_routes();
  route_error.reset();
}

void RealMap::fit_view(const std::vector<WorldPoint>& pts) {
  if (pts.empty()) return;
  double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (WorldPoint p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  view_center = WorldPoint{(x0 + x1) / 2, (y0 + y1) / 2};
  // A world unit is 2^zoom points; a box without extent (one point) comes out at the clamp's 17.
  zoom = std::clamp(std::log2(fit_scale(map_rect, 160.0, 200.0, x1 - x0, y1 - y0, 1e-9)), min_zoom_level, max_fit_zoom_level);
  follow = false;
}

void RealMap::request_route(const PlaceHit& destination) {
  const uint64_t number = begin_request();
  routing = true;
  route_error.reset();
  clear_routes();
  selected = 0;
  const WorldPoint start = nav ? point_at(nav->route, nav->progress).pos : me;
  dest = destination;
  const std::string url = route_url(services.router, mode, start, destination.pos);
  Sender<Resp> sender = tx;
  // The side panel's spinner keeps frames coming while the request runs, so no repaint is asked for.
  start_background([url, number, sender, service = services.router, wanted = still_newest(number)] {
    if (!wait_turn(service, wanted))
      sender.send(RoutesResp{Failure{cancelled_phrase}, number});
    else
      sender.send(RoutesResp{routes_from_answer(http_get_with_status(url)), number});
  });
}
