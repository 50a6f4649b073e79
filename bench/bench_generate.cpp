// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "city/cities.h"
#include "city/generate.h"

namespace {

void generate_city(benchmark::State& state, size_t index) {
  const std::vector<CityConfig> all = cities::all();
  const CityConfig& recipe = all[index];
  for (auto _ : state) {
    City city = generate(recipe);
    benchmark::DoNotOptimize(city.edges.data());
    benchmark::ClobberMemory();
  }
}

// One benchmark per catalogue entry, named after its city.
const bool registered = [] {
  const std::vector<CityConfig> all = cities::all();
  for (size_t i = 0; i < all.size(); ++i) {
    std::string name = "generate/" + std::to_string(i) + "/" + std::string(all[i].name);
    benchmark::RegisterBenchmark(name.c_str(), generate_city, i)->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
