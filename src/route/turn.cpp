#include "route/turn.h"

namespace {

// Every phrase but Arrive's ends with the street, so only the words before it differ.
std::string_view lead_of(Turn turn) {
  switch (turn) {
    case Turn::Straight: return "Continuez tout droit sur ";
    case Turn::SlightLeft: return "Serrez à gauche sur ";
    case Turn::SlightRight: return "Serrez à droite sur ";
    case Turn::Left: return "Tournez à gauche sur ";
    case Turn::Right: return "Tournez à droite sur ";
    case Turn::SharpLeft: return "Tournez franchement à gauche sur ";
    case Turn::SharpRight: return "Tournez franchement à droite sur ";
    case Turn::Arrive: break;
  }
  return {};
}

}  // namespace

std::string phrase(Turn turn, std::string_view street) {
  if (turn == Turn::Arrive) return "Vous arrivez à destination";
  std::string_view lead = lead_of(turn);
  if (lead.empty()) return {};
  std::string out;
  out.reserve(lead.size() + street.size());
  out.append(lead).append(street);
  return out;
}
