#pragma once
#include "app/palette.h"

struct RaveluneApp;

// The simulated city's side panel "side", rebuilt every frame from the application state.
void side_panel(RaveluneApp& app, const Palette& palette);
