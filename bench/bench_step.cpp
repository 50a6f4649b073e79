// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/sim_city.h"
#include "city/cities.h"
#include "city/generate.h"

namespace {

// A trip under way across the catalogue's first city, 40 reports on the map, none of them closing
// the booked route, the car in the middle of a long edge.
struct Scene {
  Session session;
  SimCity app{session};

  Scene() {
    app.cities = cities::all();
    app.load_city(0);
    app.reports.clear();
    app.sim_speed = 10;
    // The place farthest from home gives the search the most to do.
    const City& city = app.city;
    const Vec2 home = city.nodes[app.start_node].pos;
    const Place* far = &city.places[0];
    for (const Place& p : city.places)
      if (length(city.nodes[p.node].pos - home) > length(city.nodes[far->node].pos - home)) far = &p;
    app.plan(far->node, std::string(far->name));
    app.start_drive();
    app.progress = city.edges[app.cur_edge].length / 2;
    app.speed = 30;
    // Reports spread over the city, off the route: they slow edges the search looks at but leave the
    // trip on its way.
    std::vector<bool> on_route(city.edges.size(), false);
    on_route[app.cur_edge] = true;
    for (size_t e : app.upcoming) on_route[e] = true;
    const ReportKind kinds[] = {ReportKind::Jam, ReportKind::Police, ReportKind::Danger, ReportKind::Accident,
                                ReportKind::Closed};
    for (size_t e = 0, k = 0; app.reports.size() < 40 && e < city.edges.size(); e += 7) {
      if (on_route[e]) continue;
      app.push_report(kinds[k++ % 5], e, "Lucie", 0.5f, 0);
    }
    app.next_spawn = 1e12;
    app.check_reroute();  // settle on the fastest way under these reports before measuring
    app.session.clear_toasts();
  }
};

// One frame of a running trip whose reroute check is due. Everything the step moves is put back
// afterwards, so every iteration does the same work.
void step_with_reroute_check(benchmark::State& state) {
  Scene scene;
  SimCity& app = scene.app;
  const double clock = app.clock;
  const float progress = app.progress;
  const float speed = app.speed;
  const std::vector<size_t> upcoming = app.upcoming;
  const size_t reports = app.reports.size();
  for (auto _ : state) {
    app.next_check = app.clock;
    app.step(1.0f / 60.0f);
    benchmark::DoNotOptimize(app.upcoming.data());
    app.clock = clock;
    app.progress = progress;
    app.speed = speed;
  }
  if (app.upcoming != upcoming || app.reports.size() != reports || !app.driving || !app.session.toasts().empty())
    state.SkipWithError("the step changed the scene");
  state.counters["reports"] = static_cast<double>(app.reports.size());
  state.counters["edges_ahead"] = static_cast<double>(app.upcoming.size());
}

BENCHMARK(step_with_reroute_check)->Unit(benchmark::kMicrosecond);

}  // namespace
