// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>

#include "common/fixed_list.h"
#include "kit/palette.h"

struct SimCity;

// A report the panel lists under "Signalements à proximité": its index in the city's reports, its
// distance from the car.
struct NearReport {
  size_t index;
  float distance;
};
// The six reports nearest to the car, nearest first, the earlier report first among equals.
FixedList<NearReport, 6> nearest_reports(const SimCity& app);

// The simulated city's side panel "side", rebuilt every frame from the city's state. Returns true when
// "Carte réelle" was pressed.
bool side_panel(SimCity& app, const Palette& palette);
