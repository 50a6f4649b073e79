// SPDX-License-Identifier: GPL-3.0-or-later
// Long real itineraries: reading a 2 MB routing answer from its bytes, and a whole headless real-map frame
// while driving one of three 20,000-point itineraries among 30 reports.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "shell/ravelune_app.h"
#include "services/route_geometry.h"
#include "services/route_service.h"
#include "support/headless_context.h"
#include "support/offline_services.h"

namespace {

constexpr int points_per_route = 20'000;
constexpr int points_per_step = 25;

void append(std::string& out, const char* format, auto... values) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, values...);
  out.append(buf, static_cast<size_t>(n));
}

// An answer in OSRM's shape (GeoJSON geometry with six decimals, one leg, steps with their maneuvers
// and intersections): three winding itineraries north-east out of Paris, about 10 m between points.
std::string long_routes_answer() {
  std::string out = R"({"code":"Ok","routes":[)";
  static const char* const modifiers[] = {"left", "right", "slight left", "straight", "slight right", "sharp right"};
  for (int k = 0; k < 3; ++k) {
    std::vector<std::pair<double, double>> pts;
    double lon = 2.3692, lat = 48.8532;
    for (int i = 0; i < points_per_route; ++i) {
      pts.emplace_back(lon, lat);
      const double heading = 0.6 + 0.5 * std::sin(i / (300.0 + 40 * k));
      lon += 1.2e-4 * std::cos(heading);
      lat += 0.9e-4 * std::sin(heading) * (1 + 0.05 * k);
    }
    const double length = 10.0 * points_per_route, duration = length / 22.0;
    if (k) out += ',';
    out += R"({"geometry":{"type":"LineString","coordinates":[)";
    for (int i = 0; i < points_per_route; ++i) append(out, i ? ",[%.6f,%.6f]" : "[%.6f,%.6f]", pts[i].first, pts[i].second);
    out += R"(]},"legs":[{"steps":[)";
    const int steps = points_per_route / points_per_step;
    for (int s = 0; s < steps; ++s) {
      const auto [slon, slat] = pts[static_cast<size_t>(s * points_per_step)];
      const bool first = s == 0, last = s == steps - 1;
      const char* type = first ? "depart" : last ? "arrive" : s % 9 == 0 ? "roundabout" : "turn";
      if (s) out += ',';
      append(out, R"({"intersections":[{"out":0,"entry":[true,false],"bearings":[%d,%d],"location":[%.6f,%.6f]}],)",
             (s * 37) % 360, (s * 37 + 180) % 360, slon, slat);
      append(out, R"("driving_side":"right","mode":"driving","duration":%.1f,"maneuver":{"bearing_after":%d,"bearing_before":%d,)",
             last ? 0.0 : 200.0 / 22.0, (s * 37) % 360, (s * 53) % 360);
      append(out, R"("location":[%.6f,%.6f],"type":"%s")", slon, slat, type);
      if (!first && !last) append(out, R"(,"modifier":"%s")", modifiers[s % 6]);
      if (s % 9 == 0 && !first && !last) append(out, R"(,"exit":%d)", 1 + s % 4);
      append(out, R"(},"weight":%.1f,"name":"%s","distance":%.1f})", 200.0 / 22.0,
             s % 5 == 0 ? "" : s % 2 ? "Avenue de la République" : "Boulevard Périphérique", last ? 0.0 : 200.0);
    }
    append(out, R"(],"summary":"Avenue de la République, Boulevard Périphérique","weight":%.1f,"duration":%.1f,)",
           duration, duration);
    append(out, R"("distance":%.1f}],"weight_name":"routability","weight":%.1f,"duration":%.1f,"distance":%.1f})", length,
           duration, duration, length);
  }
  out += R"(],"waypoints":[{"hint":"x","distance":1.5,"name":"","location":[2.3692,48.8532]},)"
         R"({"hint":"y","distance":2.5,"name":"","location":[2.5,48.9]}]})";
  return out;
}

const std::string& answer_bytes() {
  static const std::string bytes = long_routes_answer();
  return bytes;
}

