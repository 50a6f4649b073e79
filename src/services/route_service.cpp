#include "services/route_service.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "services/http.h"
#include "services/http_errors.h"
#include "services/json_reader.h"
#include "services/route_geometry.h"

namespace {

using json_reader::element;
using json_reader::is_number;
using json_reader::member;
using json_reader::number;
using json_reader::string_of;
using simdjson::dom::element_type;

std::string text_of(element o, std::string_view key) { return std::string(string_of(member(o, key)).value_or("")); }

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

}  // namespace

void describe_step(const std::string& type, const std::string& modifier, const std::string& name,
                   unsigned long long exit, Step& step) {
  if (type == "depart") {
    step.text = "Partez sur " + name, step.turn = Turn::Straight;
  } else if (type == "arrive") {
    step.text = "Vous êtes arrivé à destination", step.turn = Turn::Arrive;
  } else if (type == "fork") {
    step.text = "À l'embranchement, restez sur " + name, step.turn = turn_of(modifier);
  } else if (type == "merge") {
    step.text = "Insérez-vous sur " + name, step.turn = turn_of(modifier);
  } else if (type == "on ramp") {
    step.text = "Prenez la bretelle vers " + name, step.turn = turn_of(modifier);
  } else if (type == "off ramp") {
    step.text = "Prenez la sortie vers " + name, step.turn = turn_of(modifier);
  } else if (type == "roundabout" || type == "rotary") {
    const std::string ordinal = exit == 1 ? "1re" : std::to_string(exit) + "e";
    step.text = "Au rond-point, prenez la " + ordinal + " sortie vers " + name, step.turn = Turn::Right;
  } else {
    // A U-turn keeps the sharp-left icon, but is told as what it is.
    step.turn = turn_of(modifier);
    if (modifier == "uturn")
      step.text = "Faites demi-tour sur " + name;
    else
      step.text = step.turn != Turn::Straight ? phrase(step.turn, name) : "Continuez sur " + name;
  }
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

Turn turn_of(std::string_view m) {
  if (m == "left") return Turn::Left;
  if (m == "right") return Turn::Right;
  if (m == "slight left") return Turn::SlightLeft;
  if (m == "slight right") return Turn::SlightRight;
  if (m == "sharp left" || m == "uturn") return Turn::SharpLeft;
  if (m == "sharp right") return Turn::SharpRight;
  return Turn::Straight;
}

namespace {

Result<std::vector<RouteInfo>> read_routes(element answer) {
  const std::optional<std::string_view> code = string_of(member(answer, "code"));
  if (code != "Ok") {
    if (const std::optional<std::string_view> message = string_of(member(answer, "message")))
      return Failure{std::string(*message)};
    return Failure{"Aucun itinéraire trouvé"};
  }
  std::vector<RouteInfo> out;
  simdjson::dom::array routes;
  if (const std::optional<element> list = member(answer, "routes"); list && !list->get(routes)) {
    for (element r : routes) {
      if (r.type() != element_type::OBJECT) continue;
      RouteInfo info;
      std::vector<std::pair<double, double>> coords;  // (lon, lat)
      const std::optional<element> geometry = member(r, "geometry");
      simdjson::dom::array points;
      if (const std::optional<element> c = geometry ? member(*geometry, "coordinates") : std::nullopt;
          c && !c->get(points)) {
        coords.reserve(points.size());
        for (element p : points) {
          simdjson::dom::array pair;
          if (p.get(pair) || pair.size() < 2) continue;
          const element lon = pair.at(0).value_unsafe(), lat = pair.at(1).value_unsafe();
          if (is_number(lon) && is_number(lat)) coords.emplace_back(number(lon), number(lat));
        }
      }
      if (coords.size() < 2) continue;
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
      double sum = 0;
      simdjson::dom::array steps;
      if (const std::optional<element> st = leg ? member(*leg, "steps") : std::nullopt; st && !st->get(steps)) {
        info.steps.reserve(steps.size());
        for (element s : steps) {
          const std::optional<element> maneuver = member(s, "maneuver");
          std::string name = text_of(s, "name");
          if (name.empty()) name = "la route";
          const double dist = number_of(s, "distance", 0.0);
          Step step;
          step.speed = 9;
          if (const std::optional<element> d = member(s, "duration"); d && is_number(*d)) {
            const double duration = number(*d);
            if (duration > 0.5) step.speed = std::clamp(dist / duration, 1.0, 36.0);
          }
          describe_step(maneuver ? text_of(*maneuver, "type") : std::string(),
                        maneuver ? text_of(*maneuver, "modifier") : std::string(), name, exit_of(maneuver), step);
          step.at = sum;
          sum += dist;
          info.steps.push_back(std::move(step));
        }
      }
      if (sum > 0)
        for (Step& st : info.steps) st.at *= info.length / sum;
      if (!info.steps.empty() && info.steps.back().turn == Turn::Arrive) info.steps.back().at = info.length;
      info.duration = number_of(r, "duration", 0.0);
      info.summary = leg ? text_of(*leg, "summary") : std::string();
      out.push_back(std::move(info));
    }
  }
  if (out.empty()) return Failure{"Aucun itinéraire trouvé"};
  return out;
}

}  // namespace

Result<std::vector<RouteInfo>> routes_from_bytes(std::string_view body) {
  Result<element> doc = json_reader::read_document(body);
  if (!doc) return Failure{doc.error()};
  return read_routes(doc.value());
}

// The router's answer as the route thread gets it. The router sends its refusals (NoRoute, NoSegment,
// InvalidQuery…) with a 4xx status and a body naming them: such a body is read like any answer whose
// "code" is not "Ok". Any other body with a failing status is only that status.
Result<std::vector<RouteInfo>> routes_from_answer(Result<HttpAnswer> got) {
  if (!got) return Failure{got.error()};
  const long status = got.value().status;
  Result<element> doc = json_reader::read_document(got.value().body);
  got.value().body = std::string();  // the bytes are released once read
  if (status >= 400) {
    const std::optional<std::string_view> code = doc ? string_of(member(doc.value(), "code")) : std::nullopt;
    const bool refusal = code && *code != "Ok";
    if (!refusal) return Failure{status_phrase(status)};
  }
  if (!doc) return Failure{doc.error()};
  return read_routes(doc.value());
}
