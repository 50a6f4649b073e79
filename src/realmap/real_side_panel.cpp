#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "app/kit/fonts.h"
#include "app/kit/format.h"
#include "app/kit/frame_box.h"
#include "app/kit/icons.h"
#include "app/kit/paint.h"
#include "app/kit/ui_probe.h"
#include "app/kit/widgets.h"
#include "app/kit/imgui_color.h"
#include "realmap/city_shortcuts.h"
#include "realmap/real_map.h"
#include "realmap/services/route_geometry.h"

namespace {

constexpr Rgba error_red = rgb(200, 60, 60);
constexpr Rgba green = rgb(20, 160, 100);
constexpr Rgba report_line_orange = rgb(220, 90, 30);
constexpr const char* mode_labels[] = {"Voiture", "Vélo", "À pied"};

// One 40-point step row: the turn icon, the instruction and a distance.
void step_row(const Step& step, double distance, Rgba text, Rgba muted) {
  ImVec2 p = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::Dummy(ImVec2(width, 40));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  draw_turn_icon(dl, step.turn, text, p + ImVec2(14, 20), 22);
  // At most the first 46 characters, and within the row: a longer instruction ends in "…".
  const std::string line = clip_text(step.text, 46, 13, width - 36);
  paint_text(dl, p + ImVec2(36, 3), 13, text, line);
  probe_text(line);
  paint_text(dl, p + ImVec2(36, 25), 11.5f, muted, fmt_dist(static_cast<float>(distance)));
}

size_t reports_on(const RealMap& rm, const RouteInfo& route) {
  size_t n = 0;
  for (const GeoReport& r : rm.reports) n += along(route, r.pos).has_value();
  return n;
}

}  // namespace