// Bytes to itineraries, as the route thread reads an answer.
void BM_RoutesAnswerBytesToItineraries(benchmark::State& state) {
  const std::string& bytes = answer_bytes();
  size_t routes = 0;
  for (auto _ : state) {
    Result<std::vector<RouteInfo>> r = routes_from_bytes(bytes);
    routes = r ? r.value().size() : 0;
    benchmark::DoNotOptimize(r);
  }
  if (routes != 3) state.SkipWithError("the generated answer did not give three itineraries");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_RoutesAnswerBytesToItineraries)->Unit(benchmark::kMillisecond);

// The tiles of levels 16 and 17 within `reach` columns and rows of `centre` (5 and 4 by default).
void fill_tiles_around(RealMap& rm, WorldPoint centre, NullHost& host, int columns = 5, int rows = 4) {
  RgbaImage image{256, 256, std::vector<uint8_t>(256 * 256 * 4, 200)};
  for (int z : {16, 17}) {
    const double n = std::exp2(z);
    const int cx = static_cast<int>(centre.x * n / 256), cy = static_cast<int>(centre.y * n / 256);
    for (int x = cx - columns; x <= cx + columns; ++x)
      for (int y = cy - rows; y <= cy + rows; ++y)
        rm.tiles.handle(TileResp{TileKey{false, static_cast<uint8_t>(z), static_cast<uint32_t>(x), static_cast<uint32_t>(y)},
                                 image},
                        host);
  }
}

// Driving the first of three itineraries with 30 reports along it, every tile of the view ready: the whole
// frame (the drive's step, the side panel, the map and the cards), north-up or heading-up.
void run_navigation(benchmark::State& state, const std::vector<RouteInfo>& itineraries,
                    MapOrientation orientation = MapOrientation::NorthUp) {
  HeadlessContext h;  // declares vertex offsets, as the OpenGL 3 renderer: a long route's polylines pass 65,536
  {
    auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
    RealMap& rm = app->realmap;
    rm.tiles.workers_started = true;  // no workers: the table is filled by hand
    rm.set_routes(itineraries);
    rm.dest = PlaceHit{"Roissy", "", "", rm.routes()[0].points.back()};
    rm.start_nav();
    rm.nav->progress = 1500;
    const RouteInfo& route = rm.nav->route;
    static constexpr ReportKind kinds[] = {ReportKind::Police, ReportKind::Danger, ReportKind::Jam,
                                           ReportKind::Accident, ReportKind::Closed};
    for (int i = 0; i < 30; ++i)  // the first few ahead of the car, the rest spread to the end
      rm.push_report(kinds[i % 5], point_at(route, i < 3 ? 2000.0 + 1000 * i : route.length * (i + 1) / 32.0).pos,
                     "Karim", -20.0 * i);
    rm.next_report = 1e18;  // no new simulated report, and none old enough to expire: every frame sees 30
    rm.sim_speed = 1;
    rm.orientation = orientation;
    // Turned, the map reaches farther from the car in every direction.
    if (orientation == MapOrientation::HeadingUp)
      fill_tiles_around(rm, rm.car_position(), h.host, 8, 8);
    else
      fill_tiles_around(rm, rm.car_position(), h.host);

    const HeadlessContext::Frame frame = [&app](const FrameContext& f) { app->ui(f); };
    h.frames(orientation == MapOrientation::HeadingUp ? 60 : 3, frame);  // heading-up: the turn settled
    for (auto _ : state) h.frame(frame);
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
    state.counters["reports"] = static_cast<double>(rm.reports.size());
    state.counters["navigating"] = rm.navigating();
    state.counters["alert"] = rm.alert_target().has_value();
    state.counters["points"] = static_cast<double>(route.points.size());
    state.counters["turned"] = rm.view_turn().turned;
    state.counters["tiles_complete"] = rm.tiles.tiles_complete;
  }
}

