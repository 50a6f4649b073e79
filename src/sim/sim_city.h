// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "community/clock.h"
#include "kit/frame_need.h"
#include "kit/map_turn.h"
#include "kit/palette.h"
#include "kit/pin_card.h"
#include "kit/press_guard.h"
#include "kit/stop_request.h"
#include "community/report.h"
#include "sim/city_search.h"
#include "sim/route_option.h"
#include "community/session.h"
#include "community/toast.h"
#include "sim/traffic.h"
#include "route/fastest.h"
#include "route/turn.h"
#include "city/city.h"
#include "city/city_config.h"
#include "kit/screen_rect.h"
#include "common/fixed_list.h"
#include "common/vec2.h"
#include "common/xorshift.h"
#include "voice/announcer.h"
#include "voice/speech_sink.h"

// One maneuver ahead: the turn, the street it leads onto (the city's own name, or the destination's),
// the distance from the car to its junction.
struct Maneuver {
  Turn turn;
  std::string_view street;
  float distance;
  size_t junction = 0;  // the node where it happens (the destination's for the arrival)
};
// As many maneuvers as the panel lists.
using Maneuvers = FixedList<Maneuver, 6>;

// Zoom of the simulated map, in screen points per metre.
inline constexpr float min_city_zoom = 0.15f;
inline constexpr float max_city_zoom = 3.0f;
inline constexpr float city_zoom_step = 1.3f;      // one "+" multiplies by it, one "−" divides
inline constexpr float city_zoom_step_inverse = 0.7692308f;  // 1/1.3 as a 32-bit float
// The wheel's zoom: × e^(rate × points of scroll).
inline constexpr float city_wheel_zoom_rate = 0.002f;

// The simulated city: the catalogue, the generated city, its trip and community. The user who drives it
// and answers its reports is the session's.
struct SimCity {
  Session& session;
  City city;
  std::vector<CityConfig> cities;
  size_t city_index = 0;
  uint64_t city_version = 0;  // one more for every city generated
  std::vector<Report> reports;
  uint32_t next_report_id = 1;
  std::string query;
  MatchCache search_matches;  // what the query finds, kept while it and the city stay
  std::vector<RouteOption> options;
  size_t selected = 0;
  Announcer announcer;          // the drive's spoken guidance
  SpeechSink* voice = nullptr;  // where it is heard; none: silent, and no speaker on the banner
  size_t dest_node = 0;  // meaningless while dest_name is absent
  std::optional<std::string> dest_name;
  std::vector<size_t> upcoming;
  std::optional<Arrival> arrival;
  Xorshift64 rng{0xC0FFEE123456789Bull};  // the community's draws
  double clock = 0;
  FixedSteps steps;  // the clock goes by steps of 1/60 s, however the frames come
  Vec2 view_center;
  ScreenRect map_rect{{0, 0}, {1000, 800}};
  size_t start_node = 0;
  size_t from_node = 0;
  size_t to_node = 0;
  size_t cur_edge = 0;
  float progress = 0;
  float speed = 0;
  double trip_start = 0;
  float trip_length = 0;    // m, the chosen option's length when the trip started
  float driven_length = 0;  // m of the trip's edges the car has left behind, a reroute's included
  Vec2 menu_point;
  double next_spawn = 45;
  double next_check = 0;
  // What the periodic reroute check computes, kept so that a drive allocates nothing between events.
  struct RerouteScratch {
    std::vector<EdgeReports> per_edge;
    EdgeTimes times;
    FastestScratch search;
    Path path;
  } reroute_scratch;
  float sim_speed = 3.0f;
  float zoom = 0.4f;
  bool follow = false;
  MapOrientation orientation = MapOrientation::NorthUp;  // the compass's choice, for the run
  TurnEase turning;           // the view's turn, eased towards the car's heading while following it heading-up
  bool compass_shown = true;  // a staged scene shows the compass only when it stages the turn
  bool driving = false;
  bool avoid_fast = false;
  bool report_menu_open = false;
  bool reports_changed = false;
  PressGuard press_guard;    // what comes with a press that changed the panel waits out a double click
  StopRequest stop_request;  // the drive's stop, asked for once
  PinCard pin_card;          // the card a click on a report pin opened

  explicit SimCity(Session& user) : session(user) {}

  // The catalogue and its first city, the car at its first place, the whole city in view.
  void load_catalogue();

  // One frame of the mode, `dt` seconds after the last (frame_dt): the simulation, the side panel, the
  // map and its cards. Returns true when the user asks for the real map.
  bool ui(const Palette& palette, float dt);
  // The simulation through `elapsed` seconds: the fixed steps of 1/60 s they complete.
  void advance(double elapsed);
  // What the city's picture needs of the frames to come (sim_frame_need.cpp): frames while the car
  // drives or steps are owed; else the next report, expiry, change of a road's traffic colour or of a
  // listed report's age, in interface seconds.
  FrameNeed frame_need() const;

