// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <imgui.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/cards.h"
#include "community/clock.h"
#include "kit/frame_need.h"
#include "kit/host.h"
#include "kit/map_turn.h"
#include "kit/palette.h"
#include "kit/pin_card.h"
#include "kit/press_guard.h"
#include "kit/stop_request.h"
#include "community/session.h"
#include "kit/screen_rect.h"
#include "common/xorshift.h"
#include "realmap/itinerary_counts.h"
#include "realmap/route_drawing.h"
#include "realmap/steady_arrival.h"
#include "services/channel.h"
#include "services/jobs.h"
#include "realmap/nav.h"
#include "services/place_hit.h"
#include "services/recent_answers.h"
#include "services/resp.h"
#include "services/route_info.h"
#include "services/service_config.h"
#include "services/travel_mode.h"
#include "realmap/tiles.h"
#include "services/world_point.h"
#include "voice/announcer.h"
#include "voice/speech_sink.h"

// Zoom levels of the real map (log2 of the scale; a world unit is 2^level points).
inline constexpr double min_zoom_level = 3.0;
inline constexpr double max_zoom_level = 19.0;
inline constexpr double max_fit_zoom_level = 17.0;  // a view fitted on results or itineraries
// The wheel's zoom: e^(rate × points of scroll), a notch counting as wheel_points_per_notch.
inline constexpr double wheel_zoom_rate = 0.003;

// A closed road on the driven itinerary: where the car stops for it, and when it reopens.
struct ClosureAhead {
  uint32_t id;
  double stop_at;     // metres along the route
  double reopens_at;  // clock time
};

// Where the real map's arrival times count from: the computer's local time of day, held steady; or the
// simulated day's 08:12 plus the map's clock, as a staged scene shows it.
enum class ArrivalFrom : uint8_t { LocalTime, SimulatedDay };

// The itinerary of shortest duration among `routes`, the first of them on a tie; 0 when there is none.
size_t fastest_itinerary(const std::vector<RouteInfo>& routes);

// The whole state of the real-map mode. It lives as long as the application; switching modes keeps it.
// The user who drives it and answers its reports is the session's.
struct RealMap {
  Session& session;
  ServiceUrls services;

  Sender<Resp> tx;
  Receiver<Resp> rx;
  std::vector<Resp> inbox;  // this frame's answers, drained from rx
  std::string origin_label = "ma position";  // what the position is called inside "À … de …"
  std::string query;
  std::vector<PlaceHit> hits;
  uint64_t hits_answer = 0;  // the number of the search answer the results came in
  std::vector<GeoReport> reports;
  std::optional<std::string> status;
  std::optional<PlaceHit> place;
  std::optional<PlaceHit> dest;
  std::optional<std::string> route_error;
  std::optional<Nav> nav;
  std::optional<std::string> arrival;
  Announcer announcer;          // the drive's spoken guidance
  SpeechSink* voice = nullptr;  // where it is heard; none: silent, and no speaker on the banner
  // The place a click on the map replaced while its itineraries were listed, kept as it was.
  struct PlaceBack {
    PlaceHit place;
    std::vector<RouteInfo> routes;
    size_t selected = 0;
    std::optional<PlaceHit> dest;
  };
  std::optional<PlaceBack> place_back;
  ArrivalFrom arrival_from = ArrivalFrom::SimulatedDay;
  std::function<double()> time_of_day = local_time_of_day;  // for ArrivalFrom::LocalTime
  SteadyArrival steady_arrival;                           // what the drive shows, in local time
  TileLayer tiles;  // the table, the queue, the six workers and tiles_complete
  WorldPoint view_center = world_from_lon_lat(2.3522, 48.8566);
  double zoom = 13.0;
  bool follow = false;     // the view follows the car, or the position
  bool satellite = false;  // the imagery layer instead of the plan
  MapOrientation orientation = MapOrientation::NorthUp;  // the compass's choice, for the run
  TurnEase turning;           // the view's turn, eased towards the car's heading while following it heading-up
  bool compass_shown = true;  // a staged scene shows the compass only when it stages the turn
  ScreenRect map_rect{{0, 0}, {1020, 840}};
  size_t city = 0;
  WorldPoint me = world_from_lon_lat(2.3692, 48.8532);
  WorldPoint menu_point = me;
  size_t selected = 0;
  Xorshift64 rng{0x0BADF00D12345678ull};  // the drive's and the itineraries' simulated reports
  uint64_t seq = 0;
  double clock = 0.0;
  double next_report = 50.0;
  uint32_t next_report_id = 1;
  float sim_speed = 3.0f;
  // A request in flight has its flag set only while its answer can still apply: a newer request of any
  // kind, or a change of what it was asked about, clears it, and an answer whose flag is clear is dropped.
  bool searching = false;
  bool routing = false;
  bool naming = false;  // the reverse lookup of the provisional `place`
  bool reroute_pending = false;
  // The stop flags of the latest search, reverse lookup and route request, each set as soon as its flag
  // above is clear (abandon_stale_requests): a request that can no longer apply is never sent, or aborted.
  RequestCancel search_request, reverse_request, route_request;
  // Answers kept for the same question asked again in the run: searches by their text, reverse lookups by
  // their URL (the point to 6 decimals). Request threads fill them.
  std::shared_ptr<RecentAnswers<std::vector<PlaceHit>>> search_memory =
      std::make_shared<RecentAnswers<std::vector<PlaceHit>>>();
  std::shared_ptr<RecentAnswers<std::string>> reverse_memory = std::make_shared<RecentAnswers<std::string>>();
  bool report_menu_open = false;
  PressGuard press_guard;    // what comes with a press that changed the panel waits out a double click
  StopRequest stop_request;  // the drive's stop, asked for once
  PinCard pin_card;          // the card a click on a report pin opened
  bool show_steps = false;
  bool demo_pending = false;
  bool demo_failed = false;
  TravelMode mode = TravelMode::Car;

