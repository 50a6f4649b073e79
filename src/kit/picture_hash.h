// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <cstdint>

// A fingerprint of what a frame draws: every vertex, index and command of `data`, and the size of the
// framebuffer it goes to. Two frames of equal fingerprints show the same picture, so the second need not
// be drawn.
uint64_t picture_hash(const ImDrawData& data, int framebuffer_width, int framebuffer_height);
