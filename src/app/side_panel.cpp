#include "app/side_panel.h"

#include <imgui.h>

#include <optional>
#include <string>

#include <imgui_stdlib.h>

#include <algorithm>

#include "common/utf8.h"
#include "app/kit/fonts.h"
#include "app/kit/format.h"
#include "app/kit/frame_box.h"
#include "app/kit/icons.h"
#include "app/kit/paint.h"
#include "app/sim_city.h"
#include "app/kit/ui_probe.h"
#include "app/kit/widgets.h"
#include "app/kit/imgui_color.h"

namespace {

void points_card(const SimCity& app, const Palette& palette) {
  const Rgba fill = app.night ? rgb(44, 52, 70) : rgb(240, 245, 255);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->ChannelsSplit(2);
  dl->ChannelsSetCurrent(1);
  ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorScreenPos(ImVec2(top_left.x + 12, top_left.y + 8));
  ImGui::BeginGroup();
  label(std::to_string(app.points) + " pts", default_text_size, colors::accent_blue, true);
  ImGui::SameLine();
  label(std::string("· ") + level_title(app.points) + " · " + std::to_string(app.my_reports) + " signalements",
        default_text_size, palette.panel_muted);
  ImGui::EndGroup();
  ImVec2 inner_max = ImGui::GetItemRectMax();
  ImVec2 bottom_right(top_left.x + width, inner_max.y + 8);
  dl->ChannelsSetCurrent(0);
  dl->AddRectFilled(top_left, bottom_right, to_imu32(fill), 10);
  dl->ChannelsMerge();
  ImGui::SetCursorScreenPos(top_left);
  ImGui::Dummy(ImVec2(width, bottom_right.y - top_left.y));
}

// True when "Carte réelle" was pressed.
bool mode_switch() {
  const bool real = selectable_button("Carte réelle", false);
  ImGui::SameLine();
  selectable_button("Plan simulé (hors ligne)", true);
  return real;
}

// Returns the catalogue index the user chose, when it differs from the current city.
std::optional<size_t> city_choice(const SimCity& app, const Palette& palette) {
  std::optional<size_t> chosen;
  ImGui::AlignTextToFramePadding();
  label("Ville", default_text_size, palette.panel_text);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 4);
  // The font stays pushed through the list: an open combo begins its popup window inside BeginCombo.
  ImGui::PushFont(font_at(15));
  bool open = field_combo("##city", std::string(app.cities[app.city_index].name).c_str());
  probe_item("city");
  if (open) {
    for (size_t i = 0; i < app.cities.size(); ++i) {
      const CityConfig& c = app.cities[i];
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(std::string(c.name).c_str(), i == app.city_index) && i != app.city_index) chosen = i;
      probe_item(c.name);
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(c.tagline).c_str());
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopFont();
  return chosen;
}

void settings(SimCity& app, const Palette& palette) {
  ImGui::Separator();
  if (!collapsing_header("Réglages", default_text_size, palette.panel_text)) return;
  if (checkbox("Éviter les voies rapides", &app.avoid_fast)) app.reports_changed = true;
  checkbox("Mode nuit", &app.night);
  ImGui::AlignTextToFramePadding();
  label("Vitesse de la simulation", default_text_size, palette.panel_text);
  static constexpr struct {
    const char* text;
    float value;
  } speeds[] = {{"×1", 1.0f}, {"×3", 3.0f}, {"×10", 10.0f}};
  for (const auto& s : speeds) {
    ImGui::SameLine();
    if (selectable_button(s.text, app.sim_speed == s.value)) app.sim_speed = s.value;
  }
  label_wrapped("Clic droit sur la carte : aller ici, partir d'ici, signaler un endroit.", 11.5f,
                palette.panel_muted);
}


constexpr Rgba traffic_orange = rgb(220, 90, 30);
constexpr Rgba street_grey = rgb(140, 140, 140);

// One clickable 44-point row: a coloured disc with a letter, a title and a subtitle.
bool place_row(const Palette& pal, Rgba color, std::string_view letter, std::string_view title,
               std::string_view subtitle, int id) {
  ImVec2 p = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::PushID(id);
  bool clicked = ImGui::InvisibleButton("row", ImVec2(width, 44));
  ImGui::PopID();
  probe_item(title);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (ImGui::IsItemHovered()) dl->AddRectFilled(p, p + ImVec2(width, 44), to_imu32(with_opacity(pal.panel_muted, 15)), 8);
  ImVec2 c = p + ImVec2(18, 22);
  dl->AddCircleFilled(c, 14, to_imu32(color));
  ImVec2 ls = text_size(letter, 14);
  paint_text(dl, c - ls * 0.5f, 14, colors::white, letter);
  const std::string shown = fit_text(title, 14.5f, width - 42);  // a fixed-height row: "…" at its edge
  paint_text(dl, p + ImVec2(42, 5), 14.5f, pal.panel_text, shown);
  probe_text(shown);
  paint_text(dl, p + ImVec2(42, 24), 11.5f, pal.panel_muted, fit_text(subtitle, 11.5f, width - 42));
  return clicked;
}