  // Asks the frame loop for a repaint from any thread; set by the application once the window exists.
  std::function<void()> repaint;

  RealMap(ServiceUrls urls, Session& user);

  // One frame of the mode with the frame's time step `dt` (frame_dt). Returns true when the user asks for
  // the simulated city.
  bool ui(const FrameContext& frame, const Palette& palette, float dt);
  // The simulated time of one frame: the clock, the reports' expiry, the drive, the view following it.
  void advance(float dt);
  // What the map's picture needs of the frames to come, at the interface time `now` (real_frame_need.cpp):
  // frames while driving, a spinner turns or the view moves; else the next expiry, reopening, tile retry
  // or second of a countdown.
  FrameNeed frame_need(double now) const;

  // Applies every answer waiting in the channel, in arrival order.
  void handle_responses(Host& host);
  // For a staged scene, before its frame: waits until every tile asked for, and with `with_itinerary` the
  // demonstration's itinerary, has its answer, and applies them (at most `longest`), so that what a frame
  // shows does not depend on how fast the workers or the router were.
  void settle_tiles(Host& host, std::chrono::milliseconds longest, bool with_itinerary);
  // One answer of a request: applied only while its number is current and its flag still set.
  void apply(SearchResp& answer);
  void apply(ReverseResp& answer);
  void apply(RoutesResp& answer);

  // The side panel "real-side"; true when "Plan simulé (hors ligne)" was pressed.
  bool side(const Palette& palette);
  // The map in the central area, and the cards over it.
  void map(const Palette& palette, Host& host);
  void overlays(const Palette& palette);
  // What the map's pointer and context menu do (real_actions.cpp).
  void pan_view(ImVec2 drag);                     // by a drag of screen points; stops following
  void wheel_zoom(float notches, ImVec2 anchor);  // the world point under the screen point `anchor` stays put
  void set_position(WorldPoint point);            // "Définir comme ma position": the itineraries are dropped
  void move_position(WorldPoint point);           // the position moves (a drive, a stop): "ma position"
  void go_back_to_place();                        // "← Retour à …": the place and itineraries as they were
  void route_to_point(WorldPoint point);          // "Itinéraire vers ce lieu": the point becomes the place, routed to
  // Unless typing: "+"/"=", "−"/"-" zoom by one level; Escape closes the context menu, the report menu, a
  // report pin's card or the place's card, one per press, topmost first.
  void map_keys();

  // Place search and reverse geocoding.
  void do_search();
  void reverse(WorldPoint point);
  void select_place(const PlaceHit& hit);
  void fit_view(const std::vector<WorldPoint>& points);

  // Itineraries.
  void request_route(const PlaceHit& destination);

