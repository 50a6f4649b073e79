#include "services/place_search.h"


#include <charconv>
#include <cmath>
#include <cstdio>

#include "services/http.h"
#include "services/http_errors.h"
#include "services/jobs.h"
#include "services/pacing.h"
#include "common/utf8.h"

namespace {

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

std::optional<double> decimal(const nlohmann::json& v) {
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.get_ref<const std::string&>();
  double out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(out)) return std::nullopt;
  return out;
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

std::optional<PlaceHit> place_from_result(const nlohmann::json& o) {
  if (!o.is_object()) return std::nullopt;
  auto lat = o.contains("lat") ? decimal(o["lat"]) : std::nullopt;
  auto lon = o.contains("lon") ? decimal(o["lon"]) : std::nullopt;
  if (!lat || !lon) return std::nullopt;
  std::string display = o.contains("display_name") && o["display_name"].is_string() ? o["display_name"].get<std::string>() : "";
  std::vector<std::string_view> pieces = split_commas(display);
  PlaceHit hit;
  if (o.contains("name") && o["name"].is_string() && !o["name"].get_ref<const std::string&>().empty())
    hit.name = o["name"].get<std::string>();
  else
    hit.name = std::string(trim(pieces[0]));
  for (size_t i = 1; i < pieces.size() && i <= 4; ++i) {
    if (i > 1) hit.detail += ", ";
    hit.detail += trim(pieces[i]);
  }
  if (o.contains("type") && o["type"].is_string()) {
    hit.category = o["type"].get<std::string>();
    for (char& ch : hit.category)
      if (ch == '_') ch = ' ';
  }
  hit.pos = world_from_lon_lat(*lon, *lat);
  return hit;
}

std::vector<PlaceHit> places_from_answer(const nlohmann::json& answer) {
  std::vector<PlaceHit> out;
  if (!answer.is_array()) return out;
  for (const nlohmann::json& element : answer)
    if (std::optional<PlaceHit> hit = place_from_result(element)) out.push_back(std::move(*hit));
  return out;
}

std::optional<std::string> reverse_label(const nlohmann::json& answer) {
  if (!answer.is_object() || !answer.contains("display_name") || !answer["display_name"].is_string())
    return std::nullopt;
  std::vector<std::string_view> pieces = split_commas(answer["display_name"].get_ref<const std::string&>());
  std::string label;
  for (size_t i = 0; i < pieces.size() && i < 3; ++i) {
    if (i > 0) label += ",";
    label += pieces[i];
  }
  return label;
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
