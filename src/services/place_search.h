#pragma once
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

// The geocoder's search and reverse URLs after the base address.
std::string search_url(const std::string& base, std::string_view trimmed_query, WorldPoint view_center);
std::string reverse_url(const std::string& base, double lat, double lon);

// The readers of the geocoder's answers, from their bytes; what is not JSON, or JSON the reader does
// not take (json_reader.h: a byte-order mark, an integer beyond 64 bits, a nesting too deep), is
// "réponse illisible".

// One search result object as a place; nothing when it is unreadable or has no usable "lat"/"lon" strings.
std::optional<PlaceHit> place_from_result(std::string_view object);
// Every usable result of a search answer, in order; an answer that is not an array has none.
Result<std::vector<PlaceHit>> places_from_bytes(std::string_view answer);
// A search answer as the search thread gets it: a failed transfer's phrase passes through.
Result<std::vector<PlaceHit>> places_from_answer(const Result<std::string>& got);

// The label a reverse answer gives: its display text's first three comma-separated pieces; nothing when
// the answer is unreadable or has no display text.
std::optional<std::string> label_from_bytes(std::string_view answer);
// A reverse answer as the lookup thread gets it: nothing when the transfer failed.
std::optional<std::string> label_from_answer(const Result<std::string>& got);
// A reverse label names a picked place: its first piece, trimmed, is the name, the others the address line.
void rename_from_label(PlaceHit& place, std::string_view label);

// "{lat}, {lon}" with five decimals each.
std::string coordinates_text(WorldPoint p);

// A point picked on the map before any answer names it: "Lieu sélectionné", its coordinates below.
PlaceHit picked_point(WorldPoint p);

