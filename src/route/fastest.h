// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "city/city.h"

// A route through the road graph: edge i joins nodes i and i + 1, in either direction.
struct Path {
  std::vector<size_t> nodes;
  std::vector<size_t> edges;
};

// Queue key of a cost in seconds: milliseconds truncated towards zero, saturating like a float-to-
// unsigned cast (0 for negative or non-number products, the largest key for products too large).
inline uint64_t millisecond_key(float seconds) {
  float ms = seconds * 1000.0f;
  if (!(ms > 0.0f)) return 0;
  if (ms >= 18446744073709551616.0f) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(ms);
}

// What a search keeps besides the city. A caller that searches often holds one, so that a search
// allocates nothing once the vectors have room for the city.
struct FastestScratch {
  struct Step {
    size_t node;
    size_t edge;
  };
  using Entry = std::pair<uint64_t, size_t>;
  std::vector<float> dist;
  std::vector<std::optional<Step>> prev;
  std::vector<Entry> queue;  // a binary heap, smallest first
};

// The cheapest path from start to goal under `cost` (edge index → optional seconds; absent = closed),
// written into `path`; false, with `path` left empty, when the goal cannot be reached.
// Ties: the smaller key first, then the smaller node index, then each node's edge list order.
template <class Cost>
bool fastest_into(const City& city, size_t start, size_t goal, Cost&& cost, FastestScratch& s, Path& path) {
  using Entry = FastestScratch::Entry;
  const size_t n = city.nodes.size();
  const float inf = std::numeric_limits<float>::infinity();
  s.dist.assign(n, inf);
  s.prev.assign(n, std::nullopt);
  s.queue.clear();
  path.nodes.clear();
  path.edges.clear();
  const std::greater<Entry> later;
  auto push = [&](Entry e) {
    s.queue.push_back(e);
    std::push_heap(s.queue.begin(), s.queue.end(), later);
  };
  s.dist[start] = 0;
  push({0, start});
  while (!s.queue.empty()) {
    std::pop_heap(s.queue.begin(), s.queue.end(), later);
    const auto [k, v] = s.queue.back();
    s.queue.pop_back();
    if (static_cast<float>(k) / 1000.0f > s.dist[v] + 0.01f) continue;  // stale entry
    if (v == goal) break;
    for (size_t e : city.nodes[v].edges) {
      std::optional<float> c = cost(e);
      if (!c) continue;
      const Edge& edge = city.edges[e];
      size_t w = edge.a == v ? edge.b : edge.a;
      float d = *c + s.dist[v];
      if (s.dist[w] > d) {
        s.dist[w] = d;
        s.prev[w] = FastestScratch::Step{v, e};
        push({millisecond_key(d), w});
      }
    }
  }
  if (std::isinf(s.dist[goal]) || std::isnan(s.dist[goal])) return false;
  path.nodes.push_back(goal);
  for (size_t v = goal; s.prev[v];) {
    path.nodes.push_back(s.prev[v]->node);
    path.edges.push_back(s.prev[v]->edge);
    v = s.prev[v]->node;
  }
  std::reverse(path.nodes.begin(), path.nodes.end());
  std::reverse(path.edges.begin(), path.edges.end());
  return true;
}

// The same, for a single search.
template <class Cost>
std::optional<Path> fastest(const City& city, size_t start, size_t goal, Cost&& cost) {
  FastestScratch scratch;
  Path path;
  if (!fastest_into(city, start, goal, cost, scratch, path)) return std::nullopt;
  return path;
}