std::string place_subtitle(const SimCity& app, const Place& place) {
  return std::string(place.category) + " · " + fmt_dist(length(app.city.nodes[place.node].pos - app.car_pos()));
}

void trip_section(SimCity& app, const Palette& pal) {
  label_wrapped("En route vers " + app.dest_name.value_or(std::string()), 16, pal.panel_text, true);
  Remaining r = app.remaining();
  label(fmt_dist(r.distance) + " restants · " + fmt_dur(r.time) + " · arrivée " + clock_time(app.clock, r.time),
        default_text_size, pal.panel_text);
  space(8);
  label("Prochaines étapes", default_text_size, pal.panel_text, true);
  for (const Maneuver& m : app.maneuvers(6)) {
    ImVec2 p = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy(ImVec2(width, 38));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    draw_turn_icon(dl, m.turn, pal.panel_text, p + ImVec2(16, 19), 24);
    // A row of fixed height: a long street name ends in "…" at the panel's edge.
    const std::string text =
        fit_text(m.turn == Turn::Arrive ? "Arrivée : " + m.street : phrase(m.turn, m.street), 13.5f, width - 40);
    paint_text(dl, p + ImVec2(40, 3), 13.5f, pal.panel_text, text);
    probe_text(text);
    paint_text(dl, p + ImVec2(40, 21), 11.5f, pal.panel_muted, fmt_dist(m.distance));
  }
  space(8);
  if (big_button("Arrêter la navigation", ImGui::GetContentRegionAvail().x, colors::alert_red)) app.stop_drive();
}

void option_cards(SimCity& app, const Palette& pal) {
  for (size_t i = 0; i < app.options.size(); ++i) {
    const RouteOption& o = app.options[i];
    const bool chosen = i == app.selected;
    BoxStyle style;
    style.margin_x = style.margin_y = 10;
    style.rounding = 10;
    style.width = ImGui::GetContentRegionAvail().x - 20;
    if (chosen) {
      style.fill = Rgba{5, 15, 32, 36};
      style.stroke = colors::accent_blue;
      style.stroke_width = 2;
    } else {
      style.stroke = with_opacity(pal.panel_muted, 40);
      style.stroke_width = 1;
    }
    ImGui::PushID(static_cast<int>(i));
    begin_box(style);
    label(fmt_dur(o.duration), 20, i == 0 ? colors::success_green : pal.panel_text);
    ImGui::SameLine();
    label(fmt_dist(o.length), default_text_size, pal.panel_muted);
    ImGui::SameLine();
    label(option_tag(app.options, i), 11, i == 0 ? colors::success_green : pal.panel_muted);
    label_wrapped("Par " + o.main_street, default_text_size, pal.panel_text);
    label_wrapped(option_traffic_line(o), 12, o.slow_length > 250 ? traffic_orange : pal.panel_muted);
    ScreenRect r = end_box();
    ImGui::PopID();
    probe_item("option " + std::to_string(i));
    if (ImGui::IsMouseHoveringRect(r.min, r.max) && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
        ImGui::IsWindowHovered())
      app.selected = i;
    space(4 - ImGui::GetStyle().ItemSpacing.y);
  }
}

