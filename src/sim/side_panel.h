#pragma once
#include "kit/palette.h"

struct SimCity;

// The simulated city's side panel "side", rebuilt every frame from the city's state. Returns true when
// "Carte réelle" was pressed.
bool side_panel(SimCity& app, const Palette& palette);
