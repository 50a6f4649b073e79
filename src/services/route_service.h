#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "services/http.h"
#include "services/result.h"
#include "services/route_info.h"
#include "services/travel_mode.h"
#include "services/world_point.h"
#include "route/turn.h"

// The routing profile of a mode of travel.
const char* route_profile(TravelMode mode);

// The routing URL after the base address, coordinates with six decimals, longitude first.
std::string route_url(const std::string& base, TravelMode mode, WorldPoint from, WorldPoint to);

// The Turn of a maneuver modifier ("left", "slight right", "uturn"…); anything else goes straight.
Turn turn_of(std::string_view modifier);

// A step's instruction and turn icon from its maneuver's type and modifier, the road's name and, at a
// roundabout, the exit taken ("1re" for the first, "{n}e" otherwise).
void describe_step(const std::string& type, const std::string& modifier, const std::string& name,
                   unsigned long long exit, Step& step);

// The itineraries of a routing answer's bytes, or why there are none: "réponse illisible" when they are
// not JSON or are JSON the reader does not take (json_reader.h: a byte-order mark, an integer beyond
// 64 bits, a nesting too deep).
Result<std::vector<RouteInfo>> routes_from_bytes(std::string_view answer);

// The router's answer as the route thread gets it, status and body: a 4xx body naming a refusal is read
// as an answer, any other failing status is only that status.
Result<std::vector<RouteInfo>> routes_from_answer(Result<HttpAnswer> got);
