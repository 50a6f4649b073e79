// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated city's side panel "side", one function per section, top to bottom.
//
// [SECTION] Index
// [SECTION] Points card
// [SECTION] City choice
// [SECTION] Trip
// [SECTION] Destination: arrival card, start, search field, results and favourites, options
// [SECTION] Nearby reports
// [SECTION] Settings
// [SECTION] The panel
#include "sim/side_panel.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>

#include "kit/fonts.h"
#include "community/format.h"
#include "kit/frame_box.h"
#include "kit/icons.h"
#include "kit/imgui_color.h"
#include "kit/paint.h"
#include "kit/panel_cards.h"
#include "kit/press_guard.h"
#include "kit/result_keys.h"
#include "kit/stop_request.h"
#include "kit/ui_probe.h"
#include "kit/widgets.h"
#include "sim/overlays.h"
#include "sim/sim_city.h"
#include "common/utf8.h"
#include "kit/voice_controls.h"

namespace {

constexpr Rgba traffic_orange = rgb(220, 90, 30);
constexpr Rgba street_grey = rgb(140, 140, 140);

//-----------------------------------------------------------------------------
// [SECTION] Points card
//-----------------------------------------------------------------------------

void points_card(const SimCity& app, const Palette& palette) {
  const Rgba fill = app.session.night() ? rgb(44, 52, 70) : rgb(240, 245, 255);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorScreenPos(ImVec2(top_left.x + 12, top_left.y + 8));
  ImGui::BeginGroup();
  label(cat(std::to_string(app.session.points()), " pts"), default_text_size, colors::accent_blue, true);
  ImGui::SameLine();
  label(cat("· ", level_title(app.session.points()), " · ", std::to_string(app.session.own_reports()), " signalements"), default_text_size,
        palette.panel_muted);
  ImGui::EndGroup();
  ImVec2 inner_max = ImGui::GetItemRectMax();
  ImVec2 bottom_right(top_left.x + width, inner_max.y + 8);
  dl->ChannelsSetCurrent(0);
  dl->AddRectFilled(top_left, bottom_right, to_imu32(fill), 10);
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos(top_left);
  ImGui::Dummy(ImVec2(width, bottom_right.y - top_left.y));
}

//-----------------------------------------------------------------------------
// [SECTION] City choice
//-----------------------------------------------------------------------------

// Returns the catalogue index the user chose, when it differs from the current city.
std::optional<size_t> city_choice(const SimCity& app, const Palette& palette) {
  std::optional<size_t> chosen;
  ImGui::AlignTextToFramePadding();
  label("Ville", default_text_size, palette.panel_text);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 4);
  // The font stays pushed through the list: an open combo begins its popup window inside BeginCombo.
  ImGui::PushFont(font_at(15));
  bool open = field_combo("##city", Text(app.cities[app.city_index].name).c_str());
  probe_item("city");
  if (open) {
    for (size_t i = 0; i < app.cities.size(); ++i) {
      const CityConfig& c = app.cities[i];
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(std::string(c.name).c_str(), i == app.city_index) && i != app.city_index) chosen = i;
      probe_item(c.name);
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(c.tagline.size()), c.tagline.data());
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopFont();
  return chosen;
}

void city_line(const SimCity& app, const Palette& palette) {
  label_wrapped(cat(app.cities[app.city_index].tagline, " · plan simplifié"), 11.5f, palette.panel_muted);
}

//-----------------------------------------------------------------------------
// [SECTION] Trip
//-----------------------------------------------------------------------------

// The maneuver rows: 38 high, the icon at 24, the text at 13.5 cut only by the row's width.
constexpr StepRowLook maneuver_row{38, 16, 24, 40, 13.5f, 21, std::nullopt};

void trip_section(SimCity& app, const Palette& pal) {
  const auto r = app.remaining();
  drive_heading(app.dest_name ? std::string_view(*app.dest_name) : std::string_view(), r.distance, r.time,
                clock_time(app.clock, r.time), pal);
  space(8);
  label("Prochaines étapes", default_text_size, pal.panel_text, true);
  for (const Maneuver& m : app.maneuvers(6)) step_row(maneuver_row, m.turn, instruction(m), m.distance, pal);
  space(8);
  const double now = interface_time();
  const char* stop = stop_text(app.stop_request, now, "Arrêter la navigation");
  if (big_button(stop, ImGui::GetContentRegionAvail().x, colors::alert_red)) app.press_stop(now);
}

