// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sim/sim_city.h"
#include "city/cities.h"
#include "city/generate.h"
#include "route/fastest.h"

namespace {

// The catalogue city with the most nodes: the longest searches.
City largest_city() {
  City best;
  for (const CityConfig& recipe : cities::all()) {
    City city = generate(recipe);
    if (city.nodes.size() > best.nodes.size()) best = std::move(city);
  }
  return best;
}

// The node farthest in a straight line from `from`.
size_t farthest_node(const City& city, size_t from) {
  size_t best = from;
  float best_distance = -1;
  for (size_t n = 0; n < city.nodes.size(); ++n) {
    float d = length(city.nodes[n].pos - city.nodes[from].pos);
    if (d > best_distance) {
      best = n;
      best_distance = d;
    }
  }
  return best;
}

// Across the largest city under the traffic of clock 0 without reports.
void fastest_across_largest_city(benchmark::State& state) {
  const City city = largest_city();
  const size_t start = city.places[0].node;
  const size_t goal = farthest_node(city, start);
  const EdgeTimes times = edge_times(city, {}, 0.0, false);
  for (auto _ : state) {
    std::optional<Path> path = fastest(city, start, goal, times);
    benchmark::DoNotOptimize(path);
  }
  state.SetLabel(std::string(city.name) + ", " + std::to_string(city.nodes.size()) + " nodes");
}
BENCHMARK(fastest_across_largest_city)->Unit(benchmark::kMicrosecond);

// Maison → Travail as the side panel asks for it, with the city's eight start-up reports.
void compute_options_maison_travail(benchmark::State& state, size_t index) {
  Session session;
  SimCity app{session};
  app.cities = cities::all();
  app.load_city(index);
  app.dest_node = app.city.places[1].node;
  app.dest_name = std::string(app.city.places[1].name);
  app.start_node = app.city.places[0].node;
  for (auto _ : state) {
    app.compute_options();
    benchmark::DoNotOptimize(app.options.data());
    benchmark::ClobberMemory();
  }
}

const bool registered = [] {
  const std::vector<CityConfig> all = cities::all();
  for (size_t i = 0; i < all.size(); ++i) {
    std::string name = "compute_options/" + std::to_string(i) + "/" + std::string(all[i].name);
    benchmark::RegisterBenchmark(name.c_str(), compute_options_maison_travail, i)->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
