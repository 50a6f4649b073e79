// SPDX-License-Identifier: GPL-3.0-or-later
// Sections:
//   Way          — what a step names: its road and where it leads, from ref, name and destinations
//   tails        — the words after the maneuver: " sur A 6 vers Lyon", " vers Lyon (A 6)"
//   turn_of      — the modifier's Turn
//   describe_step, told_before
#include "services/route_steps.h"

#include <algorithm>

namespace {

bool is_roundabout(std::string_view type) { return type == "roundabout" || type == "rotary"; }
bool leaves_roundabout(std::string_view type) { return type == "exit roundabout" || type == "exit rotary"; }

// The road a step is on and where it leads. The router writes the destinations' own road numbers before
// a colon ("A 6: Lyon, Orly"): they name the road when the step has no number of its own.
struct Way {
  std::string_view road, toward;

  bool empty() const { return road.empty() && toward.empty(); }
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Numbered roads by their number, others by their name.
Way way_of(const RouterStep& s) {
  Way w;
  std::string_view toward = s.destinations, numbers;
  if (const size_t colon = toward.find(':'); colon != std::string_view::npos) {
    numbers = trimmed(toward.substr(0, colon));
    toward = toward.substr(colon + 1);
  }
  w.toward = trimmed(toward);
  w.road = !s.ref.empty() ? std::string_view(s.ref) : !s.name.empty() ? std::string_view(s.name) : numbers;
  return w;
}

// After a maneuver that joins a road: " sur A 6 vers Lyon", " sur A 6", " vers Lyon", " sur la route".
std::string tail_on(const Way& w) {
  if (w.road.empty()) return w.toward.empty() ? std::string(" sur la route") : " vers " + std::string(w.toward);
  std::string out = " sur " + std::string(w.road);
  if (!w.toward.empty()) out += " vers " + std::string(w.toward);
  return out;
}

// After a maneuver that heads somewhere: " vers Lyon (A 6)", " vers Lyon", " vers A 6", " vers la route".
std::string tail_to(const Way& w) {
  if (w.toward.empty()) return " vers " + std::string(w.road.empty() ? std::string_view("la route") : w.road);
  std::string out = " vers " + std::string(w.toward);
  if (!w.road.empty()) out += " (" + std::string(w.road) + ")";
  return out;
}

// "À la sortie 6, prenez…": a junction's exit number ahead of a phrase that has none of its own.
std::string at_exit(const RouterStep& s, std::string phrase) {
  if (s.exits.empty() || phrase.empty()) return phrase;
  if (phrase[0] >= 'A' && phrase[0] <= 'Z') phrase[0] = static_cast<char>(phrase[0] - 'A' + 'a');
  return "À la sortie " + s.exits + ", " + phrase;
}

// "à gauche" or "à droite" for a fork's branch; nothing for one straight on.
std::string_view side_of(Turn t) {
  switch (t) {
    case Turn::SlightLeft:
    case Turn::Left:
    case Turn::SharpLeft: return "à gauche";
    case Turn::SlightRight:
    case Turn::Right:
    case Turn::SharpRight: return "à droite";
    default: return {};
  }
}

std::string fork_text(const RouterStep& s, Turn turn) {
  const Way w = way_of(s);
  const std::string_view side = side_of(turn);
  std::string out = s.exits.empty() ? std::string("À l'embranchement") : "À la sortie " + s.exits;
  if (!side.empty()) {
    out += ", restez " + std::string(side);
    if (!w.empty()) out += tail_on(w);
  } else {
    out += w.road.empty() && !w.toward.empty() ? ", continuez" : ", restez";
    out += tail_on(w);
  }
  return out;
}

// "Continuez", "Serrez à gauche", "Faites demi-tour": the words of a maneuver that stays on its road.
std::string_view staying_words(Turn turn) { return turn == Turn::Straight ? "Continuez" : turn_words(turn); }

}  // namespace

Turn turn_of(std::string_view m) {
  if (m == "left") return Turn::Left;
  if (m == "right") return Turn::Right;
  if (m == "slight left") return Turn::SlightLeft;
  if (m == "slight right") return Turn::SlightRight;
  if (m == "sharp left") return Turn::SharpLeft;
  if (m == "sharp right") return Turn::SharpRight;
  if (m == "uturn") return Turn::UTurn;
  return Turn::Straight;
}

void describe_step(const RouterStep& s, const RouterStep* way_out, Step& out) {
  const std::string& type = s.type;
  const std::string name = s.name.empty() ? std::string("la route") : s.name;
  const Turn turn = turn_of(s.modifier);
  const RouterStep& named = s.name.empty() && s.ref.empty() && way_out ? *way_out : s;
  out.road = named.name, out.ref = named.ref, out.exit = s.exits;
  out.roundabout_exit = is_roundabout(type) ? static_cast<unsigned>(std::min<unsigned long long>(s.exit, 255)) : 0;
  if (type == "depart") {
    out.text = "Partez sur " + name, out.turn = Turn::Straight;
  } else if (type == "arrive") {
    out.text = "Vous êtes arrivé à destination", out.turn = Turn::Arrive;
  } else if (type == "fork") {
    out.text = fork_text(s, turn), out.turn = turn;
  } else if (type == "merge") {
    out.text = at_exit(s, "Insérez-vous" + tail_on(way_of(s))), out.turn = turn;
  } else if (type == "on ramp") {
    out.text = at_exit(s, "Prenez la bretelle" + tail_to(way_of(s))), out.turn = turn;
  } else if (type == "off ramp") {
    out.text = (s.exits.empty() ? std::string("Prenez la sortie") : "Prenez la sortie " + s.exits) + tail_to(way_of(s));
    out.turn = turn;
  } else if (type == "continue") {
    out.text = at_exit(s, std::string(staying_words(turn)) + tail_on(way_of(s))), out.turn = turn;
  } else if (is_roundabout(type)) {
    const std::string ordinal = s.exit == 1 ? "1re" : std::to_string(s.exit) + "e";
    const Way own = way_of(s);
    const Way w = own.empty() && way_out ? way_of(*way_out) : own;
    out.text = "Au rond-point, prenez la " + ordinal + " sortie" + tail_to(w), out.turn = Turn::Roundabout;
  } else if (leaves_roundabout(type)) {
    out.text = (s.exits.empty() ? std::string("Quittez le rond-point") : "Quittez le rond-point par la sortie " + s.exits) +
               tail_to(way_of(s));
    out.turn = turn;
  } else {
    out.turn = turn;
    if (turn == Turn::Straight)
      out.text = "Continuez sur " + name;
    else
      out.text = phrase(turn, name);
  }
}

bool told_before(const RouterStep& before, const RouterStep& step) {
  return is_roundabout(before.type) && leaves_roundabout(step.type);
}
