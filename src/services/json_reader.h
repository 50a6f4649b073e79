// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the readers of the services' answers (route_service, place_search) share, on simdjson's DOM: the
// answer's document and the lookups every reader makes. Only the services' sources include it; the
// modules above them see places and itineraries, never JSON.
#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "services/result.h"

namespace json_reader {

using simdjson::dom::element;

// Answers nest a few levels; a document nested deeper than this is unreadable.
inline constexpr size_t max_depth = size_t{1} << 16;

// The bytes as one JSON document, or "réponse illisible" (unreadable_phrase) for whatever simdjson
// refuses: bytes that are not JSON, and a byte-order mark, an integer beyond 64 bits or a nesting deeper
// than max_depth. The document belongs to the calling thread's parser: it lasts until the thread's next
// read_document.
Result<element> read_document(std::string_view bytes);

// The member `key` of `e`; nothing when `e` is not an object or lacks the key. Of a key written twice,
// the last counts.
std::optional<element> member(element e, std::string_view key);

// Whether `e` is a number, and its value as a double (integers converted as C++ converts them).
bool is_number(element e);
double number(element e);

// The text of `v`; nothing when it is absent or not a string.
std::optional<std::string_view> string_of(const std::optional<element>& v);

// How much of a service's text the program keeps, in characters: a name or an address line (OSM caps a
// tag value at 255), and a message. Past them a text would cost the interface dearly, or abort it.
inline constexpr size_t max_name_chars = 255;
inline constexpr size_t max_message_chars = 300;

// `text` whole when it has at most `limit` characters; otherwise its first `limit` − 1 whole characters
// and "…", so that it still has `limit`.
std::string cut_text(std::string_view text, size_t limit);

// A point of an answer is on the Earth: latitude within ±90°, longitude within ±180°.
bool on_earth(double lat, double lon);

}  // namespace json_reader
