#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "city/city.h"

// A road between two nodes of a hand-built city.
struct Road {
  size_t a;
  size_t b;
  float length = 0;  // 0: the straight distance between the nodes
  uint8_t road_class = 0;
};

// A city of hand-placed nodes; no road has a congestion wave, so each runs at its class's base speed
// (a ring road, class 3, at exactly 25 m/s: an edge of L metres takes L / 25 + 4 s).
inline City hand_city(const std::vector<Vec2>& pos, const std::vector<Road>& roads) {
  City city;
  city.nodes.resize(pos.size());
  for (size_t i = 0; i < pos.size(); ++i) city.nodes[i].pos = pos[i];
  for (size_t i = 0; i < roads.size(); ++i) {
    const Road& r = roads[i];
    Edge e;
    e.name = "Rue " + std::to_string(i);
    e.a = r.a;
    e.b = r.b;
    e.length = r.length > 0 ? r.length : length(pos[r.b] - pos[r.a]);
    e.road_class = r.road_class;
    city.edges.push_back(e);
    city.nodes[r.a].edges.push_back(i);
    city.nodes[r.b].edges.push_back(i);
  }
  city.cols = pos.size();
  for (Vec2 p : pos) {
    city.width = std::max(city.width, p.x);
    city.height = std::max(city.height, p.y);
  }
  city.places.push_back(Place{"Maison", "Domicile", "M", 0, rgb(34, 110, 230)});
  return city;
}