// The generated answer's three 20,000-point itineraries.
void BM_FrameRealMapNavigationLongRoutes(benchmark::State& state) {
  Result<std::vector<RouteInfo>> parsed = routes_from_bytes(answer_bytes());
  if (!parsed || parsed.value().size() != 3) {
    state.SkipWithError("the generated answer did not give three itineraries");
    return;
  }
  run_navigation(state, parsed.value());
}
BENCHMARK(BM_FrameRealMapNavigationLongRoutes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same drive heading-up: the map turned with the car, its tiles as turned quads.
void BM_FrameRealMapNavigationLongRoutesHeadingUp(benchmark::State& state) {
  Result<std::vector<RouteInfo>> parsed = routes_from_bytes(answer_bytes());
  if (!parsed || parsed.value().size() != 3) {
    state.SkipWithError("the generated answer did not give three itineraries");
    return;
  }
  run_navigation(state, parsed.value(), MapOrientation::HeadingUp);
}
BENCHMARK(BM_FrameRealMapNavigationLongRoutesHeadingUp)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same itineraries with nine points more between each two: 200,000 points each, a metre apart.
void BM_FrameRealMapNavigationVeryLongRoutes(benchmark::State& state) {
  Result<std::vector<RouteInfo>> parsed = routes_from_bytes(answer_bytes());
  if (!parsed || parsed.value().size() != 3) {
    state.SkipWithError("the generated answer did not give three itineraries");
    return;
  }
  std::vector<RouteInfo> dense = parsed.value();
  for (RouteInfo& r : dense) {
    std::vector<WorldPoint> pts;
    for (size_t i = 0; i + 1 < r.points.size(); ++i)
      for (int k = 0; k < 10; ++k) {
        const double u = k / 10.0;
        pts.push_back(WorldPoint{r.points[i].x + u * (r.points[i + 1].x - r.points[i].x),
                                 r.points[i].y + u * (r.points[i + 1].y - r.points[i].y)});
      }
    pts.push_back(r.points.back());
    r.points = std::move(pts);
    r.cumulative.assign(1, 0.0);
    for (size_t i = 1; i < r.points.size(); ++i)
      r.cumulative.push_back(r.cumulative.back() + ground_distance(r.points[i - 1], r.points[i]));
    r.length = r.cumulative.back();
  }
  run_navigation(state, dense);
}
BENCHMARK(BM_FrameRealMapNavigationVeryLongRoutes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The three 20,000-point itineraries listed in the side panel before "Démarrer", 30 reports along the first,
// every tile of the view ready: the whole frame, each card saying how many reports lie on its itinerary.
void BM_FrameRealMapItinerariesListed(benchmark::State& state) {
  HeadlessContext h;
  {
    auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
    RealMap& rm = app->realmap;
    rm.tiles.workers_started = true;  // no workers: the table is filled by hand
    Result<std::vector<RouteInfo>> parsed = routes_from_bytes(answer_bytes());
    if (!parsed || parsed.value().size() != 3) {
      state.SkipWithError("the generated answer did not give three itineraries");
      return;
    }
    rm.set_routes(parsed.value());
    rm.place = rm.dest = PlaceHit{"Roissy", "", "", rm.routes()[0].points.back()};
    const RouteInfo& route = rm.routes()[0];
    static constexpr ReportKind kinds[] = {ReportKind::Police, ReportKind::Danger, ReportKind::Jam,
                                           ReportKind::Accident, ReportKind::Closed};
    for (int i = 0; i < 30; ++i)
      rm.push_report(kinds[i % 5], point_at(route, route.length * (i + 1) / 32.0).pos, "Karim", -20.0 * i);
    rm.sim_speed = 1;
    rm.fit_view(route.points);
    fill_tiles_around(rm, rm.view_center, h.host);

    const HeadlessContext::Frame frame = [&app](const FrameContext& f) { app->ui(f); };
    h.frames(3, frame);
    for (auto _ : state) h.frame(frame);
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
    state.counters["reports"] = static_cast<double>(rm.reports.size());
    state.counters["on_first"] = static_cast<double>(rm.reports_on_itineraries()[0]);
  }
}
BENCHMARK(BM_FrameRealMapItinerariesListed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
