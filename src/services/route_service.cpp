// SPDX-License-Identifier: GPL-3.0-or-later
// Sections:
//   fields        — texts cut where they are read, numbers, a step as the router tells it
//   refusal_line  — the router's codes in French
//   read_routes   — the answer's itineraries: geometry, length, steps, the Earth's bounds
//   routes_from_bytes, routes_from_answer
#include "services/route_service.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "common/utf8.h"
#include "services/http.h"
#include "services/http_errors.h"
#include "services/json_reader.h"
#include "services/route_geometry.h"

namespace {

using json_reader::cut_text;
using json_reader::element;
using json_reader::is_number;
using json_reader::max_name_chars;
using json_reader::member;
using json_reader::number;
using json_reader::on_earth;
using json_reader::string_of;
using simdjson::dom::element_type;

// A text of the answer, cut as a name.
std::string text_of(element o, std::string_view key) {
  return cut_text(string_of(member(o, key)).value_or(""), max_name_chars);
}

// A list the router writes with ";" ("A 6;E 15"), as the driver reads it ("A 6, E 15"), cut as a name.
std::string listed_of(element o, std::string_view key) {
  const std::string_view raw = string_of(member(o, key)).value_or("");
  // A character past the limit is enough to mark the cut: the rest is never looked at.
  std::string s;
  for (char c : raw.substr(0, first_characters_size(raw, max_name_chars + 1))) {
    if (c == ';')
      s += ", ";
    else
      s += c;
  }
  return cut_text(s, max_name_chars);
}

double number_of(element o, std::string_view key, double fallback) {
  const std::optional<element> v = member(o, key);
  return v && is_number(*v) ? number(*v) : fallback;
}

// The roundabout exit of a maneuver: its "exit" when a whole number of at least 0, otherwise the first.
unsigned long long exit_of(const std::optional<element>& maneuver) {
  if (const std::optional<element> e = maneuver ? member(*maneuver, "exit") : std::nullopt) {
    if (e->type() == element_type::UINT64) return uint64_t(*e);
    if (e->type() == element_type::INT64 && int64_t(*e) >= 0) return static_cast<unsigned long long>(int64_t(*e));
  }
  return 1;
}

RouterStep router_step(element s) {
  const std::optional<element> maneuver = member(s, "maneuver");
  RouterStep r;
  if (maneuver) r.type = text_of(*maneuver, "type"), r.modifier = text_of(*maneuver, "modifier");
  r.name = text_of(s, "name");
  r.ref = listed_of(s, "ref");
  r.destinations = listed_of(s, "destinations");
  r.exits = listed_of(s, "exits");
  r.exit = exit_of(maneuver);
  return r;
}

// Which point a NoSegment refusal names: the index ending "…for coordinate 1", when there is one.
std::optional<unsigned> segment_point(const std::optional<std::string_view>& message) {
  if (!message) return std::nullopt;
  constexpr std::string_view lead = "coordinate ";
  const size_t at = message->rfind(lead);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view digits = message->substr(at + lead.size());
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  unsigned index = 0;
  for (char c : digits) index = index * 10 + static_cast<unsigned>(c - '0');
  return index;
}

struct Refusal {
  std::string_view code, line;
};

// The router's documented codes but NoSegment, whose line names its point.
constexpr Refusal refusals[] = {
    {"NoRoute", "aucune route ne relie ces deux points"},
    {"InvalidQuery", "le service d'itinéraires n'a pas compris la demande"},
    {"TooBig", "la demande est trop volumineuse pour le service d'itinéraires"},
    {"InvalidValue", "un des points demandés n'est pas valable"},
    {"InvalidUrl", "le service d'itinéraires a refusé la demande"},
    {"InvalidService", "le service d'itinéraires a refusé la demande"},
    {"InvalidVersion", "le service d'itinéraires a refusé la demande"},
    {"InvalidOptions", "le service d'itinéraires a refusé la demande"},
};

}  // namespace

