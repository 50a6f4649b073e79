#include "realmap/real_map.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "app/kit/cards.h"
#include "app/kit/widgets.h"
#include "common/xorshift.h"
#include "realmap/services/place_search.h"
#include "realmap/services/route_geometry.h"

namespace {
constexpr float side_width = 360.0f;
constexpr float side_margin = 16.0f;
constexpr Rgba map_fill = rgb(230, 228, 222);
}  // namespace

RealMap::RealMap(ServiceUrls urls) : services(std::move(urls)) {
  auto [sender, receiver] = make_channel<Resp>();
  tx = std::move(sender);
  rx = std::move(receiver);
}

void RealMap::toast(std::string text, Rgba color) {
  toasts.push_back(RealToast{std::move(text), -5.0, color});
  if (toasts.size() > 4) toasts.erase(toasts.begin());
}

GeoReport& RealMap::push_report(ReportKind kind, WorldPoint pos, std::string_view author, double offset) {
  const uint32_t id = next_report_id++;
  Xorshift64 g{rng};
  const uint64_t s = g.next();
  rng = g.state;
  reports.push_back(GeoReport{std::string(author), pos, clock + offset, id, static_cast<uint32_t>(s % 6), kind});
  return reports.back();
}

void RealMap::add_my_report(ReportKind kind, WorldPoint pos) {
  GeoReport& r = push_report(kind, pos, "Vous", 0);
  r.thanks = 0;
  handled.insert(r.id);
  points += 10;
  toast("Merci ! « " + std::string(label(kind)) + " » est visible par tous · +10 points", kind_color(kind));
}

uint64_t RealMap::begin_request() {
  searching = routing = naming = reroute_pending = false;
  newest->store(++seq);
  return seq;
}

std::function<bool()> RealMap::still_newest(uint64_t number) const {
  return [newest = newest, number] { return newest->load() == number; };
}

void RealMap::drop_requests() {
  drop_route();
  begin_request();
}

void RealMap::drop_route() {
  // A reroute belongs to the drive, not to the place on the card or the position it left from.
  if (routing && !reroute_pending) {
    routing = false;
    dest.reset();
  }
}

void RealMap::set_place(std::optional<PlaceHit> next) {
  naming = false;
  drop_route();
  place = std::move(next);
}

void RealMap::close_place() {
  set_place(std::nullopt);
  routes.clear();
}

void RealMap::handle_responses(Host& host) {
  for (Resp& resp : rx.drain()) {
    std::visit(
        [this, &host](auto& r) {
          using T = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<T, SearchResp>) {
            if (r.seq != seq || !searching) return;
            searching = false;
            if (!r.result) {
              status = "Recherche impossible (" + r.result.error() + "). Vérifiez la connexion internet.";
            } else if (!r.result.value().empty()) {
              std::vector<WorldPoint> pts;
              for (const PlaceHit& h : r.result.value()) pts.push_back(h.pos);
              fit_view(pts);
              hits = std::move(r.result.value());
            } else {
              status = "Aucun résultat. Essayez une autre adresse.";
              hits.clear();
            }
          } else if constexpr (std::is_same_v<T, ReverseResp>) {
            if (r.seq != seq || !naming) return;
            naming = false;
            if (place && r.label) rename_from_label(*place, *r.label);
          } else if constexpr (std::is_same_v<T, RoutesResp>) {
            if (r.seq != seq || !routing) return;
            routing = false;
            if (!r.result) {
              if (reroute_pending) {
                reroute_pending = false;
                return;
              }
              if (demo_pending) demo_failed = true;  // still pending: a later itinerary starts it
              route_error = "Itinéraire impossible : " + r.result.error();
              return;
            }
            if (reroute_pending) {
              reroute_pending = false;
              if (nav) apply_reroute(r.result.value());
              return;
            }
            routes = std::move(r.result.value());
            itinerary_reports(routes);
            std::vector<WorldPoint> pts;
            for (const RouteInfo& route : routes) pts.insert(pts.end(), route.points.begin(), route.points.end());
            fit_view(pts);
            if (demo_pending) continue_demo();
          } else {
            tiles.handle(std::move(r), host);
          }
        },
        resp);
  }
}

void RealMap::map_keys() {
  ImGuiIO& io = ImGui::GetIO();
  if (io.WantTextInput) return;  // typing in the search field zooms nothing
  for (ImWchar ch : io.InputQueueCharacters) {
    if (ch == '+' || ch == '=') zoom = std::clamp(zoom + 1, 3.0, 19.0);
    if (ch == '-' || ch == 0x2212) zoom = std::clamp(zoom - 1, 3.0, 19.0);
  }
  // Escape: the context menu, then the report menu, then the place's card (as its "Fermer").
  if (escape_press(report_menu_open, place.has_value() && !nav) == EscapeCloses::Card) close_place();
}

bool RealMap::ui(const FrameContext& frame, const Palette& palette, bool& night, bool fixed_step) {
  if (!repaint) repaint = frame.host.repaint_handle();
  if (!tiles.workers_started) tiles.start_workers(tx, frame.host.repaint_handle(), tile_config(services));
  handle_responses(frame.host);

  const double now = frame.time;
  const float dt = fixed_step ? 1.0f / 60.0f : std::min(frame.stable_dt, 0.1f);
  for (RealToast& t : toasts)
    if (t.until < 0) t.until = now - t.until;
  std::erase_if(toasts, [now](const RealToast& t) { return t.until <= now; });

  const float sim_dt = dt * sim_speed;
  clock += static_cast<double>(sim_dt);
  std::erase_if(reports, [this](const GeoReport& r) { return clock - r.created > 1800.0; });
  if (nav) nav_step(sim_dt);

  if (follow) {
    WorldPoint target = nav ? point_at(nav->route, nav->progress).pos : me;
    const double k = std::min(4.0 * dt, 1.0);
    view_center = WorldPoint{view_center.x + (target.x - view_center.x) * k, view_center.y + (target.y - view_center.y) * k};
  }

  begin_side_panel("real-side", side_width, side_margin, palette.panel_fill);
  bool back = side(palette, night);
  end_panel();

  begin_central_panel("real-central", side_width, map_fill);
  map(palette, frame.host);
  end_panel();

  overlays(palette);
  map_keys();

  return back;
}
