// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/http.h"
#include "services/result.h"
#include "services/route_info.h"
#include "services/route_steps.h"
#include "services/travel_mode.h"
#include "services/world_point.h"

// The most itineraries an answer gives the program: the router's first and two alternatives, as many as
// the panel lists and the map sets a badge on.
inline constexpr size_t max_itineraries = 3;

// The routing profile of a mode of travel.
const char* route_profile(TravelMode mode);

// The routing URL after the base address, coordinates with six decimals, longitude first.
std::string route_url(const std::string& base, TravelMode mode, WorldPoint from, WorldPoint to);

// The French line of a router's refusal (its "code", and its "message" for the point it names), put after
// "Itinéraire impossible : ". A code the program does not know shows the router's own message, cut at
// json_reader::max_message_chars; without one, "Aucun itinéraire trouvé".
std::string refusal_line(std::string_view code, const std::optional<std::string_view>& message);

// The itineraries of a routing answer's bytes, at most max_itineraries of them, or why there are none:
// "réponse illisible" when they are not JSON or are JSON the reader does not take (json_reader.h: a
// byte-order mark, an integer beyond 64 bits, a nesting too deep), or when a point of the geometry or a
// waypoint is off the Earth (beyond ±90° of latitude, ±180° of longitude). Texts are cut where they are
// read (json_reader.h); a roundabout's exit that its roundabout step told is not a step of its own.
Result<std::vector<RouteInfo>> routes_from_bytes(std::string_view answer);

// The router's answer as the route thread gets it, status and body: a 4xx body naming a refusal is read
// as an answer, any other failing status is only that status.
Result<std::vector<RouteInfo>> routes_from_answer(Result<HttpAnswer> got);
