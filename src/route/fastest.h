#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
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

// The cheapest path from start to goal under `cost` (edge index → optional seconds; absent = closed).
// Ties: the smaller key first, then the smaller node index, then each node's edge list order.
template <class Cost>
std::optional<Path> fastest(const City& city, size_t start, size_t goal, Cost&& cost) {
  const size_t n = city.nodes.size();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> dist(n, inf);
  struct Step {
    size_t node;
    size_t edge;
  };
  std::vector<std::optional<Step>> prev(n);
  using Entry = std::pair<uint64_t, size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  dist[start] = 0;
  queue.push({0, start});
  while (!queue.empty()) {
    auto [k, v] = queue.top();
    queue.pop();
    if (static_cast<float>(k) / 1000.0f > dist[v] + 0.01f) continue;  // stale entry
    if (v == goal) break;
    for (size_t e : city.nodes[v].edges) {
      std::optional<float> c = cost(e);
      if (!c) continue;
      const Edge& edge = city.edges[e];
      size_t w = edge.a == v ? edge.b : edge.a;
      float d = *c + dist[v];
      if (dist[w] > d) {
        dist[w] = d;
        prev[w] = Step{v, e};
        queue.push({millisecond_key(d), w});
      }
    }
  }
  if (std::isinf(dist[goal]) || std::isnan(dist[goal])) return std::nullopt;
  Path path;
  path.nodes.push_back(goal);
  for (size_t v = goal; prev[v];) {
    path.nodes.push_back(prev[v]->node);
    path.edges.push_back(prev[v]->edge);
    v = prev[v]->node;
  }
  std::reverse(path.nodes.begin(), path.nodes.end());
  std::reverse(path.edges.begin(), path.edges.end());
  return path;
}
