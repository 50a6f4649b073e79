// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// A river running in the gap between grid lines `line` and `line` + 1.
struct RiverSpec {
  std::vector<size_t> bridges;  // rows (north-south river) or columns (west-east river) crossing it
  std::string_view name;
  size_t line = 0;
  float amplitude = 0;    // meander amplitude, metres
  float phase = 0;        // meander phase, radians
  bool vertical = false;  // true: north-south
};

struct PlaceSpec {
  std::string_view name;
  std::string_view category;
  std::string_view letter;
  size_t col = 0;
  size_t row = 0;
  std::array<uint8_t, 3> rgb{};
};

// A city recipe. Its texts must outlive every city generated from it.
struct CityConfig {
  std::vector<RiverSpec> rivers;
  std::vector<std::pair<size_t, size_t>> parks;  // (column, row) of park cells
  std::vector<PlaceSpec> places;                 // the first is the start point, "Maison"
  std::string_view name;
  std::string_view tagline;
  std::string_view ring_north;
  std::string_view ring_south;
  std::string_view ring_west;
  std::string_view ring_east;
  std::string_view mid_row_name;
  std::string_view mid_col_name;
  size_t cols = 0;
  size_t rows = 0;
  uint64_t seed = 0;
  std::optional<std::string_view> coast;  // names column 0, which then borders the sea
  size_t name_offset = 0;
};
