// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/traffic.h"

#include <algorithm>
#include <cmath>

float base_speed_kmh(uint8_t road_class) {
  static constexpr float speeds[] = {30.0f, 50.0f, 50.0f, 90.0f};
  return speeds[road_class < 4 ? road_class : 0];
}

float report_slowdown(ReportKind kind) {
  switch (kind) {
    case ReportKind::Jam: return 0.22f;
    case ReportKind::Accident: return 0.35f;
    case ReportKind::Police: return 0.95f;
    case ReportKind::Danger: return 0.75f;
    case ReportKind::Closed: break;
  }
  return 1.0f;
}

double report_lifetime(ReportKind kind) {
  switch (kind) {
    case ReportKind::Jam: return 900.0;
    case ReportKind::Accident: return 1200.0;
    case ReportKind::Police: return 600.0;
    case ReportKind::Danger: return 1500.0;
    case ReportKind::Closed: return 2400.0;
  }
  return 0.0;
}

float wave_factor(const Edge& edge, double clock) {
  float phase = edge.phase + static_cast<float>(clock / 150.0);
  float w = 1.0f - 0.95f * edge.congestion * (0.5f + 0.5f * std::sin(phase));
  return std::clamp(w, 0.3f, 1.0f);
}

EdgeReports edge_reports(const std::vector<Report>& reports, size_t edge) {
  EdgeReports out;
  for (const Report& r : reports) {
    if (r.edge != edge) continue;
    if (r.kind == ReportKind::Closed)
      out.closed = true;
    else
      out.factor = std::min(out.factor, report_slowdown(r.kind));
  }
  return out;
}

float traffic_factor(const City& city, const std::vector<Report>& reports, double clock, size_t edge) {
  const EdgeReports r = edge_reports(reports, edge);
  if (r.closed) return 0.0f;
  return std::min(wave_factor(city.edges[edge], clock), r.factor);
}

TrafficTint traffic_tint(float factor) {
  if (factor < heavy_traffic_below) return TrafficTint::Heavy;
  if (factor < slow_traffic_below) return TrafficTint::Slow;
  return TrafficTint::Free;
}

namespace {
std::optional<float> time_of(const Edge& e, EdgeReports r, double clock, bool avoid_fast) {
  if (r.closed) return std::nullopt;
  float f = std::min(wave_factor(e, clock), r.factor);
  float time = e.length / (base_speed_kmh(e.road_class) / 3.6f * f) + 4.0f;
  if (avoid_fast && e.road_class == 3) time *= 3.0f;
  return time;
}
}  // namespace

std::optional<float> edge_time(const City& city, const std::vector<Report>& reports, double clock,
                               bool avoid_fast, size_t edge) {
  return time_of(city.edges[edge], edge_reports(reports, edge), clock, avoid_fast);
}

float edge_speed_kmh(const City& city, const std::vector<Report>& reports, double clock, size_t edge) {
  const Edge& e = city.edges[edge];
  const float base = base_speed_kmh(e.road_class);
  EdgeReports r = edge_reports(reports, edge);
  if (r.closed) return std::max(base * 0.15f, 8.0f);
  return std::max(base * std::min(wave_factor(e, clock), r.factor), 8.0f);
}

void edge_times_into(const City& city, const std::vector<Report>& reports, double clock, bool avoid_fast,
                     std::vector<EdgeReports>& per_edge, EdgeTimes& out) {
  per_edge.assign(city.edges.size(), EdgeReports{});
  for (const Report& r : reports) {
    if (r.edge >= per_edge.size()) continue;
    if (r.kind == ReportKind::Closed)
      per_edge[r.edge].closed = true;
    else
      per_edge[r.edge].factor = std::min(per_edge[r.edge].factor, report_slowdown(r.kind));
  }
  out.times.clear();
  for (size_t e = 0; e < city.edges.size(); ++e)
    out.times.push_back(time_of(city.edges[e], per_edge[e], clock, avoid_fast));
}

EdgeTimes edge_times(const City& city, const std::vector<Report>& reports, double clock, bool avoid_fast) {
  std::vector<EdgeReports> per_edge;
  EdgeTimes out;
  edge_times_into(city, reports, clock, avoid_fast, per_edge, out);
  return out;
}
