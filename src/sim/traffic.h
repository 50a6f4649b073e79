// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "community/report.h"
#include "city/city.h"

// The simulated city's traffic model: a speed per road class, a slow congestion wave per edge and the
// slow-downs of the reports on it.

float base_speed_kmh(uint8_t road_class);
// Traffic factor of a report kind; Closed makes the edge impassable and has none.
float report_slowdown(ReportKind kind);
// Simulated seconds a report of this kind lives.
double report_lifetime(ReportKind kind);

// 1 − 0.95·c·(0.5 + 0.5·sin(φ + T/150)), clamped to [0.3, 1].
float wave_factor(const Edge& edge, double clock);

// What the reports on one edge do to it.
struct EdgeReports {
  float factor = 1.0f;  // the strongest slow-down
  bool closed = false;
};
EdgeReports edge_reports(const std::vector<Report>& reports, size_t edge);

// The factor an edge is tinted by on the map: min(wave, reports), a closed road counting as 0.
float traffic_factor(const City& city, const std::vector<Report>& reports, double clock, size_t edge);

// How the map tints a factor, and so how a route card words it: anything but Free is dense traffic.
enum class TrafficTint : uint8_t { Free, Slow, Heavy };
inline constexpr float slow_traffic_below = 0.7f;    // orange below this
inline constexpr float heavy_traffic_below = 0.45f;  // red below this
TrafficTint traffic_tint(float factor);

// Travel time of an edge in seconds, or nothing when it is closed; ×3 on ring roads when avoiding them.
std::optional<float> edge_time(const City& city, const std::vector<Report>& reports, double clock,
                               bool avoid_fast, size_t edge);

// The car's target speed on an edge, never below 8 km/h, also on a closed road.
float edge_speed_kmh(const City& city, const std::vector<Report>& reports, double clock, size_t edge);

// Every edge's travel time at once (closed: absent), for the searches that ask about each edge often.
struct EdgeTimes {
  std::vector<std::optional<float>> times;
  std::optional<float> operator()(size_t edge) const { return times[edge]; }
};
EdgeTimes edge_times(const City& city, const std::vector<Report>& reports, double clock, bool avoid_fast);
// The same into `out`, with `per_edge` for the reports of each edge: both keep their room from call to call.
void edge_times_into(const City& city, const std::vector<Report>& reports, double clock, bool avoid_fast,
                     std::vector<EdgeReports>& per_edge, EdgeTimes& out);
