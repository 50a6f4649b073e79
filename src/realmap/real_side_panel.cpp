// SPDX-License-Identifier: GPL-3.0-or-later
// The real map's side panel "real-side", one function per section, top to bottom.
//
// [SECTION] Index
// [SECTION] Drive
// [SECTION] City shortcuts
// [SECTION] Search
// [SECTION] Results
// [SECTION] The place
// [SECTION] Itineraries
// [SECTION] Settings
// [SECTION] The panel
#include <imgui.h>

#include <algorithm>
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
#include "realmap/city_shortcuts.h"
#include "realmap/real_map.h"
#include "services/route_geometry.h"
#include "kit/voice_controls.h"

namespace {

constexpr Rgba error_red = rgb(200, 60, 60);
constexpr Rgba green = rgb(20, 160, 100);
constexpr Rgba report_line_orange = rgb(220, 90, 30);
const char* mode_label(TravelMode mode) {
  switch (mode) {
    case TravelMode::Bike: return "Vélo";
    case TravelMode::Foot: return "À pied";
    case TravelMode::Car: break;
  }
  return "Voiture";
}

// The step rows: 40 high, the icon at 22, the first 46 characters of the text at 13.
constexpr StepRowLook step_look{40, 14, 22, 36, 13, 25, 46};

//-----------------------------------------------------------------------------
// [SECTION] Drive
//-----------------------------------------------------------------------------

// Where to, what is left, the next steps and "Arrêter la navigation".
void drive(RealMap& rm, const Palette& pal) {
  const auto left = rm.nav_remaining();
  drive_heading(rm.nav->dest_name, static_cast<float>(left.distance), static_cast<float>(left.time),
                rm.nav_arrival_time(), pal);
  space(6);
  label("Prochaines étapes", default_text_size, pal.panel_text, true);
  for (const auto& [step, distance] : rm.steps_ahead(7))
    step_row(step_look, step.turn, step.text, static_cast<float>(distance), pal);
  space(6);
  const double now = interface_time();
  const char* stop = stop_text(rm.stop_request, now, "Arrêter la navigation");
  if (big_button(stop, ImGui::GetContentRegionAvail().x, colors::alert_red)) rm.press_stop(now);
}

//-----------------------------------------------------------------------------
// [SECTION] City shortcuts
//-----------------------------------------------------------------------------

void city_row(RealMap& rm, const Palette& pal) {
  ImGui::AlignTextToFramePadding();
  label("Ville", default_text_size, pal.panel_text);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  std::optional<size_t> chosen;
  bool open = field_combo("##real-city", std::string(city_shortcuts[rm.city].name).c_str());
  probe_item("real-city");
  if (open) {
    for (size_t i = 0; i < city_shortcuts.size(); ++i) {
      if (ImGui::Selectable(std::string(city_shortcuts[i].name).c_str(), i == rm.city)) chosen = i;
      probe_item(city_shortcuts[i].name);
    }
    ImGui::EndCombo();
  }
  if (chosen) rm.choose_shortcut(*chosen);
}

//-----------------------------------------------------------------------------
// [SECTION] Search
//-----------------------------------------------------------------------------

// The field, "Rechercher" (or Enter, unless it opens the result the keyboard highlighted), the spinner,
// "Effacer" and the search's error line. Escape with a result highlighted empties the field and the list,
// as "Effacer" does.
void search_row(RealMap& rm, const Palette& pal, ResultKeys& keys) {
  if (keys.escape()) rm.clear_search();  // before the field, which shows it this very frame
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  // Enter lets go of the toolkit's field; it takes the keyboard back at once, so that ↓, ↑ and Enter work
  // on the results that arrive and typing goes on in the field.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID refocus = ImGui::GetID("real-query-refocus");
  const bool take_back = storage->GetBool(refocus);
  storage->SetBool(refocus, false);
  bool enter = text_field("##real-query", "Rechercher une adresse, un lieu…", rm.query, ctrl_shortcut('F') || take_back,
                          ImGuiInputTextFlags_EnterReturnsTrue);
  if (enter) storage->SetBool(refocus, true);
  keys.after_field();
  probe_item("real-query");
  bool search = ImGui::Button("Rechercher");
  probe_item("Rechercher");
  if (rm.searching) {
    ImGui::SameLine();
    spinner(ImGui::GetFrameHeight(), pal.panel_muted);
  }
  if (!rm.hits.empty()) {
    ImGui::SameLine();
    if (ImGui::Button("Effacer")) rm.clear_search();
    probe_item("Effacer");
  }
  if (search || (enter && !keys.highlight())) rm.do_search();
  if (rm.status) label_wrapped(*rm.status, 12, error_red);
}

//-----------------------------------------------------------------------------
// [SECTION] Results
//-----------------------------------------------------------------------------

// One 48-point row per result: its number on a blue disc, its name and address; a click selects it, and so
// does Enter in the field when the keyboard highlighted it.
void results(RealMap& rm, const Palette& pal, ResultKeys& keys) {
  std::optional<size_t> picked;
  for (size_t i = 0; i < rm.hits.size(); ++i) {
    const PlaceHit& h = rm.hits[i];
    ImVec2 p = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::InvisibleButton("hit", ImVec2(width, 48))) picked = i;
    ImGui::PopID();
    keys.paint_row(i, p, p + ImVec2(width, 48));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) dl->AddRectFilled(p, p + ImVec2(width, 48), to_imu32(with_opacity(pal.panel_muted, 15)), 8);
    ImVec2 c = p + ImVec2(16, 24);
    dl->AddCircleFilled(c, 13, to_imu32(colors::accent_blue));
    std::string number = std::to_string(i + 1);
    paint_text(dl, c - text_size(number, 13) * 0.5f, 13, colors::white, number);
    // A row of fixed height: name and address end in "…" at its edge, the address after 48 characters at most.
    const Text name = fit_text(h.name, 14.5f, width - 38);
    const Text detail = clip_text(h.detail, 48, 11.5f, width - 38);
    paint_text(dl, p + ImVec2(38, 5), 14.5f, pal.panel_text, name);
    paint_text(dl, p + ImVec2(38, 25), 11.5f, pal.panel_muted, detail);
    probe_text(number);
    probe_text(name);
    probe_text(detail);
  }
  keys.end(rm.hits.size());
  if (!picked && keys.enter()) picked = keys.highlight();
  if (picked) rm.select_place(PlaceHit(rm.hits[*picked]));
}

