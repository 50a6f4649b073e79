// SPDX-License-Identifier: GPL-3.0-or-later
// The router's answer as the route thread takes it: the body becomes a document, the document
// itineraries, whose geometry the drive walks. What the frame loop makes of them is fuzz_answers'.
#include <cmath>
#include <string_view>

#include "fuzz_support.h"
#include "common/utf8.h"
#include "services/json_reader.h"
#include "services/route_geometry.h"
#include "services/route_service.h"

namespace {

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool finite(WorldPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Longitudes a router sends, with room: beyond them world coordinates lose the metre.
bool earthly(const RouteInfo& r) {
  for (WorldPoint p : r.points)
    if (!finite(p) || std::fabs(lon_of(p)) > 360.0) return false;
  for (double c : r.cumulative)
    if (!std::isfinite(c)) return false;
  return true;
}

void check_route(const RouteInfo& r) {
  FUZZ_CHECK(r.points.size() >= 2);
  FUZZ_CHECK(r.cumulative.size() == r.points.size());
  FUZZ_CHECK(r.cumulative.front() == 0);
  for (size_t i = 1; i < r.cumulative.size(); ++i) FUZZ_CHECK(r.cumulative[i] >= r.cumulative[i - 1]);
  FUZZ_CHECK(same(r.length, r.cumulative.back()));
  FUZZ_CHECK(is_valid_utf8(r.summary));
  FUZZ_CHECK(letters_of(r.summary) <= json_reader::max_name_chars);
  for (const Step& s : r.steps) {
    FUZZ_CHECK(s.speed >= 1 && s.speed <= 36);
    FUZZ_CHECK(is_valid_utf8(s.text));
    // Its words and at most three texts of the answer (an exit, a road and where it leads), each cut as a name.
    FUZZ_CHECK(letters_of(s.text) <= 3 * json_reader::max_name_chars + 80);
    check_first_characters(s.text, 46);  // the step rows
    check_first_characters(s.text, 60);  // the banner's next step
  }
  if (!r.steps.empty() && r.steps.back().turn == Turn::Arrive) FUZZ_CHECK(same(r.steps.back().at, r.length));

  const bool sane = earthly(r);
  for (double d : {-1.0, 0.0, r.length / 3, r.length / 2, r.length, r.length + 1}) {
    const RoutePoint at = point_at(r, d);
    const std::optional<double> back = along(r, at.pos);
    if (!sane) continue;
    FUZZ_CHECK(finite(at.pos));
    const float heading = std::hypot(at.heading_x, at.heading_y);
    FUZZ_CHECK(heading == 0 || std::fabs(heading - 1) < 1e-3f);
    FUZZ_CHECK(back.has_value());  // a point of the route lies on it
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Result<std::vector<RouteInfo>> result =
      routes_from_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!result) {
    FUZZ_CHECK(is_valid_utf8(result.error()));  // a phrase of ours, or the router's own message, cut
    FUZZ_CHECK(letters_of(result.error()) <= json_reader::max_message_chars);
    return 0;
  }
  FUZZ_CHECK(!result.value().empty());
  FUZZ_CHECK(result.value().size() <= max_itineraries);
  for (const RouteInfo& r : result.value()) check_route(r);
  return 0;
}