//-----------------------------------------------------------------------------
// [SECTION] Destination
//-----------------------------------------------------------------------------

void arrival_card(SimCity& app, const Palette& pal) {
  BoxStyle style;
  style.fill = Rgba{3, 24, 15, 38};
  style.rounding = 10;
  style.margin_x = style.margin_y = 12;
  style.width = ImGui::GetContentRegionAvail().x - 24;
  begin_box(style);
  label_wrapped(cat("Vous êtes arrivé : ", app.arrival->destination), default_text_size, pal.panel_text, true);
  label(cat(fmt_dist(app.arrival->length), " en ", fmt_dur(app.arrival->minutes * 60), " · +5 points"),
        default_text_size, pal.panel_text);
  bool close = ImGui::Button("Fermer");
  probe_item("Fermer");
  end_box();
  if (close) app.close_arrival();
  space(8);
}

void start_line(const SimCity& app, const Palette& pal) {
  std::string_view start = "Position actuelle";
  for (const Place& p : app.city.places)
    if (p.node == app.start_node) {
      start = p.name;
      break;
    }
  label(cat("Départ : ", start), default_text_size, pal.panel_muted);
}

void query_field(SimCity& app) {
  ImGui::PushFont(font_at(16));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, 8));
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  text_field("##query", "Où allez-vous ?", app.query, ctrl_shortcut('F'));
  probe_item("query");
  ImGui::PopStyleVar();
  ImGui::PopFont();
}

// One clickable 44-point row: a coloured disc with a letter, a title and a subtitle; a search result is
// highlighted by the keyboard as `keys` says.
bool place_row(const Palette& pal, Rgba color, std::string_view letter, std::string_view title,
               std::string_view subtitle, int id, const ResultKeys* keys) {
  ImVec2 p = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::PushID(id);
  bool clicked = ImGui::InvisibleButton("row", ImVec2(width, 44));
  ImGui::PopID();
  if (keys) keys->paint_row(static_cast<size_t>(id), p, p + ImVec2(width, 44));
  probe_item(title);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) dl->AddRectFilled(p, p + ImVec2(width, 44), to_imu32(with_opacity(pal.panel_muted, 15)), 8);
  ImVec2 c = p + ImVec2(18, 22);
  dl->AddCircleFilled(c, 14, to_imu32(color));
  ImVec2 ls = text_size(letter, 14);
  paint_text(dl, c - ls * 0.5f, 14, colors::white, letter);
  const Text shown = fit_text(title, 14.5f, width - 42);  // a fixed-height row: "…" at its edge
  paint_text(dl, p + ImVec2(42, 5), 14.5f, pal.panel_text, shown);
  probe_text(shown);
  paint_text(dl, p + ImVec2(42, 24), 11.5f, pal.panel_muted, fit_text(subtitle, 11.5f, width - 42));
  return clicked;
}

Text place_subtitle(const SimCity& app, const Place& place) {
  return cat(place.category, " · ", fmt_dist(length(app.city.nodes[place.node].pos - app.car_pos())));
}

// A row clicked: the destination node and its title.
using Pick = std::optional<std::pair<size_t, std::string>>;

// Rows of the search results or of the favourites, numbered for their IDs; the last row clicked is the pick.
// With `keys` (the search results), Enter picks the highlighted row, or the first one when none is.
struct Rows {
  explicit Rows(const Palette& palette, const ResultKeys* result_keys = nullptr)
      : pal(palette), keys(result_keys) {}
  const Palette& pal;
  const ResultKeys* keys;
  Pick pick;
  Pick entered;
  int id = 0;
  void row(Rgba color, std::string_view letter, std::string_view title, std::string_view subtitle, size_t node) {
    const size_t index = static_cast<size_t>(id);
    if (place_row(pal, color, letter, title, subtitle, id++, keys)) pick = {node, std::string(title)};
    if (keys && keys->enter() && index == keys->highlight().value_or(0)) entered = {node, std::string(title)};
  }
  void place(const SimCity& app, const Place& p) { row(p.color, p.letter, p.name, place_subtitle(app, p), p.node); }
};

