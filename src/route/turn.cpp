#include "route/turn.h"

#include <cmath>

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

Text phrase_text(Turn turn, std::string_view street) {
  if (turn == Turn::Arrive) return Text("Vous arrivez à destination");
  const std::string_view lead = lead_of(turn);
  if (lead.empty()) return {};
  return cat(lead, street);
}

std::string phrase(Turn turn, std::string_view street) { return phrase_text(turn, street).str(); }

float turn_angle(Vec2 in, Vec2 out) {
  return std::atan2(in.x * out.y - in.y * out.x, in.x * out.x + in.y * out.y) * 57.29578f;
}

Turn turn_from_angle(float degrees) {
  const float size = std::fabs(degrees);
  const bool right = degrees > 0;
  if (!(size >= 22.0f)) return Turn::Straight;
  if (size < 55.0f) return right ? Turn::SlightRight : Turn::SlightLeft;
  if (size < 140.0f) return right ? Turn::Right : Turn::Left;
  return right ? Turn::SharpRight : Turn::SharpLeft;
}