std::string refusal_line(std::string_view code, const std::optional<std::string_view>& message) {
  if (code == "NoSegment") {
    const std::optional<unsigned> point = segment_point(message);
    if (point == 0u) return "aucune route n'a été trouvée près du départ";
    if (point == 1u) return "aucune route n'a été trouvée près de la destination";
    return "aucune route n'a été trouvée près de l'un des deux points";
  }
  for (const Refusal& r : refusals)
    if (r.code == code) return std::string(r.line);
  if (message) return cut_text(*message, json_reader::max_message_chars);
  return "Aucun itinéraire trouvé";
}

const char* route_profile(TravelMode mode) {
  switch (mode) {
    case TravelMode::Bike: return "routed-bike";
    case TravelMode::Foot: return "routed-foot";
    case TravelMode::Car: break;
  }
  return "routed-car";
}

std::string route_url(const std::string& base, TravelMode mode, WorldPoint from, WorldPoint to) {
  char coords[200];
  std::snprintf(coords, sizeof coords, "%.6f,%.6f;%.6f,%.6f", lon_of(from), lat_of(from), lon_of(to), lat_of(to));
  return base + route_profile(mode) + "/route/v1/driving/" + coords +
         "?overview=full&geometries=geojson&steps=true&alternatives=true";
}

