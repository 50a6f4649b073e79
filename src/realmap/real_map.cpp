// SPDX-License-Identifier: GPL-3.0-or-later
#include "realmap/real_map.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "kit/cards.h"
#include "kit/map_input.h"
#include "kit/widgets.h"
#include "services/place_search.h"
#include "services/route_geometry.h"

namespace {
constexpr float side_width = 360.0f;
constexpr float side_margin = 16.0f;
constexpr Rgba map_fill = rgb(230, 228, 222);
constexpr double report_max_age = 1800.0;  // simulated seconds, whatever the kind
}  // namespace

RealMap::RealMap(ServiceUrls urls, Session& user) : session(user), services(std::move(urls)) {
  auto [sender, receiver] = make_channel<Resp>();
  tx = std::move(sender);
  rx = std::move(receiver);
}

size_t fastest_itinerary(const std::vector<RouteInfo>& routes) {
  size_t best = 0;
  for (size_t i = 1; i < routes.size(); ++i)
    if (routes[i].duration < routes[best].duration) best = i;
  return best;
}

uint64_t RealMap::begin_request() {
  searching = routing = naming = reroute_pending = false;
  abandon_stale_requests();
  return ++seq;
}

void RealMap::drop_requests() {
  // Must come first: begin_request clears `routing`, and drop_route would then leave `dest` set.
  drop_route();
  begin_request();
}

void RealMap::drop_route() {
  // A reroute belongs to the drive, not to the place on the card or the position it left from.
  if (routing && !reroute_pending) {
    routing = false;
    dest.reset();
  }
}

void RealMap::set_place(std::optional<PlaceHit> next) {
  naming = false;
  drop_route();
  // An error line belongs to what it was asked about: another place, another line.
  route_error.reset();
  status.reset();
  place = std::move(next);
}

void RealMap::close_place() {
  set_place(std::nullopt);
  clear_routes();
}

void RealMap::set_routes(std::vector<RouteInfo> list) {
  routes_ = std::move(list);
  ++routes_version_;
}

void RealMap::clear_routes() {
  if (routes_.empty()) return;
  routes_.clear();
  ++routes_version_;
}

void RealMap::handle_responses(Host& host) {
  rx.drain(inbox);
  for (Resp& resp : inbox) {
    std::visit(
        [this, &host](auto& r) {
          using T = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<T, TileResp>)
            tiles.handle(std::move(r), host);
          else
            apply(r);
        },
        resp);
  }
  inbox.clear();  // the answers handled; the room stays
}

void RealMap::settle_tiles(Host& host, std::chrono::milliseconds longest, bool with_itinerary) {
  const auto until = std::chrono::steady_clock::now() + longest;
  // The demonstration's itinerary too: the drive then starts on the same frame however fast the router was.
  const auto loading = [this, with_itinerary] {
    return (with_itinerary && demo_pending && routing) ||
           std::any_of(tiles.tiles.begin(), tiles.tiles.end(),
                       [](const auto& entry) { return entry.second.state == TileState::Loading; });
  };
  while (loading() && rx.wait_until(until)) handle_responses(host);
}

void RealMap::apply(SearchResp& r) {
  if (r.seq != seq || !searching) return;
  searching = false;
  if (!r.result) {
    hits.clear();  // the older results do not answer the new text
    status = search_failure_line(r.result.failure());
  } else if (!r.result.value().empty()) {
    std::vector<WorldPoint> pts;
    for (const PlaceHit& h : r.result.value()) pts.push_back(h.pos);
    fit_view(pts);
    hits = std::move(r.result.value());
    hits_answer = r.seq;
    status.reset();
  } else {
    status = "Aucun résultat. Essayez une autre adresse.";
    hits.clear();
  }
}

void RealMap::apply(ReverseResp& r) {
  if (r.seq != seq || !naming) return;
  naming = false;
  if (place && r.label) rename_from_label(*place, *r.label);
}

void RealMap::apply(RoutesResp& r) {
  if (r.seq != seq || !routing) return;
  routing = false;
  if (!r.result) {
    if (reroute_pending) {
      reroute_pending = false;
      return;
    }
    if (demo_pending) demo_failed = true;  // still pending: a later itinerary starts it
    route_error = r.result.kind() == FailureKind::Saturated ? r.result.error()
                                                            : "Itinéraire impossible : " + r.result.error();
    return;
  }
  if (reroute_pending) {
    reroute_pending = false;
    if (nav) apply_reroute(r.result.value());
    return;
  }
  set_routes(std::move(r.result.value()));
  route_error.reset();
  place_back.reset();  // the itineraries a click dropped are asked again, not restored
  itinerary_reports(routes_);
  std::vector<WorldPoint> pts;
  for (const RouteInfo& route : routes_) pts.insert(pts.end(), route.points.begin(), route.points.end());
  fit_view(pts);
  if (demo_pending) continue_demo();
}

void RealMap::map_keys() {
  if (!zoom_keys(*this)) return;  // typing in the search field zooms nothing
  // Escape: the context menu, then the report menu, then a report pin's card, then the place's card (as its
  // "Fermer").
  if (escape_press(report_menu_open, pin_card.is_open() || (place.has_value() && !nav)) != EscapeCloses::Card) return;
  if (pin_card.is_open())
    pin_card.close();
  else
    close_place();
}

void RealMap::advance(float dt) {
  const float sim_dt = dt * sim_speed;
  clock += static_cast<double>(sim_dt);
  std::erase_if(reports, [this](const GeoReport& r) { return clock - r.created > report_max_age; });
  reopen_closures();
  if (nav) nav_step(sim_dt);
  guide();
  if (nav && arrival_from == ArrivalFrom::LocalTime) steady_arrival.update(time_of_day(), nav_remaining().time, dt);

  const std::optional<RoutePoint> car = nav ? std::optional(point_at(nav->route, nav->progress)) : std::nullopt;
  if (follow) {
    WorldPoint target = car ? car->pos : me;
    const double k = std::min(4.0 * dt, 1.0);
    view_center = WorldPoint{view_center.x + (target.x - view_center.x) * k, view_center.y + (target.y - view_center.y) * k};
  }
  const std::optional<double> heading = car ? heading_of(car->heading_x, car->heading_y) : std::nullopt;
  ease_turn(turning, turn_target(orientation, nav.has_value(), follow, heading, turning), dt);
}

bool RealMap::ui(const FrameContext& frame, const Palette& palette, float dt) {
  // The tile workers, once, and the answers waiting in the channel.
  if (!repaint) repaint = frame.host.repaint_handle();
  if (!tiles.workers_started) tiles.start_workers(tx, frame.host.repaint_handle(), tile_config(services));
  tiles.set_window_shown(frame.shown);  // nothing is fetched for a window nobody sees
  handle_responses(frame.host);

  // The simulated time.
  advance(dt);

  // Layout: the side panel, the map, the cards over it.
  begin_side_panel("real-side", side_width, side_margin, palette.panel_fill);
  const bool back = side(palette);
  end_panel();

  begin_central_panel("real-central", side_width, map_fill);
  map(palette, frame.host);
  end_panel();

  overlays(palette);
  map_keys();
  abandon_stale_requests();  // what this frame dropped (another place, the drive stopped) stops now

  return back;
}