void side_search(SimCity& app, const Palette& pal) {
  if (app.arrival) {
    BoxStyle style;
    style.fill = Rgba{3, 24, 15, 38};
    style.rounding = 10;
    style.margin_x = style.margin_y = 12;
    style.width = ImGui::GetContentRegionAvail().x - 24;
    begin_box(style);
    label_wrapped("Vous êtes arrivé : " + app.arrival->destination, default_text_size, pal.panel_text, true);
    label(fmt_dist(app.arrival->length) + " en " + fmt_dur(app.arrival->minutes * 60) + " · +5 points",
          default_text_size, pal.panel_text);
    bool close = ImGui::Button("Fermer");
    probe_item("Fermer");
    end_box();
    if (close) app.arrival.reset();
    space(8);
  }

  std::string_view start = "Position actuelle";
  for (const Place& p : app.city.places)
    if (p.node == app.start_node) {
      start = p.name;
      break;
    }
  label("Départ : " + std::string(start), default_text_size, pal.panel_muted);

  ImGui::PushFont(font_at(16));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, 8));
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  text_field("##query", "Où allez-vous ?", app.query, ctrl_shortcut('F'));
  probe_item("query");
  ImGui::PopStyleVar();
  ImGui::PopFont();
  space(6);

  std::optional<std::pair<size_t, std::string>> pick;
  auto row = [&](Rgba color, std::string_view letter, std::string_view title, const std::string& subtitle, size_t node,
                 int id) {
    if (place_row(pal, color, letter, title, subtitle, id)) pick = {node, std::string(title)};
  };

  const std::string_view q = trim(app.query);
  if (!q.empty()) {
    const std::string f = fold(q);
    bool any = false;
    int id = 0;
    for (const Place& p : app.city.places) {
      if (fold(p.name).find(f) == std::string::npos && fold(p.category).find(f) == std::string::npos) continue;
      row(p.color, p.letter, p.name, place_subtitle(app, p), p.node, id++);
      any = true;
    }
    std::vector<std::string_view> shown;
    for (const Edge& e : app.city.edges) {
      if (fold(e.name).find(f) == std::string::npos) continue;
      if (std::find(shown.begin(), shown.end(), e.name) != shown.end()) continue;
      shown.push_back(e.name);
      // The street's destination: the first node of its middle edge.
      std::vector<size_t> same;
      for (size_t k = 0; k < app.city.edges.size(); ++k)
        if (app.city.edges[k].name == e.name) same.push_back(k);
      row(street_grey, "R", e.name, "Rue", app.city.edges[same[same.size() / 2]].a, id++);
      any = true;
    }
    if (!any) label("Aucun résultat.", default_text_size, pal.panel_muted);
  } else if (!app.dest_name) {
    label("Favoris", default_text_size, pal.panel_text, true);
    int id = 0;
    for (size_t i = 0; i < app.city.places.size() && i < 2; ++i) {
      const Place& p = app.city.places[i];
      if (p.node == app.start_node) continue;
      row(p.color, p.letter, p.name, place_subtitle(app, p), p.node, id++);
    }
    space(6);
    label("Lieux populaires", default_text_size, pal.panel_text, true);
    for (size_t i = 2; i < app.city.places.size(); ++i) {
      const Place& p = app.city.places[i];
      row(p.color, p.letter, p.name, place_subtitle(app, p), p.node, id++);
    }
  }
  if (pick) app.plan(pick->first, pick->second);

  if (app.dest_name) {
    space(6);
    label_wrapped("Itinéraires vers " + *app.dest_name, 15, pal.panel_text, true);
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
    if (go) app.start_drive();
    if (cancel) {
      app.dest_name.reset();
      app.options.clear();
    }
  }
}

void nearby_reports(SimCity& app, const Palette& pal) {
  ImGui::Separator();
  label("Signalements à proximité", 15, pal.panel_text, true);
  space(4);
  if (app.reports.empty()) {
    label("Aucun signalement pour l'instant.", default_text_size, pal.panel_muted);
    return;
  }
  const Vec2 car = app.car_pos();
  struct Near {
    size_t index;
    float distance;
  };
  std::vector<Near> near;
  for (size_t i = 0; i < app.reports.size(); ++i) near.push_back({i, length(app.report_pos(app.reports[i]) - car)});
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
  if (near.size() > 6) near.resize(6);
  std::optional<size_t> clicked;
  for (const Near& n : near) {
    const Report& r = app.reports[n.index];
    ImVec2 p = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::PushID(static_cast<int>(r.id));
    if (ImGui::InvisibleButton("report", ImVec2(width, 46))) clicked = n.index;
    ImGui::PopID();
    std::string title = std::string(label(r.kind)) + " · " + fmt_dist(n.distance);
    probe_text(title);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) dl->AddRectFilled(p, p + ImVec2(width, 46), to_imu32(with_opacity(pal.panel_muted, 15)), 8);
    draw_report_icon(dl, r.kind, p + ImVec2(18, 23), 13);
    paint_text(dl, p + ImVec2(42, 6), 14, pal.panel_text, fit_text(title, 14, width - 42));
    paint_text(dl, p + ImVec2(42, 31), 11.5f, pal.panel_muted,
               fit_text(app.city.edges[r.edge].name + " · " + report_age(app.clock, r.created) + " · " +
                            std::to_string(r.thanks) + " merci",
                        11.5f, width - 42));
  }
  if (clicked) {
    app.view_center = app.report_pos(app.reports[*clicked]);
    app.follow = false;
    app.zoom = std::max(app.zoom, 0.8f);
  }
}

}  // namespace

bool side_panel(SimCity& app, const Palette& palette) {
  brand_header(palette, "La route, ensemble");
  space(6);
  points_card(app, palette);
  space(6);
  const bool real = mode_switch();
  space(8);
  std::optional<size_t> chosen = city_choice(app, palette);
  label_wrapped(std::string(app.cities[app.city_index].tagline) + " · plan simplifié", 11.5f, palette.panel_muted);
  space(10);
  if (app.driving)
    trip_section(app, palette);
  else
    side_search(app, palette);
  space(14);
  nearby_reports(app, palette);
  space(14);
  settings(app, palette);
  if (chosen) app.load_city(*chosen);
  return real;
}
