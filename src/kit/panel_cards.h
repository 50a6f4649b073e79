// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/palette.h"
#include "common/color.h"
#include "common/fixed_list.h"
#include "common/short_text.h"
#include "route/turn.h"

// The pieces both side panels show: values in, the user's answer out.

// The two mode buttons at the top of both panels, the mode shown selected; true when the other one was
// pressed.
bool mode_switch(bool real_map_shown);

// The running drive's first lines: "En route vers …" and what is left with the arrival time.
void drive_heading(std::string_view destination, float metres_left, float seconds_left, std::string_view arrival,
                   const Palette& pal);

// What tells the two panels' step rows apart.
struct StepRowLook {
  float height;
  float icon_x;     // the icon's centre from the row's left edge, at mid-height
  float icon_size;
  float text_x;     // the instruction and the distance from the row's left edge
  float text_size;
  float distance_y;  // the distance from the row's top
  // The instruction cut to this many characters as well as to the row's width ("…"); when absent only
  // the width cuts it.
  std::optional<size_t> characters;
};

// One full-width row of a maneuver: its turn icon, its instruction and a distance under it.
void step_row(const StepRowLook& look, Turn turn, std::string_view text, float distance, const Palette& pal);

// A line of a route card under its first row.
struct CardLine {
  Text text;
  float size;
  Rgba color;
  bool wrapped;  // wraps at the card's width, or stays on one line
};

// What a route card shows: a first row of time, distance and an optional tag, then its lines.
struct RouteCard {
  Text time;
  Rgba time_color;
  Text distance;
  struct Tag {
    Text text;
    Rgba color;
  };
  std::optional<Tag> tag;
  FixedList<CardLine, 2> lines;
};

// One route card of both panels, the full width less its margins, the chosen one outlined and filled in
// accent blue; findable by tests under `probe_name`. True when clicked this frame.
bool route_card(const RouteCard& card, bool chosen, std::string_view probe_name, const Palette& pal);

// "×1", "×3", "×10" after `caption`, the one equal to `*sim_speed` selected; a click sets `*sim_speed`
// (so the buttons after it show the new value at once). `id_suffix` keeps the two panels' buttons apart.
// True when it changed.
bool speed_choice(std::string_view caption, std::string_view id_suffix, float* sim_speed, const Palette& pal);
