// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the voice says, written for the synthesizer: distances as people say them, ordinals in words, no
// abbreviation it would read letter by letter.
#include <string_view>

#include "common/short_text.h"
#include "community/report.h"
#include "voice/maneuver_cue.h"

// Below a kilometre, metres to the nearest 50 (at least 50); from there halves of a kilometre, and whole
// kilometres from 10 on.
inline constexpr double spoken_metre_step = 50;
inline constexpr double spoken_half_km_below = 10000;

// "400 mètres", "1 kilomètre", "1,5 kilomètre", "2 kilomètres", "12 kilomètres".
Text spoken_distance(double metres);

// "première", "deuxième" … "vingtième"; empty beyond, and for 0.
std::string_view ordinal_word(unsigned n);

// The maneuver about 30 s ahead: "Dans 400 mètres, tournez à gauche sur Rue de Rivoli".
Text long_form(const ManeuverCue& m);
// The same about 5 s before it: "Tournez à gauche".
Text short_form(const ManeuverCue& m);

// "Attention : police signalée dans 300 mètres".
Text report_ahead(ReportKind kind, double metres);

inline constexpr std::string_view new_itinerary_words = "Nouvel itinéraire";
inline constexpr std::string_view no_way_round_words = "Route fermée devant vous, aucun itinéraire ne la contourne";
inline constexpr std::string_view arrived_words = "Vous êtes arrivé à destination";
