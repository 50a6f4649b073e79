// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "city/city.h"

// When the map's traffic tint of a road next changes by the traffic wave alone (wave_factor crossing
// one of the tints' thresholds), in simulated seconds after `clock`; infinity for a road whose wave never
// reaches a threshold. Reports on the road are left out: they only hold a tint longer.
double next_tint_change(const Edge& edge, double clock);

// The soonest such change over the city's roads.
double next_tint_change(const City& city, double clock);
