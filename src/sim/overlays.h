// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <optional>
#include <string>

#include "kit/cards.h"

struct SimCity;
struct Maneuver;

// The map's own controls while no trip runs: the zoom card with the compass under it (when shown), the
// scale bar's room and "Signaler".
std::array<ScreenRect, 3> map_controls(const ScreenRect& map, bool compass);

// The report ahead that the alert card shows: the nearest not yet answered within 650 m.
std::optional<AlertTarget> alert_report(const SimCity& app);

// A maneuver's instruction as the banner and the panel's step rows write it.
Text instruction(const Maneuver& m);