  // Switches the simulated city to catalogue entry i and welcomes the user there; does nothing when i is
  // beyond the catalogue.
  void load_city(uint64_t i);
  // The city the application opens on, chosen at start: catalogue entry i, without a welcome or reports
  // yet; does nothing when i is beyond the catalogue.
  void open_at_start(uint64_t i);
  // Zoom and centre on the box from lo to hi in the last map rectangle, the destination (when there is
  // one) clear of the map's own controls; stops following the car.
  void fit_view(Vec2 lo, Vec2 hi);

  // One step of the simulation: clock, car, community. dt in real seconds.
  void step(float dt);

  // The simulated map in the central panel (map_view.cpp) and the cards over it (overlays.cpp).
  void map(const Palette& palette);
  void overlays(const Palette& palette);
  // "+"/"=", "−"/"-" zoom and Escape closes the report menu, a report pin's card or the arrival card, one per
  // press, unless a text field has the focus.
  void map_keys();

  // What the map's pointer and context menu do (sim_actions.cpp).
  void pan_view(ImVec2 drag);  // by a drag of screen points; stops following the car
  void wheel_zoom(float notches, ImVec2 anchor);  // the city point under the screen point `anchor` stays put
  void set_start(size_t node);                     // "Partir d'ici": the options are planned again from there
  void report_at(ReportKind kind, Vec2 point);     // the user's report on the road nearest to the point

  // What the side panel and the cards do (sim_actions.cpp).
  void cancel_destination();           // "Annuler": no destination name, no options (the node keeps its value)
  void close_arrival();                // the arrival card's "Fermer" and Escape
  void focus_report(size_t index);     // the map on reports[index], not following, zoomed in to 0.8 at least
  void zoom_in();                      // "+": × 1.3, at most 3
  void zoom_out();                     // "−": ÷ 1.3, at least 0.15
  void recentre();                     // follows the car again, zoomed in to 0.9 when below 0.6
  void toggle_orientation() {          // the compass: "nord en haut" / "sens de la marche"
    orientation = orientation == MapOrientation::NorthUp ? MapOrientation::HeadingUp : MapOrientation::NorthUp;
  }
  // The view's turn this frame, about the map's last rectangle.
  MapTurn view_turn() const { return map_turn(map_rect, turning.heading, turning.lift); }
  void report_at_car(ReportKind kind);  // the report menu's choice: the user's report where the car is
  // "Partir" at interface time `now`: the drive starts, and what takes the button's place waits out a
  // double click.
  void press_start(double now);
  // "Arrêter" or "Arrêter la navigation" at `now`: the first press asks, the second within 3 s stops.
  void press_stop(double now);

  // Traffic now (route_options.cpp).
  std::optional<float> edge_time(size_t edge) const;
  float edge_speed_kmh(size_t edge) const;
  EdgeTimes current_edge_times() const;

  // Destinations and options (route_options.cpp).
  void plan(size_t node, std::string name);
  void compute_options();
  RouteOption option_from(Path path) const;
  // The metres of `edges` the map tints slow or heavy now.
  float slow_length(const std::vector<size_t>& edges) const;
  // The options' traffic as the map shows it this frame: the tints move with the clock between two
  // computations of the options, and the cards' words follow them.
  void retint_options();
  // The next `max` maneuvers (at most Maneuvers::capacity), valid until the trip or the city changes.
  Maneuvers maneuvers(size_t max) const;

  // The trip (trip.cpp).
  void start_drive();
  void stop_drive();
  void advance_edges();
  Vec2 car_pos() const;
  Remaining<float> remaining() const;  // what is left of the running trip
  void guide();  // the spoken guidance of this step (guidance.cpp)

  // The community (community.cpp).
  Report& push_report(ReportKind kind, size_t edge, std::string_view author, float t, double offset);
  void spawn_community(bool startup);
  void check_reroute();
  void community_step();  // expiry, spawning, then the reroute check or the options' refresh
  void add_my_report(ReportKind kind, size_t edge, float t);
  void thank_report(uint32_t id);
  void confirm_report(uint32_t id);
  void remove_report(uint32_t id);
  void remove_my_report(uint32_t id);  // "Retirer mon signalement": no points
  Vec2 report_pos(const Report& report) const;

 private:
  // Catalogue entry i generated, the car at its first place, nothing of the old city left.
  void switch_city(size_t i);
};

// Texts of an option card, from what the cards show: the minutes as written and the map's tint.
// The first of the options showing the fewest minutes; "Le plus rapide" is its tag.
size_t fastest_option(const std::vector<RouteOption>& options);
// "Le plus rapide", "même durée" for the same minutes shown, or "+N min", the difference of those minutes.
Text option_tag(const std::vector<RouteOption>& options, size_t index);
// Some of the option is tinted slow or heavy on the map.
bool dense_traffic(const RouteOption& option);
Text option_traffic_line(const RouteOption& option);

// The level title of a number of points.
const char* level_title(uint32_t points);
