// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

#include "kit/fonts.h"

// A baked font atlas kept in a file, so that a start after the first reads it in a few milliseconds instead of
// baking every face again: the pixels, each face's glyphs and metrics, and which faces the set serves. It
// takes 9 % off the start-up to the first frame (90.8 → 82.0 ms, medians of 122 turns of scripts/bench
// --startup against a build that bakes at every start), though a bake runs on its own thread beside the
// window's creation.
// A file is valid for one key alone (atlas_key); anything else in it — another key, a cut or altered file —
// is refused whole, and the caller bakes.

// What a bake's result depends on: the library versions and layouts, the glyph ranges and sizes, the
// scale, and each font file's identity (device, inode, size, modification time). Empty when a file cannot
// be examined.
std::string atlas_key(const std::string& regular_path, const std::string& bold_path, float pixel_scale);

// Writes the built atlas and the set's faces to `path`, with the font files and key it was baked for,
// through a temporary file renamed over it, so that a reader never sees half a file. False when it cannot
// be written.
bool write_atlas_file(const std::string& path, const FontFiles& files, const std::string& key,
                      const ImFontAtlas& atlas, const FontSet& fonts);

// The font files an atlas file says it was baked from; nullopt when it is not an atlas file.
std::optional<FontFiles> atlas_file_fonts(const std::string& path);

// Rebuilds `atlas` (cleared first) and the set's entries from `path`, or leaves the atlas cleared and
// returns false.
bool read_atlas_file(const std::string& path, const std::string& key, ImFontAtlas& atlas, FontSet& fonts);

// What read_atlas_file does once the file's key and checksums hold: the atlas and the set's entries from
// the description of the faces and the pixels it asks for; false, the atlas left cleared, when either is
// not sound.
bool atlas_from_parts(std::string_view description, std::string_view pixels, ImFontAtlas& atlas, FontSet& fonts);