namespace {

const Failure off_earth{unreadable_phrase, FailureKind::Unusable};

// A [longitude, latitude] pair of numbers; nothing for any other value.
std::optional<std::pair<double, double>> lon_lat(element p) {
  simdjson::dom::array pair;
  if (p.get(pair) || pair.size() < 2) return std::nullopt;
  const element lon = pair.at(0).value_unsafe(), lat = pair.at(1).value_unsafe();
  if (!is_number(lon) || !is_number(lat)) return std::nullopt;
  return std::pair(number(lon), number(lat));
}

// Whether every waypoint's location that is a pair of numbers lies on the Earth.
bool waypoints_on_earth(element answer) {
  simdjson::dom::array waypoints;
  if (const std::optional<element> w = member(answer, "waypoints"); !w || w->get(waypoints)) return true;
  for (element w : waypoints)
    if (const std::optional<element> at = member(w, "location"))
      if (const std::optional<std::pair<double, double>> p = lon_lat(*at); p && !on_earth(p->second, p->first))
        return false;
  return true;
}

// The steps of a leg, told, at their distances from the start before the stretch to the geometry.
double read_steps(element leg, RouteInfo& info) {
  double sum = 0;
  simdjson::dom::array steps;
  const std::optional<element> list = member(leg, "steps");
  if (!list || list->get(steps)) return sum;
  std::vector<RouterStep> told;
  std::vector<double> distances, durations;
  for (element s : steps) {
    told.push_back(router_step(s));
    distances.push_back(number_of(s, "distance", 0.0));
    const std::optional<element> d = member(s, "duration");
    durations.push_back(d && is_number(*d) ? number(*d) : 0.0);
  }
  info.steps.reserve(told.size());
  for (size_t i = 0; i < told.size(); ++i) {
    const double dist = distances[i];
    if (i > 0 && told_before(told[i - 1], told[i])) {  // its roundabout's step told it: its road is that step's
      sum += dist;
      continue;
    }
    Step step;
    step.speed = 9;
    if (durations[i] > 0.5) step.speed = std::clamp(dist / durations[i], 1.0, 36.0);
    const RouterStep* way_out = i + 1 < told.size() && told_before(told[i], told[i + 1]) ? &told[i + 1] : nullptr;
    describe_step(told[i], way_out, step);
    step.at = sum;
    sum += dist;
    info.steps.push_back(std::move(step));
  }
  return sum;
}

// One route of the answer: nothing when it has fewer than two usable coordinates; a coordinate off the
// Earth makes the whole answer unreadable.
Result<std::optional<RouteInfo>> read_route(element r) {
  if (r.type() != element_type::OBJECT) return std::optional<RouteInfo>();
  RouteInfo info;
  std::vector<std::pair<double, double>> coords;  // (lon, lat)
  const std::optional<element> geometry = member(r, "geometry");
  simdjson::dom::array points;
  if (const std::optional<element> c = geometry ? member(*geometry, "coordinates") : std::nullopt;
      c && !c->get(points)) {
    coords.reserve(points.size());
    for (element p : points)
      if (const std::optional<std::pair<double, double>> ll = lon_lat(p)) {
        if (!on_earth(ll->second, ll->first)) return off_earth;
        coords.push_back(*ll);
      }
  }
  if (coords.size() < 2) return std::optional<RouteInfo>();
  info.points.reserve(coords.size());
  info.cumulative.reserve(coords.size());
  for (size_t i = 0; i < coords.size(); ++i) {
    info.points.push_back(world_from_lon_lat(coords[i].first, coords[i].second));
    info.cumulative.push_back(i == 0 ? 0.0
                                     : info.cumulative.back() + haversine(coords[i - 1].second, coords[i - 1].first,
                                                                          coords[i].second, coords[i].first));
  }
  info.length = info.cumulative.back();

  std::optional<element> leg;
  simdjson::dom::array legs;
  if (const std::optional<element> l = member(r, "legs"); l && !l->get(legs) && legs.size() > 0)
    leg = legs.at(0).value_unsafe();
  const double sum = leg ? read_steps(*leg, info) : 0.0;
  if (sum > 0)
    for (Step& st : info.steps) st.at *= info.length / sum;
  if (!info.steps.empty() && info.steps.back().turn == Turn::Arrive) info.steps.back().at = info.length;
  info.duration = number_of(r, "duration", 0.0);
  info.summary = leg ? text_of(*leg, "summary") : std::string();
  return std::optional<RouteInfo>(std::move(info));
}

Result<std::vector<RouteInfo>> read_routes(element answer) {
  const std::optional<std::string_view> code = string_of(member(answer, "code"));
  if (code != "Ok")
    return Failure{refusal_line(code.value_or(""), string_of(member(answer, "message"))), FailureKind::Refused};
  if (!waypoints_on_earth(answer)) return off_earth;
  std::vector<RouteInfo> out;
  simdjson::dom::array routes;
  if (const std::optional<element> list = member(answer, "routes"); list && !list->get(routes)) {
    for (element r : routes) {
      if (out.size() == max_itineraries) break;
      Result<std::optional<RouteInfo>> route = read_route(r);
      if (!route) return route.failure();
      if (route.value()) out.push_back(std::move(*route.value()));
    }
  }
  if (out.empty()) return Failure{"Aucun itinéraire trouvé", FailureKind::Refused};
  return out;
}

}  // namespace

Result<std::vector<RouteInfo>> routes_from_bytes(std::string_view body) {
  Result<element> doc = json_reader::read_document(body);
  if (!doc) return doc.failure();
  return read_routes(doc.value());
}

// The router sends its refusals (NoRoute, NoSegment, InvalidQuery…) with a 4xx status and a body naming
// them: such a body is read like any answer whose "code" is not "Ok". Any other body with a failing
// status is only that status.
Result<std::vector<RouteInfo>> routes_from_answer(Result<HttpAnswer> got) {
  if (!got) return got.failure();
  const long status = got.value().status;
  Result<element> doc = json_reader::read_document(got.value().body);
  got.value().body = std::string();  // the bytes are released once read
  if (status >= 400) {
    const std::optional<std::string_view> code = doc ? string_of(member(doc.value(), "code")) : std::nullopt;
    const bool refusal = code && *code != "Ok";
    if (!refusal) return Failure{status_phrase(status), FailureKind::Refused};
  }
  if (!doc) return doc.failure();
  return read_routes(doc.value());
}
