#include "services/place_search.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/utf8.h"
#include "services/json_reader.h"

namespace {

using json_reader::element;
using json_reader::member;
using json_reader::string_of;

std::vector<std::string_view> split_commas(std::string_view s) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    size_t comma = s.find(',', start);
    pieces.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return pieces;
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

std::optional<PlaceHit> place_of(element o) {
  if (o.type() != simdjson::dom::element_type::OBJECT) return std::nullopt;
  const std::optional<double> lat = decimal(member(o, "lat")), lon = decimal(member(o, "lon"));
  if (!lat || !lon) return std::nullopt;
  const std::vector<std::string_view> pieces = split_commas(string_of(member(o, "display_name")).value_or(""));
  PlaceHit hit;
  if (const std::optional<std::string_view> name = string_of(member(o, "name")); name && !name->empty())
    hit.name = std::string(*name);
  else
    hit.name = std::string(trim(pieces[0]));
  for (size_t i = 1; i < pieces.size() && i <= 4; ++i) {
    if (i > 1) hit.detail += ", ";
    hit.detail += trim(pieces[i]);
  }
  if (const std::optional<std::string_view> type = string_of(member(o, "type"))) {
    hit.category = std::string(*type);
    for (char& ch : hit.category)
      if (ch == '_') ch = ' ';
  }
  hit.pos = world_from_lon_lat(*lon, *lat);
  return hit;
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
  return base + "/search?q=" + percent_encode(trimmed_query) + "&format=jsonv2&limit=8&accept-language=fr&viewbox=" +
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
  return doc ? place_of(doc.value()) : std::nullopt;
}

Result<std::vector<PlaceHit>> places_from_bytes(std::string_view answer) {
  const Result<element> doc = json_reader::read_document(answer);
  if (!doc) return Failure{doc.error()};
  std::vector<PlaceHit> out;
  simdjson::dom::array results;
  if (doc.value().get(results)) return out;
  for (element result : results)
    if (std::optional<PlaceHit> hit = place_of(result)) out.push_back(std::move(*hit));
  return out;
}

Result<std::vector<PlaceHit>> places_from_answer(const Result<std::string>& got) {
  if (!got) return Failure{got.error()};
  return places_from_bytes(got.value());
}

std::optional<std::string> label_from_bytes(std::string_view answer) {
  const Result<element> doc = json_reader::read_document(answer);
  const std::optional<std::string_view> display = doc ? string_of(member(doc.value(), "display_name")) : std::nullopt;
  if (!display) return std::nullopt;
  const std::vector<std::string_view> pieces = split_commas(*display);
  std::string label;
  for (size_t i = 0; i < pieces.size() && i < 3; ++i) {
    if (i > 0) label += ",";
    label += pieces[i];
  }
  return label;
}

std::optional<std::string> label_from_answer(const Result<std::string>& got) {
  return got ? label_from_bytes(got.value()) : std::nullopt;
}

void rename_from_label(PlaceHit& place, std::string_view label) {
  std::vector<std::string_view> pieces = split_commas(label);
  place.name = std::string(trim(pieces[0]));
  place.detail.clear();
  for (size_t i = 1; i < pieces.size(); ++i) {
    if (i > 1) place.detail += ", ";
    place.detail += trim(pieces[i]);
  }
}