bool RealMap::side(const Palette& pal, bool& night) {
  brand_header(pal, std::to_string(points) + " pts · carte réelle");
  space(6);
  selectable_button("Carte réelle", true);
  ImGui::SameLine();
  bool back = selectable_button("Plan simulé (hors ligne)", false);
  space(6);

  if (nav) {
    // The running drive: where to, what is left, the next steps.
    Remaining left = nav_remaining();
    label_wrapped("En route vers " + nav->dest_name, 16, pal.panel_text, true);
    label(fmt_dist(static_cast<float>(left.distance)) + " restants · " + fmt_dur(static_cast<float>(left.time)) +
              " · arrivée " + nav_arrival_time(),
          default_text_size, pal.panel_text);
    space(6);
    label("Prochaines étapes", default_text_size, pal.panel_text, true);
    for (const auto& [step, distance] : steps_ahead(7)) step_row(step, distance, pal.panel_text, pal.panel_muted);
    space(6);
    if (big_button("Arrêter la navigation", ImGui::GetContentRegionAvail().x, colors::alert_red)) stop_nav();
  } else {
    // City shortcuts.
    ImGui::AlignTextToFramePadding();
    label("Ville", default_text_size, pal.panel_text);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    std::optional<size_t> chosen;
    bool open = field_combo("##real-city", std::string(city_shortcuts[city].name).c_str());
    probe_item("real-city");
    if (open) {
      for (size_t i = 0; i < city_shortcuts.size(); ++i) {
        if (ImGui::Selectable(std::string(city_shortcuts[i].name).c_str(), i == city)) chosen = i;
        probe_item(city_shortcuts[i].name);
      }
      ImGui::EndCombo();
    }
    if (chosen) {
      const CityShortcut& c = city_shortcuts[*chosen];
      city = *chosen;
      me = world_from_lon_lat(c.lon, c.lat);
      origin_label = "Centre de " + std::string(c.name);
      view_center = me;
      zoom = 13;
      routes.clear();
      hits.clear();
      reports.clear();
      set_place(std::nullopt);
      drop_requests();  // every answer in flight was asked about the city left behind
      follow = false;
    }
    space(6);

    // Search.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    bool enter = text_field("##real-query", "Rechercher une adresse, un lieu…", query, ctrl_shortcut('F'),
                            ImGuiInputTextFlags_EnterReturnsTrue);
    probe_item("real-query");
    bool search = ImGui::Button("Rechercher");
    probe_item("Rechercher");
    if (searching) {
      ImGui::SameLine();
      spinner(ImGui::GetFrameHeight(), pal.panel_muted);
    }
    if (!hits.empty()) {
      ImGui::SameLine();
      if (ImGui::Button("Effacer")) {
        hits.clear();
        query.clear();
        searching = false;  // results of a search still in flight would undo the clearing
      }
      probe_item("Effacer");
    }
    if (search || enter) do_search();
    if (status) label_wrapped(*status, 12, error_red);
    space(6);

    // Results.
    std::optional<size_t> picked;
    for (size_t i = 0; i < hits.size(); ++i) {
      const PlaceHit& h = hits[i];
      ImVec2 p = ImGui::GetCursorScreenPos();
      const float width = ImGui::GetContentRegionAvail().x;
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::InvisibleButton("hit", ImVec2(width, 48))) picked = i;
      ImGui::PopID();
      ImDrawList* dl = ImGui::GetWindowDrawList();
      if (ImGui::IsItemHovered()) dl->AddRectFilled(p, p + ImVec2(width, 48), to_imu32(with_opacity(pal.panel_muted, 15)), 8);
      ImVec2 c = p + ImVec2(16, 24);
      dl->AddCircleFilled(c, 13, to_imu32(colors::accent_blue));
      std::string number = std::to_string(i + 1);
      paint_text(dl, c - text_size(number, 13) * 0.5f, 13, colors::white, number);
      // A row of fixed height: name and address end in "…" at its edge, the address after 48 characters at most.
      const std::string name = fit_text(h.name, 14.5f, width - 38);
      const std::string detail = clip_text(h.detail, 48, 11.5f, width - 38);
      paint_text(dl, p + ImVec2(38, 5), 14.5f, pal.panel_text, name);
      paint_text(dl, p + ImVec2(38, 25), 11.5f, pal.panel_muted, detail);
      probe_text(number);
      probe_text(name);
      probe_text(detail);
    }
    if (picked) select_place(PlaceHit(hits[*picked]));

    if (arrival) label_wrapped(*arrival, default_text_size, green);

    // The selected place.
    if (place) {
      space(6);
      const PlaceHit p = *place;
      label_wrapped(p.name, 18, pal.panel_text);
      if (!p.category.empty()) label(p.category, 12, pal.panel_muted);
      label_wrapped(p.detail, 12.5f, pal.panel_text);
      label("À " + fmt_dist(static_cast<float>(ground_distance(me, p.pos))) + " de " + origin_label, 12, pal.panel_muted);
      for (uint8_t m = 0; m < 3; ++m) {
        if (m) ImGui::SameLine();
        if (selectable_button(mode_labels[m], mode == m) && mode != m) {
          mode = m;
          if (!routes.empty() || routing) request_route(p);
        }
      }
      bool route = big_button("Itinéraire", 0, colors::accent_blue);
      ImGui::SameLine();
      bool close = ImGui::Button("Fermer", ImVec2(0, 40));
      probe_item("Fermer");
      if (route) request_route(p);
      if (close) close_place();
    }
    if (routing) {
      spinner(ImGui::GetFrameHeight(), pal.panel_muted);
      ImGui::SameLine();
      label("Calcul de l'itinéraire…", default_text_size, pal.panel_muted);
    }
    if (route_error) label_wrapped(*route_error, 12, error_red);

    // Itineraries.
    if (!routes.empty()) {
      space(6);
      label(std::string("Itinéraires · ") + mode_labels[std::min<uint8_t>(mode, 2)], 15, pal.panel_text, true);
      for (size_t i = 0; i < routes.size(); ++i) {
        const RouteInfo& r = routes[i];
        BoxStyle style;
        style.margin_x = style.margin_y = 10;
        style.rounding = 10;
        style.width = ImGui::GetContentRegionAvail().x - 20;
        if (i == selected) {
          style.fill = Rgba{5, 15, 32, 36};
          style.stroke = colors::accent_blue;
          style.stroke_width = 2;
        } else {
          style.stroke = with_opacity(pal.panel_muted, 40);
        }
        begin_box(style);
        label(fmt_dur(static_cast<float>(r.duration)), 20, green);
        ImGui::SameLine();
        label(fmt_dist(static_cast<float>(r.length)), default_text_size, pal.panel_muted);
        const double diff = r.duration - routes[0].duration;
        if (i == 0) {
          ImGui::SameLine();
          label("Le plus rapide", 11, green);
        } else if (diff >= 30) {
          ImGui::SameLine();
          std::string tag = fmt_dur(static_cast<float>(diff));
          tag.insert(tag.begin(), '+');  // not "+" + …: GCC 12 warns falsely (-Wrestrict) on that form
          label(tag, 11, pal.panel_muted);
        }
        if (!r.summary.empty()) label_wrapped("Par " + r.summary, default_text_size, pal.panel_text);
        const size_t n = reports_on(*this, r);
        label(std::to_string(n) + " signalement" + (n == 1 ? "" : "s") + " sur le trajet", 12,
              n > 0 ? report_line_orange : pal.panel_muted);
        ScreenRect box = end_box();
        probe_item("itinerary " + std::to_string(i));
        if (ImGui::IsMouseHoveringRect(box.min, box.max) && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
            ImGui::IsWindowHovered())
          selected = i;
      }
      if (big_button("Démarrer", ImGui::GetContentRegionAvail().x, colors::success_green)) start_nav();
      if (ImGui::Button(show_steps ? "Masquer les étapes" : "Voir les étapes")) show_steps = !show_steps;
      probe_item(show_steps ? "Masquer les étapes" : "Voir les étapes");
      if (show_steps && selected < routes.size())
        for (const Step& s : routes[selected].steps) step_row(s, s.at, pal.panel_text, pal.panel_muted);
    }
  }

  space(6);
  ImGui::Separator();
  if (collapsing_header("Réglages##real", default_text_size, pal.panel_text)) {
    checkbox("Mode nuit", &night);
    checkbox("Vue satellite", &satellite);
    ImGui::AlignTextToFramePadding();
    label("Vitesse de la simulation :", default_text_size, pal.panel_text);
    static constexpr struct {
      const char* text;
      float value;
    } speeds[] = {{"×1##real", 1.0f}, {"×3##real", 3.0f}, {"×10##real", 10.0f}};
    for (const auto& s : speeds) {
      ImGui::SameLine();
      if (selectable_button(s.text, sim_speed == s.value)) sim_speed = s.value;
    }
    label_wrapped("Le trajet est simulé : la voiture avance seule sur le vrai itinéraire. Les signalements des "
                  "autres conducteurs sont simulés eux aussi.",
                  11.5f, pal.panel_muted);
    label_wrapped("Clic sur la carte : choisir un lieu. Clic droit : itinéraire, ma position, signaler.", 11.5f,
                  pal.panel_muted);
  }
  return back;
}
