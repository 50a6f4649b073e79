// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/service_stubs.h"

#include <chrono>
#include <cmath>
#include <regex>

#include "services/service_pause.h"

using nlohmann::json;

namespace {

bool is_library_header(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// A number the way OSRM writes it: an integer when it has no fraction.
json number(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) return static_cast<long long>(v);
  return v;
}

double metres(double lon1, double lat1, double lon2, double lat2) {
  const double rad = 0.017453292519943295;
  const double s = std::sin((lat2 - lat1) * rad / 2), t = std::sin((lon2 - lon1) * rad / 2);
  return 12742000.0 * std::asin(std::sqrt(s * s + std::cos(lat1 * rad) * std::cos(lat2 * rad) * t * t));
}

json place(const char* lat, const char* lon, const char* name, const char* display, const char* category,
           const char* type) {
  json p = {{"place_id", 100}, {"licence", "Data © OpenStreetMap contributors"}, {"osm_type", "way"},
            {"lat", lat},      {"lon", lon},                                   {"category", category},
            {"type", type},    {"place_rank", 30},                             {"importance", 0.5},
            {"display_name", display},
            {"boundingbox", {lat, lat, lon, lon}}};
  if (name) p["name"] = name;
  return p;
}

}  // namespace

json ServiceStubs::paris_places() {
  return json::array({
      place("48.8606111", "2.337644", "Musée du Louvre",
            "Musée du Louvre, Rue de Rivoli, Quartier Saint-Germain-l'Auxerrois, Paris 1er Arrondissement, Paris, "
            "Île-de-France, France métropolitaine, 75001, France",
            "tourism", "museum"),
      place("48.8529372", "2.3500501", "Cathédrale Notre-Dame de Paris",
            "Cathédrale Notre-Dame de Paris, 6, Parvis Notre-Dame - Place Jean-Paul II, Quartier Notre-Dame, Paris, "
            "Île-de-France, France",
            "amenity", "place_of_worship"),
      place("48.8462217", "2.3371605", nullptr,
            "Jardin du Luxembourg, Rue de Médicis, Quartier de l'Odéon, Paris 6e Arrondissement, Paris, "
            "Île-de-France, France",
            "leisure", "park"),
  });
}

ServiceStubs::ServiceStubs()
    : search_(paris_places()),
      reverse_({{"place_id", 7},
                {"lat", "48.8565"},
                {"lon", "2.3524"},
                {"type", "townhall"},
                {"display_name",
                 "Hôtel de Ville, Place de l'Hôtel de Ville, Quartier Saint-Merri, Paris 4e Arrondissement, Paris, "
                 "France"}}) {
  server_.set_keep_alive_timeout(1);
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    Request r;
    r.at = std::chrono::steady_clock::now();
    r.target = req.target;
    for (const auto& [name, value] : req.headers)
      if (!is_library_header(name)) r.headers.emplace(name, value);
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(r));
    for (const Raw& raw : raw_)
      if (req.path.starts_with(raw.path)) {
        res.status = raw.status;
        for (const auto& [name, value] : raw.headers) res.set_header(name, value);
        res.set_content(raw.body, raw.type);
        return httplib::Server::HandlerResponse::Handled;
      }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_.Get("/search", [this](const httplib::Request& req, httplib::Response& res) { search(req, res); });
  server_.Get("/reverse", [this](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !reverse_held_ || stopping_; });
    res.set_content(reverse_.dump(), "application/json");
  });
  server_.Get(R"(/routed-(car|bike|foot)/route/v1/driving/.*)",
              [this](const httplib::Request& req, httplib::Response& res) { route(req, res); });
  server_.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  port_ = server_.bind_to_any_port("127.0.0.1");
  host_pauses().forget(url_authority(urls().geocoder));  // a port an earlier stand-in had is a new service
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // One request before any test traffic: the server's first connection costs it more than the others
  // (its worker threads start on it), which would skew when the test's first request is seen to arrive.
  httplib::Client("127.0.0.1", port_).Get("/hello");
  std::lock_guard lock(mutex_);
  requests_.clear();
}

ServiceStubs::~ServiceStubs() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

ServiceUrls ServiceStubs::urls() const {
  const std::string base = "http://127.0.0.1:" + std::to_string(port_);
  return ServiceUrls{base + "/", base + "/", base, base + "/"};
}

std::vector<ServiceStubs::Request> ServiceStubs::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<ServiceStubs::Request> ServiceStubs::requests_to(std::string_view prefix) const {
  std::vector<Request> out;
  for (Request& r : requests())
    if (std::string_view(r.target).starts_with(prefix)) out.push_back(std::move(r));
  return out;
}

