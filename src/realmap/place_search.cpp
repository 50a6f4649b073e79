#include "realmap/place_search.h"

#include <curl/curl.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "realmap/http.h"
#include "realmap/http_errors.h"
#include "realmap/jobs.h"
#include "realmap/pacing.h"
#include "realmap/real_map.h"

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

std::string_view trim_spaces(std::string_view s) {
  const char* ws = " \t\n\r\f\v";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string percent_encode(std::string_view text) {
  // libcurl keeps exactly A–Z a–z 0–9 - . _ ~ and writes upper-case hex. A length of 0 would make it
  // measure the text with strlen, which a view need not allow, so the empty text is answered here.
  if (text.empty() || text.size() > 1u << 20) return {};
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) return {};
  std::string out(escaped);
  curl_free(escaped);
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
    hit.name = std::string(trim_spaces(pieces[0]));
  for (size_t i = 1; i < pieces.size() && i <= 4; ++i) {
    if (i > 1) hit.detail += ", ";
    hit.detail += trim_spaces(pieces[i]);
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
  place.name = std::string(trim_spaces(pieces[0]));
  place.detail.clear();
  for (size_t i = 1; i < pieces.size(); ++i) {
    if (i > 1) place.detail += ", ";
    place.detail += trim_spaces(pieces[i]);
  }
}

void RealMap::do_search() {
  const std::string trimmed(trim_spaces(query));
  if (trimmed.empty()) return;
  const uint64_t number = begin_request();
  searching = true;
  status.reset();
  const std::string url = search_url(services.geocoder, trimmed, view_center);
  spawn_job(tx, repaint, [url, number, service = services.geocoder, wanted = still_newest(number)]() -> Resp {
    if (!wait_turn(service, wanted)) return SearchResp{Failure{cancelled_phrase}, number};
    Result<nlohmann::json> doc = http_json(url);
    if (!doc) return SearchResp{Failure{doc.error()}, number};
    return SearchResp{places_from_answer(doc.value()), number};
  });
}

void RealMap::reverse(WorldPoint point) {
  const double lat = lat_of(point), lon = lon_of(point);
  set_place(PlaceHit{"Lieu sélectionné", coordinates_text(point), "", point});
  routes.clear();
  const uint64_t number = begin_request();
  naming = true;
  const std::string url = reverse_url(services.geocoder, lat, lon);
  spawn_job(tx, repaint, [url, number, service = services.geocoder, wanted = still_newest(number)]() -> Resp {
    if (!wait_turn(service, wanted)) return ReverseResp{std::nullopt, number};
    Result<nlohmann::json> doc = http_json(url);
    if (!doc) return ReverseResp{std::nullopt, number};
    return ReverseResp{reverse_label(doc.value()), number};
  });
}

void RealMap::select_place(const PlaceHit& hit) {
  view_center = hit.pos;
  zoom = std::max(zoom, 15.0);
  follow = false;
  set_place(hit);
  routes.clear();
  route_error.reset();
}

void RealMap::fit_view(const std::vector<WorldPoint>& pts) {
  if (pts.empty()) return;
  double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (WorldPoint p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  view_center = WorldPoint{(x0 + x1) / 2, (y0 + y1) / 2};
  const double aw = std::max(static_cast<double>(map_rect.width()) - 160, 200.0);
  const double ah = std::max(static_cast<double>(map_rect.height()) - 200, 200.0);
  const double sw = std::max(x1 - x0, 1e-9), sh = std::max(y1 - y0, 1e-9);
  zoom = std::clamp(std::log2(std::min(aw / sw, ah / sh)), 3.0, 17.0);
  follow = false;
}
