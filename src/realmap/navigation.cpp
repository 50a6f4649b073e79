// SPDX-License-Identifier: GPL-3.0-or-later
// The real map's simulated drive on a real itinerary, and its reports.
//
// [SECTION] Index
// [SECTION] What is left, and the arrival time
// [SECTION] Starting and stopping
// [SECTION] The drive: speed, arrival, the drive's reports, the reroute request
// [SECTION] Itinerary reports and the reroute's answer
// [SECTION] Demonstration
// [SECTION] Closed roads
// [SECTION] Reports: the alert, the draws, the user's answers
#include <algorithm>

#include "community/clock.h"
#include "community/format.h"
#include "realmap/real_map.h"
#include "services/route_geometry.h"

namespace {

constexpr Rgba green = colors::success_green;
constexpr Rgba orange = colors::report_orange;
constexpr double toast_seconds = 5.0;
constexpr float creep_kmh = 6.0f;  // the last metres to a closed road's stop line

float speed_factor(ReportKind k) {
  switch (k) {
    case ReportKind::Jam: return 0.25f;
    case ReportKind::Accident: return 0.4f;
    case ReportKind::Danger: return 0.7f;
    default: return 1.0f;
  }
}

double delay_of(ReportKind k) {
  switch (k) {
    case ReportKind::Jam: return 240.0;
    case ReportKind::Accident: return 150.0;
    case ReportKind::Danger: return 20.0;
    default: return 0.0;
  }
}

bool blocks(ReportKind k) { return k == ReportKind::Jam || k == ReportKind::Accident || k == ReportKind::Closed; }

// Where a point lies along the driven itinerary, remembered for the drive.
std::optional<double> along_driven(const Nav& n, WorldPoint p) {
  for (const auto& [point, d] : n.along_cache)
    if (point == p) return d;
  const std::optional<double> d = along(n.route, p);
  if (n.along_cache.size() >= 4096) n.along_cache.clear();
  n.along_cache.emplace_back(p, d);
  return d;
}

}  // namespace

// [SECTION] What is left, and the arrival time

WorldPoint RealMap::car_position() const { return nav ? point_at(nav->route, nav->progress).pos : me; }

Remaining<double> RealMap::nav_remaining() const {
  Remaining<double> r;
  if (!nav) return r;
  const RouteInfo& route = nav->route;
  const double pace = route.duration / std::max(route.length, 1.0);  // seconds a metre
  r.distance = std::max(route.length - nav->progress, 0.0);
  r.time = r.distance * pace;
  for (const GeoReport& rep : reports)
    if (std::optional<double> d = along_driven(*nav, rep.pos); d && *d > nav->progress) r.time += delay_of(rep.kind);
  // A closed road ahead: the wait at its stop line, for as long as it stays closed once the car is there.
  double waited = 0;
  for (const ClosureAhead& c : closures_ahead()) {
    const double there = clock + (c.stop_at - nav->progress) * pace + waited;
    const double wait = std::max(c.reopens_at - there, 0.0);
    waited += wait;
  }
  r.time += waited;
  return r;
}

std::string RealMap::nav_arrival_time() const {
  if (arrival_from == ArrivalFrom::SimulatedDay) return clock_time(clock, nav_remaining().time);
  const std::optional<int32_t> minute = steady_arrival.shown();
  return fmt_clock_hhmm(60.0 * (minute ? *minute : minute_of_day(time_of_day() + nav_remaining().time)));
}

// [SECTION] Starting and stopping

void RealMap::start_nav() {
  if (selected >= routes_.size()) return;
  place_back.reset();
  nav = Nav{routes_[selected], dest ? dest->name : std::string(), 0.0, clock, 0.0f, {}, itinerary_key(selected), {}};
  follow = true;
  zoom = 16.5;
  arrival.reset();
  steady_arrival.reset();
  next_report = clock + 40;
  session.toast("C'est parti ! Arrivée prévue à " + nav_arrival_time(), green, toast_seconds);
}

void RealMap::stop_nav() {
  move_position(car_position());
  nav.reset();
  if (reroute_pending) routing = reroute_pending = false;  // its answer is for a drive that is over
  clear_routes();
  follow = false;
}

std::vector<std::pair<Step, double>> RealMap::steps_ahead(size_t max) const {
  std::vector<std::pair<Step, double>> out;
  if (!nav) return out;
  for (const Step& s : nav->route.steps) {
    if (out.size() >= max) break;
    if (s.at > nav->progress) out.emplace_back(s, s.at - nav->progress);
  }
  return out;
}

// [SECTION] The drive: speed, arrival, the drive's reports, the reroute request

