// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include "realmap/real_map.h"
#include "realmap/real_controls.h"
#include "kit/fit.h"
#include "common/utf8.h"
#include "services/http.h"
#include "services/http_errors.h"
#include "services/jobs.h"
#include "services/pacing.h"
#include "services/place_search.h"
#include "services/route_geometry.h"
#include "services/route_service.h"
#include "services/service_pause.h"

// The requests of the real map: each takes a number, runs on its own thread and answers through the channel.
// A request that can no longer apply is cancelled at once (abandon_stale_requests); a question asked already
// in the run is answered from memory, and a paused service is not asked at all: the answer says when it may
// be, and the user asks again then.

namespace {

// A request to the geocoder or the router: compressed answers, and the request's own stop flag.
HttpOptions json_request(const RequestCancel& cancel) {
  HttpOptions options;
  options.cancel = cancel.flag();
  options.accept_compressed = true;
  return options;
}

// For a request waiting for its turn: whether it can still apply.
std::function<bool()> still_wanted(RequestCancel cancel) {
  return [cancel] { return !cancel.cancelled(); };
}

// The failure of a request its service's pause kept from being sent, or that the service refused.
Failure saturated(PausedService service, double seconds) {
  return Failure{saturated_line(service, seconds), FailureKind::Saturated};
}

}  // namespace

void RealMap::abandon_stale_requests() {
  if (!searching) search_request.cancel();
  if (!naming) reverse_request.cancel();
  if (!routing) route_request.cancel();
}

void RealMap::do_search() {
  const std::string trimmed(trim(query));
  if (trimmed.empty()) return;
  const uint64_t number = begin_request();
  searching = true;
  status.reset();
  if (std::optional<std::vector<PlaceHit>> known = search_memory->find(trimmed)) {
    tx.send(SearchResp{std::move(*known), number});
    return;
  }
  if (std::optional<double> left = pause_left(services.geocoder)) {
    tx.send(SearchResp{saturated(PausedService::Search, *left), number});
    return;
  }
  search_request = RequestCancel{};
  const std::string url = search_url(services.geocoder, trimmed, view_center);
  spawn_job(tx, repaint,
            [url, number, service = services.geocoder, cancel = search_request, memory = search_memory,
             text = trimmed]() -> Resp {
              if (!wait_turn(service, still_wanted(cancel))) return SearchResp{Failure{cancelled_phrase}, number};
              Result<std::vector<PlaceHit>> found = places_from_answer(http_get(url, json_request(cancel)));
              if (found)
                memory->remember(text, found.value());
              else if (std::optional<double> left = pause_left(url))
                return SearchResp{saturated(PausedService::Search, *left), number};
              return SearchResp{std::move(found), number};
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
  // A point named already, or a paused geocoder: the answer at once, and no request. A failed lookup
  // is silent.
  if (std::optional<std::string> known = reverse_memory->find(url)) {
    tx.send(ReverseResp{std::move(known), number});
    return;
  }
  if (pause_left(url)) {
    tx.send(ReverseResp{std::nullopt, number});
    return;
  }
  reverse_request = RequestCancel{};
  spawn_job(tx, repaint,
            [url, number, service = services.geocoder, cancel = reverse_request, memory = reverse_memory]() -> Resp {
              if (!wait_turn(service, still_wanted(cancel))) return ReverseResp{std::nullopt, number};
              std::optional<std::string> label = label_from_answer(http_get(url, json_request(cancel)));
              if (label) memory->remember(url, *label);
              return ReverseResp{std::move(label), number};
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

namespace {
// How far a fitted view keeps the destination from the map's controls: its pin stands 33 points tall.
constexpr double destination_pin_clearance = 36;
}  // namespace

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
  // Itineraries in view keep their destination's pin clear of the map's own controls.
  if (dest && !routes_.empty()) {
    const std::array<ScreenRect, 3> controls = real_map_controls(map_rect, compass_shown);
    const double s = clear_scale(map_rect, dest->pos.x - view_center.x, dest->pos.y - view_center.y, std::exp2(zoom),
                                 std::span<const ScreenRect>(controls), destination_pin_clearance);
    zoom = std::max(std::log2(s), min_zoom_level);
  }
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
  if (std::optional<double> left = pause_left(url)) {
    tx.send(RoutesResp{saturated(PausedService::Routes, *left), number});
    return;
  }
  route_request = RequestCancel{};
  Sender<Resp> sender = tx;
  // The answer wakes the loop, should it be waiting.
  start_background([url, number, sender, service = services.router, cancel = route_request, wake = repaint] {
    const auto answer = [&](RoutesResp r) {
      sender.send(std::move(r));
      if (wake) wake();
    };
    if (!wait_turn(service, still_wanted(cancel))) {
      answer(RoutesResp{Failure{cancelled_phrase}, number});
      return;
    }
    Result<std::vector<RouteInfo>> found = routes_from_answer(http_get_with_status(url, json_request(cancel)));
    if (!found)
      if (std::optional<double> left = pause_left(url)) found = saturated(PausedService::Routes, *left);
    answer(RoutesResp{std::move(found), number});
  });
}
