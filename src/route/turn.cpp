// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/turn.h"

#include <cmath>

// Every phrase but Arrive's ends with " sur " and the street, so only the words before it differ.
std::string_view turn_words(Turn turn) {
  switch (turn) {
    case Turn::Straight: return "Continuez tout droit";
    case Turn::SlightLeft: return "Serrez à gauche";
    case Turn::SlightRight: return "Serrez à droite";
    case Turn::Left: return "Tournez à gauche";
    case Turn::Right: return "Tournez à droite";
    case Turn::SharpLeft: return "Tournez franchement à gauche";
    case Turn::SharpRight: return "Tournez franchement à droite";
    case Turn::Arrive: return "Vous arrivez à destination";
    case Turn::UTurn: return "Faites demi-tour";
    case Turn::Roundabout: return "Au rond-point, continuez";
  }
  return {};
}

Text phrase_text(Turn turn, std::string_view street) {
  const std::string_view words = turn_words(turn);
  if (turn == Turn::Arrive || words.empty()) return Text(words);
  return cat(words, " sur ", street);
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
