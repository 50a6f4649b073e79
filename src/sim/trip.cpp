// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "community/format.h"
#include "community/clock.h"
#include "sim/sim_city.h"

void SimCity::start_drive() {
  if (selected >= options.size() || options[selected].edges.empty()) return;
  RouteOption& o = options[selected];
  from_node = o.nodes[0];
  to_node = o.nodes[1];
  cur_edge = o.edges[0];
  progress = 0;
  speed = 0;
  upcoming.assign(o.edges.begin() + 1, o.edges.end());
  trip_start = clock;
  follow = true;
  driving = true;
  zoom = 0.9f;
  trip_length = o.length;
  driven_length = 0;
  options.clear();
  next_check = clock + 4;
  session.toast("C'est parti ! Arrivée prévue à " + clock_time(clock, remaining().time),
             colors::success_green, 5.0);
}

void SimCity::stop_drive() {
  if (driving) start_node = to_node;
  driving = false;
  dest_name.reset();
  options.clear();
  upcoming.clear();
  follow = false;
}

void SimCity::advance_edges() {
  while (progress >= city.edges[cur_edge].length) {
    driven_length += city.edges[cur_edge].length;
    if (!upcoming.empty()) {
      progress -= city.edges[cur_edge].length;
      size_t e = upcoming.front();
      upcoming.erase(upcoming.begin());
      size_t old_to = to_node;
      from_node = old_to;
      to_node = city.edges[e].a == old_to ? city.edges[e].b : city.edges[e].a;
      cur_edge = e;
      continue;
    }
    arrival = Arrival{dest_name.value_or(std::string()), static_cast<float>((clock - trip_start) / 60.0), driven_length};
    session.arrived();
    start_node = to_node;
    driving = false;
    dest_name.reset();
    upcoming.clear();
    speed = 0;
    announcer.arrived();
    return;
  }
}

Vec2 SimCity::car_pos() const {
  if (!driving) return city.nodes[start_node].pos;
  Vec2 a = city.nodes[from_node].pos;
  Vec2 b = city.nodes[to_node].pos;
  float f = std::clamp(progress / city.edges[cur_edge].length, 0.0f, 1.0f);
  return a + (b - a) * f;
}

Remaining<float> SimCity::remaining() const {
  Remaining<float> r;
  r.distance = std::max(city.edges[cur_edge].length - progress, 0.0f);
  r.time = r.distance / (std::max(edge_speed_kmh(cur_edge), 8.0f) / 3.6f);
  for (size_t e : upcoming) {
    const float len = city.edges[e].length;
    r.distance += len;
    std::optional<float> t = edge_time(e);
    r.time += t ? *t : len / 2.2222223f;
  }
  return r;
}

void SimCity::step(float dt) {
  dt = std::min(dt, 0.1f);  // a frame hitch must not throw the car across the city
  const float sim_dt = sim_speed * dt;
  clock += static_cast<double>(sim_dt);

  if (driving) {
    const float length = city.edges[cur_edge].length;
    float target = edge_speed_kmh(cur_edge);
    if (!upcoming.empty()) {
      const Edge& next = city.edges[upcoming.front()];
      size_t c = next.a == to_node ? next.b : next.a;
      const Turn turn = turn_from_angle(turn_angle(city.nodes[to_node].pos - city.nodes[from_node].pos,
                                                   city.nodes[c].pos - city.nodes[to_node].pos));
      if (turn != Turn::Straight && length - progress < 45.0f) target = std::min(target, 22.0f);
    }
    speed += std::min(0.7f * sim_dt, 1.0f) * (target - speed);
    progress += speed / 3.6f * sim_dt;
    advance_edges();
  }

  community_step();
  guide();

  if (driving && follow) view_center = view_center + (car_pos() - view_center) * std::min(4.0f * dt, 1.0f);
  const Vec2 ahead = city.nodes[to_node].pos - city.nodes[from_node].pos;
  ease_turn(turning, turn_target(orientation, driving, follow, heading_of(ahead.x, ahead.y), turning), dt);
}
