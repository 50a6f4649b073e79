// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_text.h"

// Short French texts for durations and distances, shared by both modes.

// "< 1 min", "{m} min" or "{h} h {mm}", from the duration rounded to whole minutes (halves away from zero).
std::string fmt_dur(float seconds);
// The whole minutes fmt_dur shows for a duration (its rounding), for differences between shown times.
int32_t minutes_shown(double seconds);

// "{n} m" in tens of metres below 1 km, otherwise kilometres with one decimal and a decimal comma
// ("1,2 km"). A NaN distance reads "NaN km".
std::string fmt_dist(float metres);

// A count with its noun as French agrees it: singular for 0 and 1, plural from 2 ("1 merci", "4 mercis").
Text counted(uint64_t n, std::string_view singular, std::string_view plural);

// "HH:MM" of a clock time in seconds after midnight, hours taken mod 24. Expects a whole number of
// seconds, at least 0: callers clamp and truncate first (the rule differs between cards).
std::string fmt_clock_hhmm(double seconds);
