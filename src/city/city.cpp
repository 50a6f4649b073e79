// SPDX-License-Identifier: GPL-3.0-or-later
#include "city/city.h"

EdgeHit nearest_edge(const City& city, Vec2 p) {
  EdgeHit best{0, 0.0f, 3.4028235e38f};
  for (size_t i = 0; i < city.edges.size(); ++i) {
    const Edge& e = city.edges[i];
    Vec2 a = city.nodes[e.a].pos;
    Vec2 d = city.nodes[e.b].pos - a;
    // A zero-length edge gives 0/0: the NaN survives the clamp and loses every comparison.
    float t = dot(p - a, d) / dot(d, d);
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    float distance = length(a + d * t - p);
    if (distance < best.distance) best = {i, t, distance};
  }
  return best;
}