// The places and streets the query finds (find_matches), under a muted heading when only near.
Pick search_results(const SimCity& app, const CityMatches& found, const Palette& pal, ResultKeys& keys) {
  Rows rows{pal, &keys};
  if (found.kind == MatchKind::Near) label("Résultats approchants", default_text_size, pal.panel_muted, true);
  for (size_t i : found.places) rows.place(app, app.city.places[i]);
  for (const CityMatches::Street& s : found.streets) rows.row(street_grey, "R", s.name, "Rue", s.node);
  if (found.places.empty() && found.streets.empty()) label("Aucun résultat.", default_text_size, pal.panel_muted);
  keys.end(static_cast<size_t>(rows.id));
  return rows.pick ? rows.pick : rows.entered;
}

// The city's first two places but the start, then every other place.
Pick favourites(const SimCity& app, const Palette& pal) {
  Rows rows{pal};
  label("Favoris", default_text_size, pal.panel_text, true);
  for (size_t i = 0; i < app.city.places.size() && i < 2; ++i) {
    const Place& p = app.city.places[i];
    if (p.node == app.start_node) continue;
    rows.place(app, p);
  }
  space(6);
  label("Lieux populaires", default_text_size, pal.panel_text, true);
  for (size_t i = 2; i < app.city.places.size(); ++i) rows.place(app, app.city.places[i]);
  return rows.pick;
}

void option_cards(SimCity& app, const Palette& pal) {
  const size_t fastest = fastest_option(app.options);
  for (size_t i = 0; i < app.options.size(); ++i) {
    const RouteOption& o = app.options[i];
    const Rgba lead = i == 0 ? colors::success_green : pal.panel_text;
    RouteCard card{cat(fmt_dur(o.duration)), lead, cat(fmt_dist(o.length)),
                   RouteCard::Tag{option_tag(app.options, i), i == fastest ? colors::success_green : pal.panel_muted}, {}};
    card.lines.push_back({cat("Par ", o.main_street), default_text_size, pal.panel_text, true});
    card.lines.push_back({option_traffic_line(o), 12, dense_traffic(o) ? traffic_orange : pal.panel_muted, true});
    if (route_card(card, i == app.selected, cat("option ", std::to_string(i)), pal)) app.selected = i;
    space(4 - ImGui::GetStyle().ItemSpacing.y);
  }
}

// The options towards the destination, "Partir" and "Annuler".
void destination_options(SimCity& app, const Palette& pal) {
  space(6);
  label_wrapped(cat("Itinéraires vers ", *app.dest_name), 15, pal.panel_text, true);
  if (app.options.empty())
    label_wrapped("Vous y êtes déjà, ou aucune route n'est ouverte.", default_text_size, pal.panel_muted);
  else
    option_cards(app, pal);
  const float avail = ImGui::GetContentRegionAvail().x;
  bool go = false;
  if (!app.options.empty()) {
    go = big_button("Partir", 0.62f * avail, colors::success_green);
    ImGui::SameLine();
  }
  bool cancel = ImGui::Button("Annuler", ImVec2(std::max(0.33f * avail, ImGui::GetContentRegionAvail().x), 40));
  probe_item("Annuler");
  if (go) app.press_start(interface_time());
  if (cancel) app.cancel_destination();
}

// A row picked asks for the options to be brought into view: once, when the panel is laid out without
// the rows (from the next frame on), and only as far as needed. The request is the panel's toolkit memory.
constexpr int options_view_frames = 3;  // how long the request waits for that layout

ImGuiID options_view_key() { return ImGui::GetID("options-into-view"); }

void ask_options_into_view() { ImGui::GetStateStorage()->SetInt(options_view_key(), ImGui::GetFrameCount()); }

// The options were laid out from `top` down to the last item.
void bring_options_into_view(float top) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const int asked = storage->GetInt(options_view_key(), -1);
  const int frame = ImGui::GetFrameCount();
  if (asked < 0 || frame == asked) return;
  storage->SetInt(options_view_key(), -1);
  if (frame - asked > options_view_frames) return;
  const float bottom = ImGui::GetItemRectMax().y;
  const float shown_top = ImGui::GetWindowPos().y, shown_bottom = shown_top + ImGui::GetWindowHeight();
  if (top >= shown_top && bottom <= shown_bottom) return;
  // Their bottom at the panel's bottom, unless they are taller than the panel: then their top at its top.
  if (bottom - top <= shown_bottom - shown_top)
    ImGui::SetScrollFromPosY(bottom - shown_top, 1.0f);
  else
    ImGui::SetScrollFromPosY(top - shown_top, 0.0f);
}

