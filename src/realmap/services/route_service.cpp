#include "realmap/services/route_service.h"

#include <algorithm>
#include <cstdio>

#include "realmap/services/http.h"
#include "realmap/services/http_errors.h"
#include "realmap/services/jobs.h"
#include "realmap/services/pacing.h"
#include "realmap/services/route_geometry.h"

namespace {

// A member looked up once; nothing when `o` is not an object or lacks the key.
const nlohmann::json* member(const nlohmann::json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

std::string text_of(const nlohmann::json& o, const char* key) {
  const nlohmann::json* v = member(o, key);
  return v && v->is_string() ? v->get_ref<const std::string&>() : std::string();
}

double number_of(const nlohmann::json& o, const char* key, double fallback) {
  const nlohmann::json* v = member(o, key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

// The roundabout exit's ordinal: "1re" for the first, "{n}e" otherwise.
std::string ordinal(const nlohmann::json& maneuver) {
  unsigned long long exit = 1;
  if (const nlohmann::json* found = member(maneuver, "exit")) {
    const nlohmann::json& e = *found;
    if (e.is_number_unsigned())
      exit = e.get<unsigned long long>();
    else if (e.is_number_integer() && e.get<long long>() >= 0)
      exit = static_cast<unsigned long long>(e.get<long long>());
  }
  return exit == 1 ? "1re" : std::to_string(exit) + "e";
}

void step_text(const std::string& type, const std::string& modifier, const std::string& name,
               const nlohmann::json& maneuver, Step& step) {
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
    step.text = "Au rond-point, prenez la " + ordinal(maneuver) + " sortie vers " + name, step.turn = Turn::Right;
  } else {
    // A U-turn keeps the sharp-left icon, but is told as what it is.
    step.turn = turn_of(modifier);
    if (modifier == "uturn")
      step.text = "Faites demi-tour sur " + name;
    else
      step.text = step.turn != Turn::Straight ? phrase(step.turn, name) : "Continuez sur " + name;
  }
}

}  // namespace

const char* route_profile(uint8_t mode) {
  switch (mode) {
    case 1: return "routed-bike";
    case 2: return "routed-foot";
    default: return "routed-car";
  }
}

std::string route_url(const std::string& base, uint8_t mode, WorldPoint from, WorldPoint to) {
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

Result<std::vector<RouteInfo>> parse_routes(const nlohmann::json& answer) {
  const nlohmann::json* code = member(answer, "code");
  if (!code || !code->is_string() || code->get_ref<const std::string&>() != "Ok") {
    if (const nlohmann::json* message = member(answer, "message"); message && message->is_string())
      return Failure{message->get<std::string>()};
    return Failure{"Aucun itinéraire trouvé"};
  }
  static const nlohmann::json nothing;  // stands for an absent maneuver
  std::vector<RouteInfo> out;
  const nlohmann::json* routes = member(answer, "routes");
  if (routes && routes->is_array()) {
    for (const nlohmann::json& r : *routes) {
      if (!r.is_object()) continue;
      RouteInfo info;
      std::vector<std::pair<double, double>> coords;  // (lon, lat)
      const nlohmann::json* geometry = member(r, "geometry");
      const nlohmann::json* list = geometry ? member(*geometry, "coordinates") : nullptr;
      if (list && list->is_array()) {
        coords.reserve(list->size());
        for (const nlohmann::json& c : *list)
          if (c.is_array() && c.size() >= 2 && c[0].is_number() && c[1].is_number())
            coords.emplace_back(c[0].get<double>(), c[1].get<double>());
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

      const nlohmann::json* leg = nullptr;
      if (const nlohmann::json* legs = member(r, "legs"); legs && legs->is_array() && !legs->empty()) leg = &(*legs)[0];
      double sum = 0;
      const nlohmann::json* steps = leg ? member(*leg, "steps") : nullptr;
      if (steps && steps->is_array()) {
        info.steps.reserve(steps->size());
        for (const nlohmann::json& s : *steps) {
          const nlohmann::json* found = member(s, "maneuver");
          const nlohmann::json& maneuver = found ? *found : nothing;
          std::string name = text_of(s, "name");
          if (name.empty()) name = "la route";
          const double dist = number_of(s, "distance", 0.0);
          Step step;
          step.speed = 9;
          if (const nlohmann::json* d = member(s, "duration"); d && d->is_number()) {
            const double duration = d->get<double>();
            if (duration > 0.5) step.speed = std::clamp(dist / duration, 1.0, 36.0);
          }
          step_text(text_of(maneuver, "type"), text_of(maneuver, "modifier"), name, maneuver, step);
          step.at = sum;
          sum += dist;
          info.steps.push_back(std::move(step));
        }
      }
      if (sum > 0)
        for (Step& s : info.steps) s.at *= info.length / sum;
      if (!info.steps.empty() && info.steps.back().turn == Turn::Arrive) info.steps.back().at = info.length;
      info.duration = number_of(r, "duration", 0.0);
      info.summary = leg ? text_of(*leg, "summary") : std::string();
      out.push_back(std::move(info));
    }
  }
  if (out.empty()) return Failure{"Aucun itinéraire trouvé"};
  return out;
}

// The router's answer as the route thread gets it. The router sends its refusals (NoRoute, NoSegment,
// InvalidQuery…) with a 4xx status and a body naming them: such a body is read like any answer whose
// "code" is not "Ok". Any other body with a failing status is only that status.
Result<std::vector<RouteInfo>> routes_from_answer(Result<HttpAnswer> got) {
  if (!got) return Failure{got.error()};
  const long status = got.value().status;
  Result<nlohmann::json> doc = parse_json(std::move(got.value().body));
  if (status >= 400) {
    const nlohmann::json* code = doc ? member(doc.value(), "code") : nullptr;
    const bool refusal = code && code->is_string() && code->get_ref<const std::string&>() != "Ok";
    if (!refusal) return Failure{status_phrase(status)};
  }
  if (!doc) return Failure{doc.error()};
  return parse_routes(doc.value());
}