void RealMap::nav_step(float sim_dt) {
  if (!nav) return;
  Nav& n = *nav;
  // Slower near reports: from 40 m before one until 150 m past it.
  float f = 1.0f;
  for (const GeoReport& r : reports) {
    std::optional<double> d = along_driven(n, r.pos);
    if (d && n.progress - *d >= -40.0 && n.progress - *d < 150.0) f = std::min(f, speed_factor(r.kind));
  }
  // The speed of the step the car is on.
  float target = 32.4f;
  if (!n.route.steps.empty()) {
    const Step* current = &n.route.steps.front();
    for (const Step& s : n.route.steps)
      if (s.at <= n.progress) current = &s;
    target = static_cast<float>(current->speed * 3.6);
  }
  target *= f;
  // A closed road ahead: the car slows over its last 60 m and stops 30 m before it.
  std::optional<double> stop;
  if (const std::vector<ClosureAhead> closed = closures_ahead(); !closed.empty()) stop = closed.front().stop_at;
  if (stop) {
    const float slowed = static_cast<float>(std::max(*stop - n.progress, 0.0) / 60.0) * target;
    target = std::min(target, std::max(slowed, creep_kmh));
  }
  n.speed += std::min(sim_dt * 0.7f, 1.0f) * (target - n.speed);
  n.progress += static_cast<double>(n.speed) / 3.6 * static_cast<double>(sim_dt);  // distances are 64-bit
  if (stop && n.progress >= *stop) {
    n.progress = std::max(*stop, n.progress - static_cast<double>(n.speed) / 3.6 * static_cast<double>(sim_dt));
    n.speed = 0;
  }

  if (n.progress >= n.route.length) {
    arrival = "Vous êtes arrivé : " + n.dest_name + " · " + fmt_dist(static_cast<float>(n.driven_before + n.route.length)) + " en " +
              fmt_dur(static_cast<float>(clock - n.started)) + " · +5 points";
    move_position(point_at(n.route, n.route.length).pos);
    nav.reset();
    clear_routes();
    session.arrived();
    session.toast("Vous êtes arrivé à destination", green, toast_seconds);
    announcer.arrived();
    return;
  }

  if (clock < next_report) return;
  next_report = clock + 35.0 + 35.0 * static_cast<double>(rng.uniform());
  const double d = n.progress + 400.0 + 1200.0 * static_cast<double>(rng.uniform());
  if (d >= n.route.length - 100.0) return;
  const WorldPoint pos = point_at(n.route, d).pos;
  const uint64_t r = rng.next() % 10;
  const ReportKind kind = r <= 2 ? ReportKind::Police
                          : r <= 5 ? ReportKind::Jam
                          : r <= 7 ? ReportKind::Danger
                          : r == 8 ? ReportKind::Accident
                                   : ReportKind::Closed;
  const std::string_view author = driver_names[rng.next() % driver_names.size()];
  push_report(kind, pos, author, 0);
  session.toast(std::string(author) + " signale : " + std::string(label(kind)) + " à " +
                 fmt_dist(static_cast<float>(d - n.progress)),
             kind_color(kind), toast_seconds);
  reroute_if_blocked();
}

// Asks the router for a way round only for a blocking report well ahead that it was not yet asked about:
// the same question to a shared router gets the same answer.
void RealMap::reroute_if_blocked() {
  if (!nav || reroute_pending || !dest) return;
  Nav& n = *nav;
  bool fresh = false;
  for (const GeoReport& rep : reports) {
    if (!blocks(rep.kind)) continue;
    std::optional<double> at = along_driven(n, rep.pos);
    if (!at || *at <= n.progress + 150.0) continue;
    if (std::find(n.reroute_asked.begin(), n.reroute_asked.end(), rep.id) != n.reroute_asked.end()) continue;
    n.reroute_asked.push_back(rep.id);
    fresh = true;
  }
  if (!fresh) return;
  request_route(PlaceHit(*dest));
  reroute_pending = true;
}

// [SECTION] Itinerary reports and the reroute's answer

void RealMap::itinerary_reports(const std::vector<RouteInfo>& list) {
  for (size_t k = 0; k < list.size(); ++k) {
    const int c = k == 0 ? 3 : 2;
    for (int j = 0; j < c; ++j) {
      const double d = ((static_cast<double>(rng.uniform()) * 0.8 + j) * 0.6 / c + 0.2) * list[k].length;
      static constexpr ReportKind kinds[] = {ReportKind::Police, ReportKind::Danger, ReportKind::Jam,
                                             ReportKind::Accident};
      const ReportKind kind = kinds[rng.next() % 4];
      const std::string_view author = driver_names[rng.next() % driver_names.size()];
      const float age = rng.uniform();  // of ten minutes
      const WorldPoint pos = point_at(list[k], d).pos;
      const uint32_t id = next_report_id++;
      const uint64_t s5 = rng.next();
      reports.push_back(GeoReport{std::string(author), pos, clock - 600.0 * static_cast<double>(age), id,
                                  static_cast<uint32_t>(s5 % 6), kind});
    }
  }
}