  // Requests and what they were asked about (real_map.cpp).
  uint64_t begin_request();          // a new request number; every older request is overtaken
  void abandon_stale_requests();     // cancels each request whose flag is clear (requests.cpp)
  void drop_requests();              // nothing in flight applies any more (another city)
  void drop_route();                 // the start or the destination changed: the itineraries in flight are stale
  void set_place(std::optional<PlaceHit> next);  // selects or closes the place, dropping what was asked about the old one
  void close_place();                // "Fermer": no place, no itineraries

  // What the side panel and the cards do (real_actions.cpp).
  void choose_shortcut(size_t index);  // another city: the position and the view there, nothing of the old one
  void clear_search();                 // "Effacer": no results, an empty field, no search to come back
  void set_travel_mode(TravelMode next);  // asks again for the place's itineraries when some are shown or coming
  void zoom_in();                      // "+": one level closer, at most 19
  void zoom_out();                     // "−": one level out, at least 3
  void recentre();                     // follows again, zoomed in to 16 when below 15
  // "Démarrer" at interface time `now`: the drive starts, and what takes the button's place waits out a
  // double click.
  void press_start(double now);
  // "Arrêter" or "Arrêter la navigation" at `now`: the first press asks, the second within 3 s stops.
  void press_stop(double now);
  void select_itinerary(size_t index) { selected = index; }
  void toggle_steps() { show_steps = !show_steps; }     // "Voir les étapes" / "Masquer les étapes"
  void toggle_satellite() { satellite = !satellite; }   // the map's "Satellite" / "Plan" tile
  void toggle_orientation() {                          // the compass: "nord en haut" / "sens de la marche"
    orientation = orientation == MapOrientation::NorthUp ? MapOrientation::HeadingUp : MapOrientation::NorthUp;
  }
  // The view's turn this frame, about the map's last rectangle.
  MapTurn view_turn() const { return map_turn(map_rect, turning.heading, turning.lift); }
  void toggle_report_menu() { report_menu_open = !report_menu_open; }  // the trip bar's "Signaler"

  // Reports on the real map.
  GeoReport& push_report(ReportKind kind, WorldPoint pos, std::string_view author, double offset);
  void add_my_report(ReportKind kind, WorldPoint pos);

  bool navigating() const { return nav.has_value(); }

  // Navigation: the simulated drive on a real itinerary (navigation.cpp).
  Remaining<double> nav_remaining() const;  // the time with the delays of the reports ahead
  std::string nav_arrival_time() const;  // "HH:MM", as arrival_from says
  WorldPoint car_position() const;
  void start_nav();
  void stop_nav();
  void nav_step(float sim_dt);  // the car, arrival, then the drive's simulated reports
  void guide();                 // the spoken guidance of this frame (real_guidance.cpp)
  void itinerary_reports(const std::vector<RouteInfo>& list);
  void apply_reroute(const std::vector<RouteInfo>& list);
  void reroute_if_blocked();  // asks for a way round a blocking report ahead not yet asked about
  // The closed roads ahead of the car, nearest first: where it stops for each and when each reopens.
  std::vector<ClosureAhead> closures_ahead() const;
  void reopen_closures();  // closures past their time go, "Route rouverte" for one the drive met
  void start_demo();
  void continue_demo();  // when the demonstration's itinerary arrives
  std::optional<AlertTarget> alert_target() const;
  // The listed itineraries, and what changes them. Every change takes a new version, which the caches
  // below read.
  const std::vector<RouteInfo>& routes() const { return routes_; }
  void set_routes(std::vector<RouteInfo> list);
  void clear_routes();
  // Which list an itinerary came in, and its place there: what the drawings are kept under.
  ItineraryKey itinerary_key(size_t index) const { return ItineraryKey{routes_version_, index}; }
  // The reports on each listed itinerary, as the panel's cards say.
  const std::vector<size_t>& reports_on_itineraries() const {
    return itinerary_counts.of(routes_, routes_version_, reports);
  }
  mutable ItineraryCounts itinerary_counts;  // a cache: what it holds follows routes and reports
  mutable RouteDrawings route_drawings;      // a cache: the itineraries' points kept at each zoom level
  void thank_report(uint32_t id);
  void confirm_report(uint32_t id);
  void remove_report(uint32_t id);
  void remove_my_report(uint32_t id);  // "Retirer mon signalement": no points
  // The steps ahead of the car: (step, distance from the car), at most `max`.
  std::vector<std::pair<Step, double>> steps_ahead(size_t max) const;
 private:
  std::vector<RouteInfo> routes_;
  uint64_t routes_version_ = 0;  // one more at every change of routes_ and of the driven itinerary
};
