// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/service_config.h"

// Loopback stand-ins of the geocoder and the router on a free port of 127.0.0.1, answering in the
// services' own shapes: Nominatim's "/search" and "/reverse" (jsonv2, "lat"/"lon" as strings) and OSRM's
// "/routed-{car,bike,foot}/route/v1/driving/{lon},{lat};{lon},{lat}" (GeoJSON geometry, roundabout steps
// with "exit", unnamed steps, integers where a float is usual). Tile paths are answered 404.
// Every request is recorded with its headers and the moment it arrived.
class ServiceStubs {
 public:
  struct Request {
    std::string target;        // path and query, as sent
    httplib::Headers headers;  // as sent, without the library's own entries
    std::chrono::steady_clock::time_point at;  // when it had been read whole
  };

  ServiceStubs();
  ~ServiceStubs();
  ServiceStubs(const ServiceStubs&) = delete;
  ServiceStubs& operator=(const ServiceStubs&) = delete;

  // The four base addresses, all on this server.
  ServiceUrls urls() const;

  std::vector<Request> requests() const;
  // Those whose target begins with `prefix`.
  std::vector<Request> requests_to(std::string_view prefix) const;

  // Search (or route) answers wait while held; releasing (or the destructor) lets them go.
  void hold_search(bool held);
  void hold_routes(bool held);
  void hold_reverse(bool held);

  // From now on, requests whose path begins with `path` get exactly these bytes, whatever they ask,
  // with this status and type (the real router sends its refusals as 400 with a JSON body), and these
  // header fields (a loaded service's Retry-After).
  void set_raw(std::string path, std::string body, int status = 200, std::string type = "application/json",
               httplib::Headers headers = {});

  // What the stand-ins answer from now on.
  void set_search(nlohmann::json answer);
  void set_reverse(nlohmann::json answer);
  // One itinerary per duration, from the requested start to the requested destination.
  void set_route_durations(std::vector<double> seconds);

  // The default search answer: three places in Paris, the last without "name".
  static nlohmann::json paris_places();

 private:
  void search(const httplib::Request& req, httplib::Response& res);
  void route(const httplib::Request& req, httplib::Response& res);
  nlohmann::json routes_between(double lon1, double lat1, double lon2, double lat2) const;

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  bool routes_held_ = false;
  bool reverse_held_ = false;
  struct Raw {
    std::string path, body;
    int status;
    std::string type;
    httplib::Headers headers;
  };
  std::vector<Raw> raw_;
  bool stopping_ = false;
  std::vector<Request> requests_;
  nlohmann::json search_;
  nlohmann::json reverse_;
  std::vector<double> durations_{600, 640};
};