void RealMap::apply_reroute(const std::vector<RouteInfo>& list) {
  if (!nav) return;
  std::vector<const GeoReport*> hazards;
  for (const GeoReport& r : reports)
    if (blocks(r.kind)) hazards.push_back(&r);
  for (size_t i = 0; i < list.size(); ++i) {
    const RouteInfo& route = list[i];
    bool clear = std::all_of(hazards.begin(), hazards.end(), [&](const GeoReport* h) {
      std::optional<double> d = along(route, h->pos);
      return !d || *d < 30.0;
    });
    if (!clear) continue;
    announcer.new_itinerary();
    nav->route = route;
    nav->key = ItineraryKey{++routes_version_, i};
    nav->along_cache.clear();
    nav->driven_before += nav->progress;
    nav->progress = 0;
    session.toast("Itinéraire recalculé pour éviter un signalement", green, toast_seconds);
    return;
  }
  // No way round: the reports stay alerted, and a closed road ahead is said as such.
  if (!closures_ahead().empty()) {
    session.toast("Pas d'autre itinéraire : route fermée devant vous, la voiture s'arrêtera avant", orange,
                  toast_seconds);
    announcer.no_way_round();
  } else
    session.toast("Pas d'autre itinéraire : ralentissement à prévoir", orange, toast_seconds);
}

// [SECTION] Closed roads

std::vector<ClosureAhead> RealMap::closures_ahead() const {
  std::vector<ClosureAhead> out;
  if (!nav) return out;
  for (const GeoReport& rep : reports) {
    if (rep.kind != ReportKind::Closed) continue;
    const std::optional<double> at = along_driven(*nav, rep.pos);
    if (!at || *at <= nav->progress) continue;
    out.push_back(ClosureAhead{rep.id, std::max(*at - closure_stop_margin, 0.0), rep.created + closure_lasts});
  }
  std::sort(out.begin(), out.end(), [](const ClosureAhead& a, const ClosureAhead& b) { return a.stop_at < b.stop_at; });
  return out;
}

void RealMap::reopen_closures() {
  const auto reopened = [this](const GeoReport& r) {
    return r.kind == ReportKind::Closed && clock - r.created >= closure_lasts;
  };
  if (std::none_of(reports.begin(), reports.end(), reopened)) return;  // the frame's usual case
  const std::vector<ClosureAhead> ahead = closures_ahead();
  for (const GeoReport& r : reports)
    if (reopened(r) && std::any_of(ahead.begin(), ahead.end(), [&](const ClosureAhead& c) { return c.id == r.id; }))
      session.toast("Route rouverte", green, toast_seconds);
  std::erase_if(reports, reopened);
}

// [SECTION] Demonstration

void RealMap::start_demo() {
  demo_pending = true;
  set_place(PlaceHit{"Tour Eiffel", "Champ de Mars, 5 Avenue Anatole France, Paris", "Monument",
                     world_from_lon_lat(2.2945, 48.8584)});
  request_route(PlaceHit(*place));
}

void RealMap::continue_demo() {
  demo_pending = false;
  start_nav();
  if (nav) {
    nav->progress = 0.3 * nav->route.length;
    nav->speed = 32.0f;
    reports.push_back(GeoReport{"Karim", point_at(nav->route, std::min(nav->progress + 260.0, nav->route.length)).pos,
                                clock - 240.0, 999, 4, ReportKind::Police});
  }
  zoom = 16;
  view_center = car_position();
  session.toast("Itinéraire recalculé — 3 min gagnées grâce aux signalements", green, 60.0);
}

// [SECTION] Reports: the alert, the draws, the user's answers

std::optional<AlertTarget> RealMap::alert_target() const {
  if (!nav) return std::nullopt;
  std::optional<AlertTarget> best;
  for (size_t i = 0; i < reports.size(); ++i) {
    if (session.handled(Board::RealMap, reports[i].id)) continue;
    std::optional<double> d = along_driven(*nav, reports[i].pos);
    if (!d) continue;
    const double ahead = *d - nav->progress;
    if (ahead > 0 && ahead < 700 && (!best || ahead < best->distance)) best = AlertTarget{i, ahead};
  }
  return best;
}

// The user's answers and own reports go through the session, as in the simulated city.

GeoReport& RealMap::push_report(ReportKind kind, WorldPoint pos, std::string_view author, double offset) {
  const uint32_t id = next_report_id++;
  const uint64_t s = rng.next();
  reports.push_back(GeoReport{std::string(author), pos, clock + offset, id, static_cast<uint32_t>(s % 6), kind});
  return reports.back();
}

void RealMap::add_my_report(ReportKind kind, WorldPoint pos) {
  // A closed road of one's own still gets its alert: its "Plus là" is how the car goes on.
  const Alerted alerted = kind == ReportKind::Closed ? Alerted::Yes : Alerted::No;
  session.post_mine(
      Board::RealMap, kind, [&](std::string_view author) -> GeoReport& { return push_report(kind, pos, author, 0); },
      alerted);
  reroute_if_blocked();
}

void RealMap::thank_report(uint32_t id) { session.thank(Board::RealMap, reports, id); }

void RealMap::confirm_report(uint32_t id) { session.confirm(Board::RealMap, reports, id); }

void RealMap::remove_report(uint32_t id) { session.remove(reports, id); }

void RealMap::remove_my_report(uint32_t id) { session.remove_mine(Board::RealMap, reports, id); }
