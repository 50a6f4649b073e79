// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <limits>

#include "community/format.h"
#include "sim/sim_city.h"

std::optional<float> SimCity::edge_time(size_t edge) const {
  return ::edge_time(city, reports, clock, avoid_fast, edge);
}

float SimCity::edge_speed_kmh(size_t edge) const { return ::edge_speed_kmh(city, reports, clock, edge); }

EdgeTimes SimCity::current_edge_times() const { return edge_times(city, reports, clock, avoid_fast); }

void SimCity::compute_options() {
  options.clear();
  if (dest_name && dest_node != start_node) {
    EdgeTimes times = current_edge_times();
    if (std::optional<Path> first = fastest(city, start_node, dest_node, times)) {
      std::vector<bool> on_first(city.edges.size(), false);
      for (size_t e : first->edges) on_first[e] = true;
      std::optional<Path> second = fastest(city, start_node, dest_node, [&](size_t e) -> std::optional<float> {
        std::optional<float> t = times(e);
        if (t && on_first[e]) return *t * 1.8f;
        return t;
      });
      bool distinct = second && second->edges != first->edges;
      options.push_back(option_from(std::move(*first)));
      if (distinct) options.push_back(option_from(std::move(*second)));
    }
  }
  selected = options.empty() ? 0 : std::min(selected, options.size() - 1);
}

RouteOption SimCity::option_from(Path path) const {
  RouteOption o;
  std::vector<std::pair<std::string_view, float>> tally;
  const float inf = std::numeric_limits<float>::infinity();
  for (size_t e : path.edges) {
    const Edge& edge = city.edges[e];
    std::optional<float> t = edge_time(e);
    o.duration += t ? *t : inf;
    o.length += edge.length;
    for (const Report& rep : reports)
      if (rep.edge == e) ++o.report_hits;
    auto it = std::find_if(tally.begin(), tally.end(), [&](const auto& s) { return s.first == edge.name; });
    if (it != tally.end())
      it->second += edge.length;
    else
      tally.emplace_back(edge.name, edge.length);
  }
  std::stable_sort(tally.begin(), tally.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
  if (!tally.empty()) o.main_street = std::string(tally.front().first);
  o.slow_length = slow_length(path.edges);
  o.nodes = std::move(path.nodes);
  o.edges = std::move(path.edges);
  return o;
}

float SimCity::slow_length(const std::vector<size_t>& edges) const {
  float metres = 0;
  for (size_t e : edges)
    if (traffic_tint(traffic_factor(city, reports, clock, e)) != TrafficTint::Free) metres += city.edges[e].length;
  return metres;
}

void SimCity::retint_options() {
  for (RouteOption& o : options) o.slow_length = slow_length(o.edges);
}

namespace {
// The whole minutes a card shows for an option; every duration shown "< 1 min" counts as 0.
int64_t shown_minutes(const RouteOption& option) { return std::max<int64_t>(minutes_shown(option.duration), 0); }
}  // namespace

size_t fastest_option(const std::vector<RouteOption>& options) {
  size_t best = 0;
  for (size_t i = 1; i < options.size(); ++i)
    if (shown_minutes(options[i]) < shown_minutes(options[best])) best = i;
  return best;
}

Text option_tag(const std::vector<RouteOption>& options, size_t index) {
  const size_t fastest = fastest_option(options);
  if (index == fastest) return Text("Le plus rapide");
  const int64_t behind = shown_minutes(options[index]) - shown_minutes(options[fastest]);
  if (behind == 0) return Text("même durée");
  return cat("+", fmt_dur(static_cast<float>(behind) * 60.0f));
}

bool dense_traffic(const RouteOption& option) { return option.slow_length > 0.0f; }

Text option_traffic_line(const RouteOption& option) {
  Text line = dense_traffic(option) ? cat("Trafic dense sur ", fmt_dist(option.slow_length)) : Text("Trafic fluide");
  if (option.report_hits == 1)
    line += " · 1 signalement";
  else if (option.report_hits > 1)
    line.append(" · ").append(std::to_string(option.report_hits)).append(" signalements");
  return line;
}

void SimCity::plan(size_t node, std::string name) {
  arrival.reset();
  dest_node = node;
  dest_name = std::move(name);
  selected = 0;
  query.clear();
  compute_options();

  Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  auto include = [&](size_t n) {
    Vec2 p = city.nodes[n].pos;
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  };
  for (const RouteOption& o : options)
    for (size_t n : o.nodes) include(n);
  if (options.empty()) {
    include(dest_node);
    include(start_node);
  }
  fit_view(lo, hi);
}

Maneuvers SimCity::maneuvers(size_t max) const {
  Maneuvers out;
  max = std::min(max, Maneuvers::capacity);
  if (!driving || max == 0) return out;  // never more than max, not even the arrival
  float d = city.edges[cur_edge].length - progress;
  size_t a = from_node, b = to_node, p = cur_edge;
  for (size_t e : upcoming) {
    const Edge& edge = city.edges[e];
    size_t c = edge.a == b ? edge.b : edge.a;
    const Turn turn = turn_from_angle(turn_angle(city.nodes[b].pos - city.nodes[a].pos,
                                                 city.nodes[c].pos - city.nodes[b].pos));
    // Going straight on is said only where the street changes its name.
    if (turn != Turn::Straight || edge.name != city.edges[p].name) {
      out.push_back(Maneuver{turn, edge.name, d, b});
      if (out.size() >= max) return out;
    }
    d += edge.length;
    a = b;
    b = c;
    p = e;
  }
  out.push_back(Maneuver{Turn::Arrive, dest_name ? std::string_view(*dest_name) : std::string_view(), d, dest_node});
  return out;
}
