#include <algorithm>
#include <cmath>

#include "app/kit/format.h"
#include "common/xorshift.h"
#include "realmap/real_map.h"
#include "realmap/services/route_geometry.h"

namespace {

constexpr Rgba green = rgb(20, 160, 100);
constexpr Rgba orange = rgb(245, 140, 20);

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

uint64_t step(uint64_t& state) {
  Xorshift64 g{state};
  uint64_t s = g.next();
  state = g.state;
  return s;
}

float u_of(uint64_t s) { return static_cast<float>(s >> 40) * (1.0f / 16777216.0f); }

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

WorldPoint RealMap::car_position() const { return nav ? point_at(nav->route, nav->progress).pos : me; }

RealMap::Remaining RealMap::nav_remaining() const {
  Remaining r;
  if (!nav) return r;
  const RouteInfo& route = nav->route;
  r.distance = std::max(route.length - nav->progress, 0.0);
  r.time = r.distance * route.duration / std::max(route.length, 1.0);
  for (const GeoReport& rep : reports)
    if (std::optional<double> d = along_driven(*nav, rep.pos); d && *d > nav->progress) r.time += delay_of(rep.kind);
  return r;
}

std::string RealMap::nav_arrival_time() const {
  double t = std::max(clock + nav_remaining().time + 29520.0, 0.0);
  return fmt_clock_hhmm(std::trunc(t));
}

void RealMap::start_nav() {
  if (selected >= routes.size()) return;
  nav = Nav{routes[selected], dest ? dest->name : std::string(), 0.0, clock, 0.0f, {}};
  follow = true;
  zoom = 16.5;
  arrival.reset();
  next_report = clock + 40;
  toast("C'est parti ! Arrivée prévue à " + nav_arrival_time(), green);
}

void RealMap::stop_nav() {
  me = car_position();
  nav.reset();
  if (reroute_pending) routing = reroute_pending = false;  // its answer is for a drive that is over
  routes.clear();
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

void RealMap::nav_step(float sim_dt) {
  if (!nav) return;
  Nav& n = *nav;
  // 1. Slower near reports: from 40 m before one until 150 m past it.
  float f = 1.0f;
  for (const GeoReport& r : reports) {
    std::optional<double> d = along_driven(n, r.pos);
    if (d && n.progress - *d >= -40.0 && n.progress - *d < 150.0) f = std::min(f, speed_factor(r.kind));
  }
  // 2. The speed of the step the car is on.
  float target = 32.4f;
  if (!n.route.steps.empty()) {
    const Step* current = &n.route.steps.front();
    for (const Step& s : n.route.steps)
      if (s.at <= n.progress) current = &s;
    target = static_cast<float>(current->speed * 3.6);
  }
  target *= f;
  n.speed += std::min(sim_dt * 0.7f, 1.0f) * (target - n.speed);
  n.progress += static_cast<double>(n.speed) / 3.6 * static_cast<double>(sim_dt);  // distances are 64-bit

  if (n.progress >= n.route.length) {
    arrival = "Vous êtes arrivé : " + n.dest_name + " · " + fmt_dist(static_cast<float>(n.route.length)) + " en " +
              fmt_dur(static_cast<float>(clock - n.started)) + " · +5 points";
    me = point_at(n.route, n.route.length).pos;
    nav.reset();
    routes.clear();
    points += 5;
    toast("Vous êtes arrivé à destination", green);
    return;
  }

  if (clock < next_report) return;
  const uint64_t s1 = step(rng);
  next_report = clock + 35.0 + 35.0 * static_cast<double>(u_of(s1));
  const uint64_t s2 = step(rng);
  const double d = n.progress + 400.0 + 1200.0 * static_cast<double>(u_of(s2));
  if (d >= n.route.length - 100.0) return;
  const WorldPoint pos = point_at(n.route, d).pos;
  const uint64_t r = step(rng) % 10;
  const ReportKind kind = r <= 2 ? ReportKind::Police
                          : r <= 5 ? ReportKind::Jam
                          : r <= 7 ? ReportKind::Danger
                          : r == 8 ? ReportKind::Accident
                                   : ReportKind::Closed;
  const std::string_view author = driver_names[step(rng) % 10];
  push_report(kind, pos, author, 0);
  toast(std::string(author) + " signale : " + std::string(label(kind)) + " à " +
            fmt_dist(static_cast<float>(d - n.progress)),
        kind_color(kind));

  // Reroute when something blocks the way well ahead.
  if (reroute_pending) return;
  for (const GeoReport& rep : reports) {
    if (!blocks(rep.kind)) continue;
    std::optional<double> at = along_driven(n, rep.pos);
    if (!at || *at <= n.progress + 150.0) continue;
    if (dest) {
      request_route(PlaceHit(*dest));
      reroute_pending = true;
    }
    break;
  }
}

void RealMap::itinerary_reports(const std::vector<RouteInfo>& list) {
  for (size_t k = 0; k < list.size(); ++k) {
    const int c = k == 0 ? 3 : 2;
    for (int j = 0; j < c; ++j) {
      const uint64_t s1 = step(rng);
      const double d = ((static_cast<double>(u_of(s1)) * 0.8 + j) * 0.6 / c + 0.2) * list[k].length;
      static constexpr ReportKind kinds[] = {ReportKind::Police, ReportKind::Danger, ReportKind::Jam,
                                             ReportKind::Accident};
      const ReportKind kind = kinds[step(rng) % 4];
      const std::string_view author = driver_names[step(rng) % 10];
      const uint64_t s4 = step(rng);
      const WorldPoint pos = point_at(list[k], d).pos;
      const uint32_t id = next_report_id++;
      const uint64_t s5 = step(rng);
      reports.push_back(GeoReport{std::string(author), pos, clock - 600.0 * static_cast<double>(u_of(s4)), id,
                                  static_cast<uint32_t>(s5 % 6), kind});
    }
  }
}

void RealMap::apply_reroute(const std::vector<RouteInfo>& list) {
  if (!nav) return;
  std::vector<const GeoReport*> hazards;
  for (const GeoReport& r : reports)
    if (blocks(r.kind)) hazards.push_back(&r);
  for (const RouteInfo& route : list) {
    bool clear = std::all_of(hazards.begin(), hazards.end(), [&](const GeoReport* h) {
      std::optional<double> d = along(route, h->pos);
      return !d || *d < 30.0;
    });
    if (!clear) continue;
    nav->route = route;
    nav->along_cache.clear();
    nav->progress = 0;
    toast("Itinéraire recalculé pour éviter un signalement", green);
    return;
  }
  toast("Pas d'autre itinéraire : ralentissement à prévoir", orange);
  for (const GeoReport* h : hazards) handled.insert(h->id);
}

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
  toast("Itinéraire recalculé — 3 min gagnées grâce aux signalements", green);
  toasts.back().until = -60.0;
}

std::optional<RealMap::AlertTarget> RealMap::alert_target() const {
  if (!nav) return std::nullopt;
  std::optional<AlertTarget> best;
  for (size_t i = 0; i < reports.size(); ++i) {
    if (handled.count(reports[i].id)) continue;
    std::optional<double> d = along_driven(*nav, reports[i].pos);
    if (!d) continue;
    const double ahead = *d - nav->progress;
    if (ahead > 0 && ahead < 700 && (!best || ahead < best->distance)) best = AlertTarget{i, ahead};
  }
  return best;
}

void RealMap::thank_report(uint32_t id) {
  for (GeoReport& r : reports)
    if (r.id == id) {
      r.thanks += 1;
      handled.insert(id);
      toast("Vous avez remercié " + r.author, green);
      return;
    }
}

void RealMap::confirm_report(uint32_t id) {
  for (GeoReport& r : reports)
    if (r.id == id) {
      handled.insert(id);
      points += 2;
      toast("Merci pour la confirmation · +2 points", green);
      return;
    }
}

void RealMap::remove_report(uint32_t id) {
  auto it = std::find_if(reports.begin(), reports.end(), [id](const GeoReport& r) { return r.id == id; });
  if (it == reports.end()) return;
  reports.erase(it);
  points += 2;
  toast("Signalement retiré · +2 points", green);
}
