// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "kit/host.h"

struct RaveluneApp;

// Whether the window opens on the real map: without RAVELUNE_DEMO, or for the real map's heading-up scene.
bool opens_on_real_map(const std::optional<std::string>& demo);

// Stages the scene of a screenshot run, chosen by RAVELUNE_DEMO, once the application is built.
void screenshot_startup(RaveluneApp& app, const std::optional<std::string>& demo);

// The real map's demonstration did not come: the simulated city's drive is staged and shown instead,
// without the real map's toasts.
void fall_back_to_city(RaveluneApp& app);

// Runs at the end of every frame of a screenshot run: readiness, the one capture request, the save.
void screenshot_step(RaveluneApp& app, Host& host);

// Premultiplied to straight alpha; fully transparent and fully opaque pixels are kept as they are.
void to_straight_alpha(std::vector<uint8_t>& rgba);

// Writes RGBA pixels as a PNG file, whatever the path's extension, creating missing parent folders; the
// file is written beside the path under a name of its own, then renamed over it (a link there is
// replaced, never followed). Returns the failure's description, or nothing on success.
std::optional<std::string> write_png(const std::string& path, const CapturedImage& image);
