// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color.h"
#include "common/vec2.h"

// A junction of the road graph. Node index = row * cols + column.
struct Node {
  std::vector<size_t> edges;  // every edge ending here, ascending
  Vec2 pos;
};

// An undirected road segment between two grid neighbours; t runs from 0 at `a` to 1 at `b`.
struct Edge {
  std::string name;
  size_t a = 0;  // western node of an east-west segment, northern node of a north-south one
  size_t b = 0;  // the eastern or southern neighbour of `a`
  float length = 0;
  float congestion = 0;  // amplitude of the traffic wave
  float phase = 0;       // phase of the traffic wave, radians
  // Road class (0 street, 1 avenue, 2 main axis, 3 ring road); "class" is a keyword.
  uint8_t road_class = 0;
};

// One grid cell. Corners north-west, north-east, south-east, south-west.
struct Block {
  std::array<Vec2, 4> corners;
  uint8_t kind = 0;  // 0 built-up, 1 park, 2 water
};

struct River {
  std::vector<Vec2> points;  // centre line, reaching 400 m beyond the city at both ends
  std::string_view name;
};

struct Place {
  std::string_view name;
  std::string_view category;
  std::string_view letter;
  size_t node = 0;
  Rgba color;
};

// The generated city, read-only once built. Its texts, except edge names, point into the
// catalogue's static strings.
struct City {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::vector<Block> blocks;  // cell (c, r) at r * (cols - 1) + c
  std::vector<Place> places;
  std::vector<River> rivers;
  std::optional<float> sea;  // x of the western shore, when the city has a coast road
  std::string_view name;
  size_t cols = 0;
  float width = 0;
  float height = 0;
};

struct EdgeHit {
  size_t edge = 0;
  float t = 0;
  float distance = 0;
};

// The edge closest to p; ties keep the lower index. Without edges: {0, 0, FLT_MAX}.
EdgeHit nearest_edge(const City& city, Vec2 p);
