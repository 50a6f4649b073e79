// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include "community/format.h"
#include "sim/sim_city.h"

namespace {

ReportKind community_kind(uint64_t r) {
  if (r < 30) return ReportKind::Jam;
  if (r < 55) return ReportKind::Police;
  if (r < 75) return ReportKind::Danger;
  if (r < 90) return ReportKind::Accident;
  return ReportKind::Closed;
}

float path_time(const EdgeTimes& times, const std::vector<size_t>& edges) {
  float sum = 0;
  for (size_t e : edges) {
    std::optional<float> t = times(e);
    sum += t ? *t : std::numeric_limits<float>::infinity();
  }
  return sum;
}

}  // namespace

Vec2 SimCity::report_pos(const Report& report) const {
  const Edge& e = city.edges[report.edge];
  return report_point(city.nodes[e.a].pos, city.nodes[e.b].pos, report.t);
}

Report& SimCity::push_report(ReportKind kind, size_t edge, std::string_view author, float t,
                                       double offset) {
  uint32_t id = next_report_id++;
  uint64_t s1 = rng.next();
  uint64_t s2 = rng.next();
  reports.push_back(Report{std::string(author), edge, clock + offset, id, t, static_cast<uint32_t>(s1 % 6),
                           static_cast<uint32_t>(s2 % 4), kind});
  return reports.back();
}

void SimCity::spawn_community(bool startup) {
  ReportKind kind = community_kind(rng.next() % 100);
  std::optional<size_t> edge;
  bool on_route = false;
  if (driving && !upcoming.empty() && rng.uniform() < 0.5f) {
    size_t n = std::min<size_t>(upcoming.size(), 8);
    edge = upcoming[rng.next() % n];
    on_route = true;
  }
  if (!on_route) {
    uint64_t y = rng.next();
    if (city.edges.empty()) return;
    edge = static_cast<size_t>(y % city.edges.size());
  }
  if (driving && *edge == cur_edge) return;
  if (std::any_of(reports.begin(), reports.end(), [&](const Report& r) { return r.edge == *edge; })) return;
  std::string_view author = driver_names[rng.next() % driver_names.size()];
  float t = 0.25f + 0.5f * rng.uniform();
  if (startup) {
    double offset = -500.0 * static_cast<double>(rng.uniform());
    push_report(kind, *edge, author, t, offset);
    reports_changed = true;
    return;
  }
  const Report& r = push_report(kind, *edge, author, t, 0.0);
  reports_changed = true;
  float d = length(report_pos(r) - car_pos());
  if (d < 1200.0f)
    session.toast(std::string(author) + " signale : " + std::string(label(kind)) + " à " + fmt_dist(d),
               kind_color(kind), 5.0);
}

void SimCity::community_step() {
  size_t before = reports.size();
  std::erase_if(reports, [this](const Report& r) { return !(report_lifetime(r.kind) > clock - r.created); });
  if (reports.size() != before) reports_changed = true;

  if (clock >= next_spawn) {
    spawn_community(false);
    next_spawn = clock + 30.0 + 40.0 * static_cast<double>(rng.uniform());
  }

  if (driving) {
    if (reports_changed || clock >= next_check) check_reroute();
  } else if (reports_changed && dest_name) {
    compute_options();
    reports_changed = false;
  }
}

void SimCity::check_reroute() {
  if (dest_name && dest_node != to_node) {
    RerouteScratch& s = reroute_scratch;
    edge_times_into(city, reports, clock, avoid_fast, s.per_edge, s.times);
    const EdgeTimes& times = s.times;
    float cur = path_time(times, upcoming);
    const Path* path = fastest_into(city, to_node, dest_node, times, s.search, s.path) ? &s.path : nullptr;
    if (path && path->edges != upcoming) {
      if (!std::isfinite(cur)) {
        upcoming = path->edges;
        session.toast("Route fermée signalée devant vous — nouvel itinéraire", colors::success_green, 5.0);
        announcer.new_itinerary();
      } else {
        float next = path_time(times, path->edges);
        if (next < cur - std::max(0.08f * cur, 40.0f)) {
          upcoming = path->edges;
          announcer.new_itinerary();
          float minutes = std::round((cur - next) / 60.0f);
          uint32_t n = minutes < 1.0f ? 1u : static_cast<uint32_t>(minutes);
          session.toast(
                     "Itinéraire recalculé — " + std::to_string(n) + " min gagnée" + (n >= 2 ? "s" : ""),
                     colors::success_green, 5.0);
        }
      }
    } else if (!path && !std::isfinite(cur)) {
      announcer.no_way_round();  // closed ahead, and no way round it
    }
  }
  next_check = clock + 5;
  reports_changed = false;
}

// The user's answers and own reports go through the session, as on the real map; the simulated city
// also counts confirmations, and a removed or new report rechecks the routes.

void SimCity::add_my_report(ReportKind kind, size_t edge, float t) {
  Report& mine = session.post_mine(
      Board::City, kind, [&](std::string_view author) -> Report& { return push_report(kind, edge, author, t, 0.0); });
  mine.confirmations = 0;
  reports_changed = true;
}

void SimCity::thank_report(uint32_t id) { session.thank(Board::City, reports, id); }

void SimCity::confirm_report(uint32_t id) {
  if (Report* r = session.confirm(Board::City, reports, id)) r->confirmations += 1;
}

void SimCity::remove_report(uint32_t id) {
  if (session.remove(reports, id)) reports_changed = true;
}

void SimCity::remove_my_report(uint32_t id) {
  if (session.remove_mine(Board::City, reports, id)) reports_changed = true;
}