//-----------------------------------------------------------------------------
// [SECTION] The place
//-----------------------------------------------------------------------------

// The last drive's arrival line, then the selected place's card with the modes of travel, "Itinéraire" and
// "Fermer".
void place_card(RealMap& rm, const Palette& pal) {
  if (rm.arrival) label_wrapped(*rm.arrival, default_text_size, green);
  if (!rm.place) return;
  space(6);
  // The card shows the place it began with: a mode of travel only asks for a route, and "Itinéraire" and
  // "Fermer" act once it is laid out.
  const PlaceHit& p = *rm.place;
  label_wrapped(p.name, 18, pal.panel_text);
  if (!p.category.empty()) label(p.category, 12, pal.panel_muted);
  label_wrapped(p.detail, 12.5f, pal.panel_text);
  label(cat("À ", fmt_dist(static_cast<float>(ground_distance(rm.me, p.pos))), " de ", rm.origin_label), 12,
        pal.panel_muted);
  for (TravelMode m : all_travel_modes) {
    if (m != all_travel_modes.front()) ImGui::SameLine();
    if (selectable_button(mode_label(m), rm.mode == m)) rm.set_travel_mode(m);
  }
  bool route = big_button("Itinéraire", 0, colors::accent_blue);
  ImGui::SameLine();
  bool close = ImGui::Button("Fermer", ImVec2(0, 40));
  probe_item("Fermer");
  if (route) rm.request_route(PlaceHit(p));
  if (close) rm.close_place();
  if (rm.place_back && !rm.nav) {
    const Text back = cat("← Retour à ", clip_text(rm.place_back->place.name, 40, default_text_size,
                                                   ImGui::GetContentRegionAvail().x - 24));
    if (ImGui::Button(back.c_str())) rm.go_back_to_place();
    probe_item(back);
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Itineraries
//-----------------------------------------------------------------------------

// The card of itinerary i, in the router's order: "Le plus rapide" on the one of shortest duration, the
// others "+N min" behind it in the whole minutes the cards show.
RouteCard itinerary_card(const RealMap& rm, size_t i, size_t fastest, const Palette& pal) {
  const RouteInfo& r = rm.routes()[i];
  RouteCard card{cat(fmt_dur(static_cast<float>(r.duration))), green, cat(fmt_dist(static_cast<float>(r.length))), {},
                 {}};
  const int32_t behind = minutes_shown(r.duration) - minutes_shown(rm.routes()[fastest].duration);
  if (i == fastest) {
    card.tag = RouteCard::Tag{Text("Le plus rapide"), green};
  } else if (behind > 0) {
    card.tag = RouteCard::Tag{cat("+", fmt_dur(static_cast<float>(behind) * 60.0f)), pal.panel_muted};
  }
  if (!r.summary.empty()) card.lines.push_back({cat("Par ", r.summary), default_text_size, pal.panel_text, true});
  const size_t n = rm.reports_on_itineraries()[i];
  card.lines.push_back({cat(std::to_string(n), " signalement", n == 1 ? "" : "s", " sur le trajet"), 12,
                        n > 0 ? report_line_orange : pal.panel_muted, false});
  return card;
}

// The route request's spinner and error line, then the itineraries, "Démarrer" and their steps.
void itineraries(RealMap& rm, const Palette& pal) {
  if (rm.routing) {
    spinner(ImGui::GetFrameHeight(), pal.panel_muted);
    ImGui::SameLine();
    label("Calcul de l'itinéraire…", default_text_size, pal.panel_muted);
  }
  if (rm.route_error) label_wrapped(*rm.route_error, 12, error_red);
  if (rm.routes().empty()) return;
  space(6);
  label(cat("Itinéraires · ", mode_label(rm.mode)), 15, pal.panel_text, true);
  const size_t fastest = fastest_itinerary(rm.routes());
  for (size_t i = 0; i < rm.routes().size(); ++i)
    if (route_card(itinerary_card(rm, i, fastest, pal), i == rm.selected, cat("itinerary ", std::to_string(i)), pal))
      rm.select_itinerary(i);
  if (big_button("Démarrer", ImGui::GetContentRegionAvail().x, colors::success_green)) rm.press_start(interface_time());
  if (ImGui::Button(rm.show_steps ? "Masquer les étapes" : "Voir les étapes")) rm.toggle_steps();
  probe_item(rm.show_steps ? "Masquer les étapes" : "Voir les étapes");
  if (rm.show_steps && rm.selected < rm.routes().size())
    for (const Step& s : rm.routes()[rm.selected].steps) step_row(step_look, s.turn, s.text, static_cast<float>(s.at), pal);
}

//-----------------------------------------------------------------------------
// [SECTION] Settings
//-----------------------------------------------------------------------------

void settings(RealMap& rm, const Palette& pal) {
  space(6);
  ImGui::Separator();
  if (!collapsing_header("Réglages##real", default_text_size, pal.panel_text)) return;
  night_checkbox(rm.session);
  voice_settings(rm.session, rm.voice && rm.voice->state() == VoiceState::Unavailable, "##real", pal);
  checkbox("Vue satellite", &rm.satellite);
  speed_choice("Vitesse de la simulation :", "##real", &rm.sim_speed, pal);
  label_wrapped("Le trajet est simulé : la voiture avance seule sur le vrai itinéraire. Les signalements des "
                "autres conducteurs sont simulés eux aussi.",
                11.5f, pal.panel_muted);
  label_wrapped("Clic sur la carte : choisir un lieu. Clic droit : itinéraire, ma position, signaler.", 11.5f,
                pal.panel_muted);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The panel
//-----------------------------------------------------------------------------

bool RealMap::side(const Palette& pal) {
  brand_header(pal, cat(std::to_string(session.points()), " pts · carte réelle"));
  space(6);
  const bool back = mode_switch(true);
  space(6);
  begin_guarded(guard_holds(press_guard));
  if (nav) {
    drive(*this, pal);
  } else {
    city_row(*this, pal);
    space(6);
    ResultKeys keys("##real-query", static_cast<unsigned>(hits_answer));
    search_row(*this, pal, keys);
    space(6);
    results(*this, pal, keys);
    place_card(*this, pal);
    itineraries(*this, pal);
  }
  end_guarded();
  settings(*this, pal);
  return back;
}
