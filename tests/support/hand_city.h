// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "city/city.h"

// A road between two nodes of a hand-built city.
struct Road {
  size_t a;
  size_t b;
  float length = 0;  // 0: the straight distance between the nodes
  uint8_t road_class = 0;
  const char* name = nullptr;  // none: "Rue {index}"
  float congestion = 0;        // the traffic wave's depth; 0: none
  float phase = 0;
};

// A city of hand-placed nodes: edges in the given order, each node's list ascending, and one place,
// "Maison", on node 0. With no congestion wave each road runs at its class's base speed (a ring road,
// class 3, at exactly 25 m/s: an edge of L metres takes L / 25 + 4 s).
inline City hand_city(const std::vector<Vec2>& pos, const std::vector<Road>& roads) {
  City city;
  city.nodes.resize(pos.size());
  for (size_t i = 0; i < pos.size(); ++i) city.nodes[i].pos = pos[i];
  for (size_t i = 0; i < roads.size(); ++i) {
    const Road& r = roads[i];
    Edge e;
    e.name = r.name ? std::string(r.name) : "Rue " + std::to_string(i);
    e.a = r.a;
    e.b = r.b;
    e.length = r.length > 0 ? r.length : length(pos[r.b] - pos[r.a]);
    e.congestion = r.congestion;
    e.phase = r.phase;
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
