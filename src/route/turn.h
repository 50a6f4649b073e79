// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_text.h"
#include "common/vec2.h"

// The kind of a maneuver, shared by the simulated city and the real map. The city's bends are the first
// eight; only the real map's router tells a U-turn and a roundabout, each with an icon of its own.
enum class Turn : uint8_t {
  Straight,
  SlightLeft,
  SlightRight,
  Left,
  Right,
  SharpLeft,
  SharpRight,
  Arrive,
  UTurn,
  Roundabout,
};

// The French instruction for `turn` on `street`: its words, then " sur " and the street inserted
// unchanged; Arrive ignores the street.
std::string phrase(Turn turn, std::string_view street);
// The same, put together on the stack.
Text phrase_text(Turn turn, std::string_view street);
// The words of the instruction before " sur {street}" ("Tournez à gauche"); Arrive's whole phrase.
std::string_view turn_words(Turn turn);

// The signed angle in degrees from the heading `in` to the heading `out`. The city's y grows downwards
// (as on screen), so a positive angle is a clockwise, right-hand turn.
float turn_angle(Vec2 in, Vec2 out);

// The maneuver of a turn by `degrees`: Straight below 22°, slight below 55°, plain below 140°, sharp
// beyond; to the right when positive. An angle that is not a number is no turn either (Straight).
Turn turn_from_angle(float degrees);
