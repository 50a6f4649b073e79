// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "kit/fonts.h"
#include "kit/frame_box.h"
#include "kit/palette.h"
#include "community/report.h"
#include "community/toast.h"
#include "kit/widgets.h"
#include "kit/screen_rect.h"
#include "route/turn.h"
#include "kit/voice_controls.h"

// The cards both maps show: values in, the user's answer out.

// A button at least `min_size`, its text at `font_size` in the regular or bold face, findable by tests.
bool push_button(const char* text, ImVec2 min_size, float font_size = default_text_size, bool strong = false);
// A square of the given side reserved in the layout; returns its centre.
ImVec2 square(float side);

// One maneuver as the banner shows it: its turn and its text.
struct BannerStep {
  Turn turn = Turn::Straight;
  std::string_view text;
};

// What tells the two maps' banners apart.
struct BannerLook {
  Rgba fill;         // the card
  Rgba instruction;  // the first step's text
  Rgba next;         // the "Ensuite" row
  // The "Ensuite" text cut to this many characters and to the row's width ("…"); whole when absent.
  std::optional<size_t> next_characters;
};

// The banner of both maps at the map's top-left corner, as wide as the map allows (300 to 560): the next
// maneuver's icon, its distance and its instruction, then the maneuver after it on an "Ensuite" row. With
// `voice`, whether the voice is on, a speaker button in its top-right corner: true when it was clicked.
bool banner_card(const char* id, ScreenRect map, const BannerLook& look, float distance, const BannerStep& next,
                 const std::optional<BannerStep>& then, std::optional<bool> voice = std::nullopt);

// The report ahead that an alert card shows: its index in the mode's reports and the distance the car
// still drives to reach it, in metres (the simulated city's 32-bit distances are held exactly).
struct AlertTarget {
  size_t index;
  double distance;
};

enum class AlertAnswer { None, Thank, Confirm, Remove };

// The alert card's content.
AlertAnswer alert_card_content(const Palette& pal, ReportKind kind, float distance, std::string_view author,
                               std::string_view age, uint32_t thanks);

// The alert card of both maps in its area under the banner; returns the answer clicked.
AlertAnswer alert_card(const char* id, ScreenRect map, const Palette& pal, ReportKind kind, float distance,
                       std::string_view author, std::string_view age, uint32_t thanks);

// A map whose reports the alert card tells: its reports (each with an id, kind, author, creation time
// and thanks), its simulated clock, and the user's three answers.
template <class Mode>
concept AnsweredReports = requires(Mode& mode, uint32_t id) {
  { mode.reports[0].id } -> std::convertible_to<uint32_t>;
  { mode.reports[0].kind } -> std::convertible_to<ReportKind>;
  { mode.reports[0].author } -> std::convertible_to<std::string_view>;
  { mode.reports[0].created } -> std::convertible_to<double>;
  { mode.reports[0].thanks } -> std::convertible_to<uint32_t>;
  { mode.clock } -> std::convertible_to<double>;
  mode.thank_report(id);
  mode.confirm_report(id);
  mode.remove_report(id);
};

// The alert card about the report `target` names in the mode's `reports`, aged by the mode's `clock`;
// the answer clicked goes at once to the mode's thank_report, confirm_report or remove_report.
template <AnsweredReports Mode>
void alert_area(const char* id, ScreenRect map, const Palette& pal, Mode& mode, const AlertTarget& target) {
  const auto& r = mode.reports[target.index];
  const uint32_t report = r.id;  // an answer may remove the report
  const AlertAnswer answer = alert_card(id, map, pal, r.kind, static_cast<float>(target.distance), r.author,
                                        report_age(mode.clock, r.created), r.thanks);
  if (answer == AlertAnswer::Thank) mode.thank_report(report);
  if (answer == AlertAnswer::Confirm) mode.confirm_report(report);
  if (answer == AlertAnswer::Remove) mode.remove_report(report);
}

// The speed bubble of both maps, 84 wide with its top-left corner at `pos`: the speed in km/h on the
// panel fill. Given a limit, the speed-limit sign stands above the bubble (170 high in all) and the
// bubble turns over-limit red past the limit + 3 km/h; without one the area is 84 high.
void speed_card(const char* id, ImVec2 pos, double speed_kmh, std::optional<float> limit_kmh, const Palette& pal);
// The speed card's left edge lies this far in from the map's right edge, on both maps.
inline constexpr float speed_card_inset = 100;

// The report menu's content: a chosen kind, or a request to close.
struct ReportMenuResult {
  std::optional<ReportKind> kind;
  bool close = false;
};
ReportMenuResult report_menu_content(const Palette& pal, const char* grid_id = "kinds");

