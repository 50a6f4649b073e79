// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/place_hit.h"
#include "services/result.h"
#include "services/world_point.h"

// Percent-encoding of a query, byte by byte over its UTF-8 form: A–Z a–z 0–9 - . _ ~ stay.
std::string percent_encode(std::string_view text);

// The shortest decimal text that reads back as the same double, never with an exponent.
std::string shortest_decimal(double value);

// How many results a search asks for ("limit"), and so the most its answer gives the program.
inline constexpr size_t max_search_results = 8;
// A result's address line is pieces two to five of its display text; a reverse label is its first three.
inline constexpr size_t detail_pieces = 4;
inline constexpr size_t label_pieces = 3;

// The geocoder's search and reverse URLs after the base address.
std::string search_url(const std::string& base, std::string_view trimmed_query, WorldPoint view_center);
std::string reverse_url(const std::string& base, double lat, double lon);

// The readers of the geocoder's answers, from their bytes; what is not JSON, or JSON the reader does
// not take (json_reader.h: a byte-order mark, an integer beyond 64 bits, a nesting too deep), is
// "réponse illisible", and so is a position off the Earth (beyond ±90° of latitude, ±180° of longitude).
// Every text is cut where it is read (json_reader.h: names and address lines at max_name_chars), and a
// category is French where the table of place_categories.h knows its class and type.

// One search result object as a place; nothing when it is unreadable or has no usable "lat"/"lon" strings.
std::optional<PlaceHit> place_from_result(std::string_view object);
// The usable results of a search answer, in order, the first max_search_results of them; an answer that
// is not an array has none.
Result<std::vector<PlaceHit>> places_from_bytes(std::string_view answer);
// A search answer as the search thread gets it: a failed transfer's phrase passes through.
Result<std::vector<PlaceHit>> places_from_answer(const Result<std::string>& got);

// The search's status line for a failure: the connection is worth checking only when the transport
// failed, not when the geocoder refused or sent what cannot be used.
std::string search_failure_line(const Failure& failure);

// The label a reverse answer gives: its display text's first three comma-separated pieces; nothing when
// the answer is unreadable, is off the Earth or has no display text.
std::optional<std::string> label_from_bytes(std::string_view answer);
// A reverse answer as the lookup thread gets it: nothing when the transfer failed.
std::optional<std::string> label_from_answer(const Result<std::string>& got);
// A reverse label names a picked place: its first piece, trimmed, is the name, the others the address line.
void rename_from_label(PlaceHit& place, std::string_view label);

// "{lat}, {lon}" with five decimals each.
std::string coordinates_text(WorldPoint p);

// A point picked on the map before any answer names it: "Lieu sélectionné", its coordinates below.
PlaceHit picked_point(WorldPoint p);

