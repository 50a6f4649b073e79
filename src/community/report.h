// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/color.h"
#include "common/vec2.h"

// What a community report says; shared by the simulated city and the real map.
enum class ReportKind : uint8_t { Jam, Accident, Police, Danger, Closed };

// Every kind, in the order menus list them.
inline constexpr std::array<ReportKind, 5> all_report_kinds = {
    ReportKind::Jam, ReportKind::Accident, ReportKind::Police, ReportKind::Danger, ReportKind::Closed};

// French texts of a kind. They view string literals, so data() is null-terminated and can go to ImGui as is.
std::string_view label(ReportKind kind);
std::string_view description(ReportKind kind);

// The kind's icon colour (opaque).
Rgba kind_color(ReportKind kind);

// One report of the simulated city.
struct Report {
  std::string author;           // "Vous" for the user's own
  size_t edge = 0;              // index into the city's edges
  double created = 0;           // clock time of creation; start-up reports may predate the clock's start
  uint32_t id = 0;              // unique, from next_report_id
  float t = 0;                  // position along the edge: 0 at its node a, 1 at its node b
  uint32_t thanks = 0;
  uint32_t confirmations = 0;
  ReportKind kind = ReportKind::Jam;
};

// Where a report at position t sits on the edge from a to b, in 32-bit floats.
Vec2 report_point(Vec2 a, Vec2 b, float t);

// The simulated drivers; random draws pick one by index.
inline constexpr std::array<std::string_view, 10> driver_names = {
    "Lucie", "Karim", "Sophie", "Thomas", "Inès", "Marc", "Chloé", "Hugo", "Nadia", "Paul"};

// How old a report looks: "il y a {m} min" for m = ⌊age / 60⌋ > 0, otherwise "à l'instant".
std::string report_age(double now, double created);