// The report menu of both maps as a card centred on `centre`, its grid of kinds under `grid_id`: returns
// the kind chosen; a choice or "Annuler" clears `open`. Shows nothing while `open` is false.
std::optional<ReportKind> report_menu(const char* id, const char* grid_id, ImVec2 centre, const Palette& pal,
                                      bool& open);

// One toast as a card: its colour dot and its text; callers stack them oldest first.
void toast_card(std::string_view text, Rgba color, const Palette& pal);

// Every toast (oldest first) as cards stacked 6 points apart in one area; nothing when empty.
inline void toast_stack(const char* id, ImVec2 pos, const std::vector<Toast>& toasts, const Palette& pal) {
  if (toasts.empty()) return;
  begin_area(id, pos, ImVec2(0.5f, 1));
  for (size_t i = 0; i < toasts.size(); ++i) {
    if (i > 0) space(6 - ImGui::GetStyle().ItemSpacing.y);
    toast_card(toasts[i].text, toasts[i].color, pal);
  }
  end_area();
}

// The zoom card of both maps: "+", "−" and the recentre control, coloured when following.
struct ZoomCardAnswer {
  bool zoom_in = false;
  bool zoom_out = false;
  bool recentre = false;
};
ZoomCardAnswer zoom_card(const char* id, const char* recentre_id, ImVec2 pos, bool follow, const Palette& pal);
// The zoom card's place at the top right of a map, and the room it takes there, for views fitted clear of it.
ImVec2 zoom_card_corner(ScreenRect map);
ScreenRect zoom_card_room(ScreenRect map);

// A map the zoom card drives: where it lies, whether it follows the car, and its three zoom actions.
template <class Map>
concept ZoomableMap = requires(Map& map) {
  { map.map_rect } -> std::convertible_to<ScreenRect>;
  { map.follow } -> std::convertible_to<bool>;
  map.zoom_in();
  map.zoom_out();
  map.recentre();
};

// The zoom card at the top right of a map, its answer sent to the map's zoom_in, zoom_out and recentre.
template <ZoomableMap Map>
void zoom_control(const char* id, const char* recentre_id, Map& map, const Palette& pal) {
  const ScreenRect& m = map.map_rect;
  const ZoomCardAnswer z = zoom_card(id, recentre_id, zoom_card_corner(m), map.follow, pal);
  if (z.zoom_in) map.zoom_in();
  if (z.zoom_out) map.zoom_out();
  if (z.recentre) map.recentre();
}

// The trip bar of both maps: arrival time, time and distance left, "Arrêter" and "Signaler".
struct TripBarAnswer {
  bool stop = false;
  bool report = false;
};
// The trip bar's "Arrêter": once asked, it says "Appuyez encore pour arrêter" on two lines in the same
// 90 × 40; it takes no click while `waits` (what came with the last press waits out a double click).
struct StopButton {
  bool asked = false;
  bool waits = false;
};
TripBarAnswer trip_bar(const char* id, ImVec2 pos, float width, std::string_view arrival, float seconds_left,
                       float metres_left, const StopButton& stop, const Palette& pal);
// The content width of a trip bar centred at the bottom of `map`: `widest` at most, and narrow enough for
// the bar to keep clear of the speed card beside it.
float trip_bar_width(ScreenRect map, float widest);

// What one press of Escape closes, topmost first: an open popup of the toolkit (the map's context menu,
// a combo's list), then the report menu, then the mode's card (the real map's place, the simulated city's
// arrival card).
enum class EscapeCloses { Nothing, Popup, ReportMenu, Card };
EscapeCloses escape_target(bool popup_open, bool report_menu_open, bool card_open);

// Escape of this frame, read once every window is laid out: closes the topmost popup itself, clears
// `report_menu_open`, or returns Card for the caller to close its card. Nothing happens while a text field
// has the keyboard: there Escape only leaves the field (text_field).
EscapeCloses escape_press(bool& report_menu_open, bool card_open);

// Where the details card of a hovered report goes, `size` being the card's: right of the pin and above
// its road point `road`; left of the pin when it would cross the map's right edge, below or above when it
// would cross the top or bottom edge; then held inside the map (its top-left corner when it is larger).
ImVec2 report_card_origin(ImVec2 road, ImVec2 size, ScreenRect map);

// The details card of a hovered report with its text, placed by report_card_origin.
void report_card(ImDrawList* dl, ImVec2 road, std::string_view text, const Palette& pal, ScreenRect map);