void ServiceStubs::hold_search(bool held) {
  {
    std::lock_guard lock(mutex_);
    held_ = held;
  }
  released_.notify_all();
}

void ServiceStubs::hold_routes(bool held) {
  {
    std::lock_guard lock(mutex_);
    routes_held_ = held;
  }
  released_.notify_all();
}

void ServiceStubs::hold_reverse(bool held) {
  {
    std::lock_guard lock(mutex_);
    reverse_held_ = held;
  }
  released_.notify_all();
}

void ServiceStubs::set_raw(std::string path, std::string body, int status, std::string type,
                           httplib::Headers headers) {
  std::lock_guard lock(mutex_);
  raw_.push_back(Raw{std::move(path), std::move(body), status, std::move(type), std::move(headers)});
}

void ServiceStubs::set_search(json answer) {
  std::lock_guard lock(mutex_);
  search_ = std::move(answer);
}

void ServiceStubs::set_reverse(json answer) {
  std::lock_guard lock(mutex_);
  reverse_ = std::move(answer);
}

void ServiceStubs::set_route_durations(std::vector<double> seconds) {
  std::lock_guard lock(mutex_);
  durations_ = std::move(seconds);
}

void ServiceStubs::search(const httplib::Request&, httplib::Response& res) {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [this] { return !held_ || stopping_; });
  res.set_content(search_.dump(), "application/json");
}

void ServiceStubs::route(const httplib::Request& req, httplib::Response& res) {
  static const std::regex coords(R"(/driving/(-?[0-9.]+),(-?[0-9.]+);(-?[0-9.]+),(-?[0-9.]+)$)");
  std::smatch m;
  if (!std::regex_search(req.path, m, coords)) {
    res.status = 400;
    res.set_content(R"({"code":"InvalidUrl","message":"URL string malformed"})", "application/json");
    return;
  }
  json answer = routes_between(std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]));
  {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !routes_held_ || stopping_; });
  }
  res.set_content(answer.dump(), "application/json");
}

// Each itinerary runs from the start to a corner and on to the destination, every other one by the
// opposite corner: a depart, a left turn onto an unnamed road, a roundabout with its exit, an arrival.
json ServiceStubs::routes_between(double lon1, double lat1, double lon2, double lat2) const {
  std::vector<double> durations;
  {
    std::lock_guard lock(mutex_);
    durations = durations_;
  }
  json routes = json::array();
  for (size_t i = 0; i < durations.size(); ++i) {
    const double clon = i % 2 ? lon1 : lon2, clat = i % 2 ? lat2 : lat1;
    const double d1 = std::round(metres(lon1, lat1, clon, clat)), d2 = std::round(metres(clon, clat, lon2, lat2));
    const double total = durations[i];
    json steps = json::array({
        {{"maneuver", {{"type", "depart"}, {"bearing_after", 90}, {"location", {lon1, lat1}}}},
         {"name", "Rue de Rivoli"}, {"mode", "driving"}, {"distance", number(d1 / 2)}, {"duration", number(total / 4)}},
        {{"maneuver", {{"type", "turn"}, {"modifier", "left"}, {"location", {lon1, lat1}}}},
         {"name", ""}, {"mode", "driving"}, {"distance", number(d1 / 2)}, {"duration", number(total / 4)}},
        {{"maneuver", {{"type", "roundabout"}, {"modifier", "right"}, {"exit", 2}, {"location", {clon, clat}}}},
         {"name", "Boulevard de Sébastopol"}, {"mode", "driving"}, {"distance", number(d2)},
         {"duration", number(total / 2)}},
        {{"maneuver", {{"type", "arrive"}, {"location", {lon2, lat2}}}},
         {"name", "Boulevard de Sébastopol"}, {"mode", "driving"}, {"distance", 0}, {"duration", 0}},
    });
    json leg = {{"steps", steps}, {"summary", i % 2 ? "Rue de Rennes" : "Rue de Rivoli, Boulevard de Sébastopol"},
                {"weight", number(total)}, {"duration", number(total)}, {"distance", number(d1 + d2)}};
    routes.push_back({{"geometry", {{"type", "LineString"}, {"coordinates", {{lon1, lat1}, {clon, clat}, {lon2, lat2}}}}},
                      {"legs", {leg}},
                      {"weight_name", "routability"},
                      {"weight", number(total)},
                      {"duration", number(total)},
                      {"distance", number(d1 + d2)}});
  }
  return {{"code", "Ok"},
          {"routes", routes},
          {"waypoints", {{{"hint", "x"}, {"distance", 1.5}, {"name", "Rue de Rivoli"}, {"location", {lon1, lat1}}},
                         {{"hint", "y"}, {"distance", 2.5}, {"name", ""}, {"location", {lon2, lat2}}}}}};
}