void side_search(SimCity& app, const Palette& pal) {
  if (app.arrival) arrival_card(app, pal);
  start_line(app, pal);
  ResultKeys keys("##query");
  if (keys.escape()) app.query.clear();  // before the field, which shows it this very frame
  query_field(app);
  keys.after_field();
  space(6);
  Pick pick;
  const std::string_view q = trim(app.query);
  if (!q.empty())
    pick = search_results(app, app.search_matches.matches(app.city, app.city_version, q), pal, keys);
  else if (!app.dest_name)
    pick = favourites(app, pal);
  if (q.empty()) keys.end(0);
  if (pick) {
    app.plan(pick->first, pick->second);
    ask_options_into_view();
  }
  if (app.dest_name) {
    const float top = ImGui::GetCursorScreenPos().y;
    destination_options(app, pal);
    bring_options_into_view(top);
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Nearby reports
//-----------------------------------------------------------------------------

}  // namespace

FixedList<NearReport, 6> nearest_reports(const SimCity& app) {
  const Vec2 car = app.car_pos();
  FixedList<NearReport, 6> near;
  for (size_t i = 0; i < app.reports.size(); ++i) {
    const NearReport n{i, length(app.report_pos(app.reports[i]) - car)};
    if (near.full() && !(n.distance < near.back().distance)) continue;
    if (near.full()) near.resize_down(near.size() - 1);
    near.push_back(n);
    for (size_t k = near.size() - 1; k > 0 && near[k].distance < near[k - 1].distance; --k) std::swap(near[k], near[k - 1]);
  }
  return near;
}

namespace {

void nearby_reports(SimCity& app, const Palette& pal) {
  ImGui::Separator();
  label("Signalements à proximité", 15, pal.panel_text, true);
  space(4);
  if (app.reports.empty()) {
    label("Aucun signalement pour l'instant.", default_text_size, pal.panel_muted);
    return;
  }
  std::optional<size_t> clicked;
  for (const NearReport& n : nearest_reports(app)) {
    const Report& r = app.reports[n.index];
    ImVec2 p = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::PushID(static_cast<int>(r.id));
    if (ImGui::InvisibleButton("report", ImVec2(width, 46))) clicked = n.index;
    ImGui::PopID();
    const Text title = cat(label(r.kind), " · ", fmt_dist(n.distance));
    probe_text(title);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) dl->AddRectFilled(p, p + ImVec2(width, 46), to_imu32(with_opacity(pal.panel_muted, 15)), 8);
    draw_report_icon(dl, r.kind, p + ImVec2(18, 23), 13);
    paint_text(dl, p + ImVec2(42, 6), 14, pal.panel_text, fit_text(title, 14, width - 42));
    paint_text(dl, p + ImVec2(42, 31), 11.5f, pal.panel_muted,
               fit_text(cat(app.city.edges[r.edge].name, " · ", report_age(app.clock, r.created), " · ",
                            counted(r.thanks, "merci", "mercis")),
                        11.5f, width - 42));
  }
  if (clicked) app.focus_report(*clicked);
}

//-----------------------------------------------------------------------------
// [SECTION] Settings
//-----------------------------------------------------------------------------

void settings(SimCity& app, const Palette& palette) {
  ImGui::Separator();
  if (!collapsing_header("Réglages", default_text_size, palette.panel_text)) return;
  if (checkbox("Éviter les voies rapides", &app.avoid_fast)) app.reports_changed = true;
  night_checkbox(app.session);
  voice_settings(app.session, app.voice && app.voice->state() == VoiceState::Unavailable, "", palette);
  speed_choice("Vitesse de la simulation", "", &app.sim_speed, palette);
  label_wrapped("Clic droit sur la carte : aller ici, partir d'ici, signaler un endroit.", 11.5f,
                palette.panel_muted);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The panel
//-----------------------------------------------------------------------------

bool side_panel(SimCity& app, const Palette& palette) {
  brand_header(palette, "La route, ensemble");
  space(6);
  points_card(app, palette);
  space(6);
  const bool real = mode_switch(false);
  space(8);
  std::optional<size_t> chosen = city_choice(app, palette);
  city_line(app, palette);
  space(10);
  begin_guarded(guard_holds(app.press_guard));
  if (app.driving)
    trip_section(app, palette);
  else
    side_search(app, palette);
  end_guarded();
  space(14);
  nearby_reports(app, palette);
  space(14);
  settings(app, palette);
  if (chosen) app.load_city(*chosen);  // last: the panel was laid out from the city shown
  return real;
}
