#pragma once
// The route reader as it was written on nlohmann_json's document, kept as the reference of the route fuzzer
// and benchmark: today's reader must give every answer the same itineraries, texts and failures.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/result.h"
#include "services/route_geometry.h"
#include "services/route_info.h"
#include "services/route_service.h"

namespace former {

// A member looked up once; nothing when `o` is not an object or lacks the key.
inline const nlohmann::json* member(const nlohmann::json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

inline std::string text_of(const nlohmann::json& o, const char* key) {
  const nlohmann::json* v = member(o, key);
  return v && v->is_string() ? v->get_ref<const std::string&>() : std::string();
}

inline double number_of(const nlohmann::json& o, const char* key, double fallback) {
  const nlohmann::json* v = member(o, key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

// The roundabout exit as the former reader took it; the instruction itself is describe_step's.
inline unsigned long long exit_of(const nlohmann::json& maneuver) {
  unsigned long long exit = 1;
  if (const nlohmann::json* found = member(maneuver, "exit")) {
    const nlohmann::json& e = *found;
    if (e.is_number_unsigned())
      exit = e.get<unsigned long long>();
    else if (e.is_number_integer() && e.get<long long>() >= 0)
      exit = static_cast<unsigned long long>(e.get<long long>());
  }
  return exit;
}

inline Result<std::vector<RouteInfo>> former_parse_routes(const nlohmann::json& answer) {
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
          describe_step(text_of(maneuver, "type"), text_of(maneuver, "modifier"), name, exit_of(maneuver), step);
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

}  // namespace former
