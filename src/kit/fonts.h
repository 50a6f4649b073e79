// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

// DejaVu Sans (regular and bold), found through fontconfig and baked once per text size the interface
// uses, at the framebuffer scale so text stays sharp on HiDPI screens. Dear ImGui 1.86 has no dynamic
// font sizes, so every size drawn comes from the nearest baked font.
struct FontSet {
  struct Entry {
    float size = 0;
    ImFont* regular = nullptr;  // null where the interface draws no regular text of this size
    ImFont* bold = nullptr;     // null where it draws no bold text of this size
  };
  std::vector<unsigned char> regular_data;  // the atlas borrows these bytes; empty when read from a file
  std::vector<unsigned char> bold_data;
  std::vector<Entry> entries;               // ascending size
  std::string regular_path;
  std::string bold_path;

  // The baked face of that weight nearest in size (the smaller of two as near).
  ImFont* nearest(float size, bool strong) const;
};

// A size, in points, and the weights baked at it.
struct BakedSize {
  float size;
  bool regular;
  bool bold;
};

// The sizes and weights the interface draws, the ones baked into the atlas; ascending size.
const std::vector<BakedSize>& baked_font_sizes();

// The code point ranges baked at every size, in Dear ImGui's form: pairs of first and last, then 0.
const ImWchar* baked_glyph_ranges();

// The size of widgets' text when no size is given.
inline constexpr float default_text_size = 14.0f;

struct FontLoad {
  std::unique_ptr<FontSet> fonts;  // null on failure
  std::string error;               // why, in a sentence, when fonts is null
  bool from_file = false;          // read from the atlas file rather than baked
};

// The two faces' files, as fontconfig names them; `bold` is empty when there is no bold face.
struct FontFiles {
  std::string regular;
  std::string bold;
};

// Finds DejaVu Sans, regular and bold, through fontconfig; the reason when there is no regular face.
FontLoad locate_fonts(FontFiles& files);

// Whether fontconfig still names these files.
bool fonts_still_located(const FontFiles& files);

// Checks that the files cover every glyph the interface writes, bakes every size and weight of
// baked_font_sizes() into io.Fonts at pixel_scale (framebuffer pixels per point) and makes the 14-point
// regular face the default. On success io.UserData points at the returned set; keep it alive with the
// context. Given a folder, the result is also written there (atlas_file.h); a failure to write only costs
// the next start a bake.
FontLoad bake_fonts(ImGuiIO& io, float pixel_scale, const FontFiles& files, const std::string& atlas_folder = {});

// The same set as bake_fonts, read in a few milliseconds from the folder's atlas file for these files and
// this scale; a failure when there is none, or when it is not sound.
FontLoad read_baked_fonts(ImGuiIO& io, float pixel_scale, const FontFiles& files, const std::string& atlas_folder);

// Locates the fonts, then reads their atlas from the folder when one is given and holds it, else bakes.
FontLoad load_fonts(ImGuiIO& io, float pixel_scale, const std::string& atlas_folder = {});

// bake_fonts from explicit font files (an empty bold path reuses the regular face), kept nowhere.
FontLoad load_fonts_from_files(ImGuiIO& io, float pixel_scale, const std::string& regular_path,
                               const std::string& bold_path);

// The atlas file of a scale in that folder.
std::string atlas_file_path(const std::string& atlas_folder, float pixel_scale);

// The baked font nearest to `size` of the current context; the context's default font when none
// was loaded through load_fonts.
ImFont* font_at(float size, bool strong = false);
