// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/spoken_texts.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// A sentence's words after "Dans …, ": its first letter lowered (every phrase starts with an ASCII one).
void append_lowered(Text& out, std::string_view words) {
  if (words.empty()) return;
  const char first = words[0];
  const char lowered = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
  out.append(std::string_view(&lowered, 1));
  out.append(words.substr(1));
}

// The router lists several numbers of one road apart with ';' ("A 6;E 15"): the first names it.
std::string_view first_ref(std::string_view ref) { return ref.substr(0, ref.find(';')); }

// The road a maneuver leads onto: its number when it has one, else its name.
std::string_view road_of(const ManeuverCue& m) {
  const std::string_view ref = first_ref(m.ref);
  return ref.empty() ? m.street : ref;
}

bool takes_numbered_exit(const ManeuverCue& m) {
  return m.turn != Turn::Roundabout && m.turn != Turn::Arrive && !m.exit.empty();
}

bool names_roundabout_exit(const ManeuverCue& m) {
  return m.turn == Turn::Roundabout && !ordinal_word(m.roundabout_exit).empty();
}

// What to do, without the road: "Tournez à gauche", "Prenez la sortie 12", "Au rond-point, prenez la
// deuxième sortie".
Text action(const ManeuverCue& m) {
  if (takes_numbered_exit(m)) return cat("Prenez la sortie ", m.exit);
  if (names_roundabout_exit(m)) return cat("Au rond-point, prenez la ", ordinal_word(m.roundabout_exit), " sortie");
  return Text(turn_words(m.turn));
}

// Taking an exit heads somewhere; any other maneuver joins its road.
std::string_view road_link(const ManeuverCue& m) {
  return takes_numbered_exit(m) || names_roundabout_exit(m) ? " vers " : " sur ";
}

bool is_feminine(ReportKind kind) { return kind == ReportKind::Police || kind == ReportKind::Closed; }

}  // namespace

Text spoken_distance(double metres) {
  if (!std::isfinite(metres) || metres < 0) metres = 0;
  const double steps = std::max(1.0, std::round(metres / spoken_metre_step));
  char buf[48];
  if (steps * spoken_metre_step < 1000) {
    std::snprintf(buf, sizeof buf, "%d mètres", static_cast<int>(steps * spoken_metre_step));
    return Text(std::string_view(buf));
  }
  double km = metres < spoken_half_km_below ? std::round(metres / 500.0) / 2.0 : std::round(metres / 1000.0);
  km = std::max(km, 1.0);
  const char* unit = km < 2 ? "kilomètre" : "kilomètres";
  if (km != std::floor(km))
    std::snprintf(buf, sizeof buf, "%d,5 %s", static_cast<int>(km), unit);
  else
    std::snprintf(buf, sizeof buf, "%.0f %s", km, unit);
  return Text(std::string_view(buf));
}

std::string_view ordinal_word(unsigned n) {
  static constexpr std::array<std::string_view, 21> words = {
      "",          "première",  "deuxième",  "troisième",  "quatrième",   "cinquième",  "sixième",
      "septième",  "huitième",  "neuvième",  "dixième",    "onzième",     "douzième",   "treizième",
      "quatorzième", "quinzième", "seizième", "dix-septième", "dix-huitième", "dix-neuvième", "vingtième"};
  return n < words.size() ? words[n] : std::string_view();
}

Text short_form(const ManeuverCue& m) { return action(m); }

Text long_form(const ManeuverCue& m) {
  Text out = cat("Dans ", spoken_distance(m.distance), ", ");
  append_lowered(out, action(m));
  const std::string_view road = road_of(m);
  if (m.turn != Turn::Arrive && !road.empty()) {
    out.append(road_link(m));
    out.append(road);
  }
  return out;
}

Text report_ahead(ReportKind kind, double metres) {
  Text out("Attention : ");
  append_lowered(out, label(kind));
  out.append(is_feminine(kind) ? " signalée dans " : " signalé dans ");
  out.append(spoken_distance(metres));
  return out;
}
