// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/place_search.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/utf8.h"
#include "services/http_errors.h"
#include "services/json_reader.h"
#include "services/place_categories.h"

namespace {

using json_reader::cut_text;
using json_reader::element;
using json_reader::max_name_chars;
using json_reader::member;
using json_reader::string_of;

// The first `most` comma-separated pieces of `s` (every piece when `most` is 0): a display text may hold
// many more than a place shows.
std::vector<std::string_view> split_commas(std::string_view s, size_t most = 0) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (most == 0 || pieces.size() < most) {
    size_t comma = s.find(',', start);
    pieces.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return pieces;
}

// Pieces `from` to `to` (excluded) of `pieces`, each trimmed, joined with ", ", cut as an address line.
std::string address_line(const std::vector<std::string_view>& pieces, size_t from, size_t to) {
  std::string line;
  for (size_t i = from; i < pieces.size() && i < to; ++i) {
    if (i > from) line += ", ";
    line += trim(pieces[i]);
  }
  return cut_text(line, max_name_chars);
}

// A decimal number written as a string, the whole string; nothing for anything else or a value that is
// not finite.
std::optional<double> decimal(const std::optional<element>& v) {
  const std::optional<std::string_view> s = string_of(v);
  if (!s || s->empty()) return std::nullopt;
  double out = 0;
  auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
  if (ec != std::errc() || end != s->data() + s->size() || !std::isfinite(out)) return std::nullopt;
  return out;
}

// An object's position: nothing without usable "lat"/"lon" strings, "réponse illisible" off the Earth.
Result<std::optional<WorldPoint>> position_of(element o) {
  const std::optional<double> lat = decimal(member(o, "lat")), lon = decimal(member(o, "lon"));
  if (!lat || !lon) return std::optional<WorldPoint>();
  if (!json_reader::on_earth(*lat, *lon)) return Failure{unreadable_phrase, FailureKind::Unusable};
  return std::optional<WorldPoint>(world_from_lon_lat(*lon, *lat));
}

// One search result: nothing when it is no object or has no usable position; a position off the Earth
// makes the whole answer unreadable.
Result<std::optional<PlaceHit>> place_of(element o) {
  if (o.type() != simdjson::dom::element_type::OBJECT) return std::optional<PlaceHit>();
  const Result<std::optional<WorldPoint>> pos = position_of(o);
  if (!pos) return pos.failure();
  if (!pos.value()) return std::optional<PlaceHit>();
  const std::vector<std::string_view> pieces =
      split_commas(string_of(member(o, "display_name")).value_or(""), detail_pieces + 1);
  PlaceHit hit;
  if (const std::optional<std::string_view> name = string_of(member(o, "name")); name && !name->empty())
    hit.name = cut_text(*name, max_name_chars);
  else
    hit.name = cut_text(trim(pieces[0]), max_name_chars);
  hit.detail = address_line(pieces, 1, detail_pieces + 1);
  if (const std::optional<std::string_view> type = string_of(member(o, "type"))) {
    // jsonv2 names the class "category", the older json "class".
    std::optional<std::string_view> cls = string_of(member(o, "category"));
    if (!cls) cls = string_of(member(o, "class"));
    hit.category = place_category(cls.value_or(""), *type);
  }
  hit.pos = *pos.value();
  return std::optional<PlaceHit>(std::move(hit));
}

}  // namespace

std::string percent_encode(std::string_view text) {
  // Every byte but A–Z a–z 0–9 - . _ ~ as %XX in upper-case hex, as libcurl's escaping wrote it; a text
  // over 1 MiB gives nothing, as before.
  if (text.size() > 1u << 20) return {};
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string shortest_decimal(double value) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string search_url(const std::string& base, std::string_view trimmed_query, WorldPoint c) {
  const double lon = lon_of(c), lat = lat_of(c);
  return base + "/search?q=" + percent_encode(trimmed_query) + "&format=jsonv2&limit=" +
         std::to_string(max_search_results) + "&accept-language=fr&viewbox=" +
         shortest_decimal(lon - 0.3) + "," + shortest_decimal(lat + 0.2) + "," + shortest_decimal(lon + 0.3) + "," +
         shortest_decimal(lat - 0.2);
}

std::string reverse_url(const std::string& base, double lat, double lon) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "/reverse?lat=%.6f&lon=%.6f&format=jsonv2&zoom=18&accept-language=fr", lat, lon);
  return base + buf;
}

std::string coordinates_text(WorldPoint p) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%.5f, %.5f", lat_of(p), lon_of(p));
  return buf;
}

PlaceHit picked_point(WorldPoint p) { return PlaceHit{"Lieu sélectionné", coordinates_text(p), "", p}; }

std::optional<PlaceHit> place_from_result(std::string_view object) {
  const Result<element> doc = json_reader::read_document(object);
  if (!doc) return std::nullopt;
  Result<std::optional<PlaceHit>> hit = place_of(doc.value());
  return hit ? std::move(hit.value()) : std::nullopt;
}

Result<std::vector<PlaceHit>> places_from_bytes(std::string_view answer) {
  const Result<element> doc = json_reader::read_document(answer);
  if (!doc) return doc.failure();
  std::vector<PlaceHit> out;
  simdjson::dom::array results;
  if (doc.value().get(results)) return out;
  for (element result : results) {
    if (out.size() == max_search_results) break;
    Result<std::optional<PlaceHit>> hit = place_of(result);
    if (!hit) return hit.failure();
    if (hit.value()) out.push_back(std::move(*hit.value()));
  }
  return out;
}

Result<std::vector<PlaceHit>> places_from_answer(const Result<std::string>& got) {
  if (!got) return got.failure();
  return places_from_bytes(got.value());
}

std::string search_failure_line(const Failure& failure) {
  if (failure.kind == FailureKind::Saturated) return failure.text;
  std::string line = "Recherche impossible (" + failure.text + ").";
  if (failure.kind == FailureKind::Transport) line += " Vérifiez la connexion internet.";
  return line;
}

std::optional<std::string> label_from_bytes(std::string_view answer) {
  const Result<element> doc = json_reader::read_document(answer);
  if (!doc) return std::nullopt;
  const std::optional<std::string_view> display = string_of(member(doc.value(), "display_name"));
  if (!display || !position_of(doc.value())) return std::nullopt;
  const std::vector<std::string_view> pieces = split_commas(*display, label_pieces);
  std::string label;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) label += ",";
    label += cut_text(pieces[i], max_name_chars);
  }
  return label;
}

std::optional<std::string> label_from_answer(const Result<std::string>& got) {
  return got ? label_from_bytes(got.value()) : std::nullopt;
}

void rename_from_label(PlaceHit& place, std::string_view label) {
  const std::vector<std::string_view> pieces = split_commas(label);
  place.name = cut_text(trim(pieces[0]), max_name_chars);
  place.detail = address_line(pieces, 1, pieces.size());
}
