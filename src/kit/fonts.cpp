// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui_freetype.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>

#include "kit/atlas_file.h"

namespace {

// Latin-1 and Latin Extended-A (French letters, œ), the punctuation the texts use (— … « » ·),
// arrows, and the minus and comparison signs.
const ImWchar glyph_ranges[] = {
    0x0020, 0x007E, 0x00A0, 0x017F, 0x2010, 0x2027, 0x2030, 0x203A, 0x20AC, 0x20AC,
    0x2190, 0x2193, 0x2212, 0x2212, 0x2248, 0x2248, 0x2260, 0x2260, 0x2264, 0x2265, 0,
};

// Characters the interface writes that a substitute font might lack.
const char32_t required_glyphs[] = {U'é', U'è', U'ê', U'à', U'â', U'ç', U'ô', U'î', U'ù', U'û', U'ë',
                                    U'ï', U'ü', U'É', U'À', U'œ', U'«', U'»', U'—', U'·', U'…', U'−',
                                    U'×', U'©'};

bool read_file(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size <= 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Opens the bytes with FreeType and lists what is missing; empty when the face is usable.
std::string check_face(const std::vector<unsigned char>& data, const std::string& path) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return "FreeType could not start";
  std::string error;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), 0, &face) != 0) {
    error = "the font file " + path + " is not a readable font";
  } else {
    for (char32_t c : required_glyphs) {
      if (FT_Get_Char_Index(face, c) == 0) {
        error = "the font " + path + " lacks characters the interface needs";
        break;
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return error;
}

// fontconfig's file for a pattern, if it matches one.
std::optional<std::string> match_font(FcConfig* config, const char* pattern) {
  std::optional<std::string> found;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (pat) {
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        found = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  return found;
}

float sound_scale(float pixel_scale) { return pixel_scale > 0.0f && std::isfinite(pixel_scale) ? pixel_scale : 1.0f; }

// Points the context at a loaded set: the 14-point regular face by default.
FontLoad loaded(ImGuiIO& io, std::unique_ptr<FontSet> fonts, bool from_file) {
  io.FontDefault = fonts->nearest(default_text_size, false);
  io.UserData = fonts.get();
  FontLoad out;
  out.fonts = std::move(fonts);
  out.from_file = from_file;
  return out;
}

}  // namespace

const ImWchar* baked_glyph_ranges() { return glyph_ranges; }

// Baking takes longer than anything else before the first frame, in proportion to the faces: only the
// pairs some text asks for (the sizes given to label, label_wrapped, paint_text, text_size, fit_text,
// clip_text, push_button, collapsing_header and font_at, big_button's 16, the default 14, and the
// report icon's "!" at 0.85 of its radius) — no large regular text, little small bold text. The faces
// keep the atlas's order up to the 13-point regular, bold 11.5 to 12.5 included though nothing draws
// them: street and river names (11 and 13 points) are drawn turned, and their pixels depend on where
// their glyphs sit in the atlas.
const std::vector<BakedSize>& baked_font_sizes() {
  static const std::vector<BakedSize> sizes = {
      {11, true, true},    {11.5f, true, true},  {12, true, true},  {12.5f, true, true},
      {13, true, false},   {13.5f, true, false}, {14, true, true},  {14.5f, true, false},
      {15, true, true},    {16, true, true},     {17, true, true},  {18, true, true},
      {20, true, true},    {22, true, true},     {24, false, true}, {28, false, true},
  };
  return sizes;
}

ImFont* FontSet::nearest(float size, bool strong) const {
  ImFont* best = nullptr;
  float best_gap = 0;
  for (const Entry& e : entries) {
    ImFont* face = strong ? e.bold : e.regular;
    if (face && (!best || std::fabs(e.size - size) < best_gap)) {
      best = face;
      best_gap = std::fabs(e.size - size);
    }
  }
  return best;
}

FontLoad load_fonts_from_files(ImGuiIO& io, float pixel_scale, const std::string& regular_path,
                               const std::string& bold_path) {
  FontLoad out;
  auto fonts = std::make_unique<FontSet>();
  fonts->regular_path = regular_path;
  fonts->bold_path = bold_path.empty() ? regular_path : bold_path;
  if (!read_file(fonts->regular_path, fonts->regular_data)) {
    out.error = "cannot read the font file " + fonts->regular_path;
    return out;
  }
  if (std::string e = check_face(fonts->regular_data, fonts->regular_path); !e.empty()) {
    out.error = e;
    return out;
  }
  if (!read_file(fonts->bold_path, fonts->bold_data) ||
      !check_face(fonts->bold_data, fonts->bold_path).empty()) {
    fonts->bold_data = fonts->regular_data;  // a missing bold face is not worth failing for
  }

  pixel_scale = sound_scale(pixel_scale);
  ImFontAtlas* atlas = io.Fonts;
  atlas->Clear();
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas->FontBuilderFlags = 0;
  // As tall as its glyphs, not the next power of two: the 27 faces fill 1 044 rows of 2 048.
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;

  auto add = [&](std::vector<unsigned char>& data, float size) {
    ImFontConfig cfg;
    // The atlas copies data it does not own (700 KB for every size of a face): hand it over as owned,
    // then take ownership back, so that all sizes read the set's two buffers.
    cfg.FontDataOwnedByAtlas = true;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    ImFont* font = atlas->AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), size * pixel_scale, &cfg,
                                               glyph_ranges);
    if (font) atlas->ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
  };
  for (const BakedSize& baked : baked_font_sizes()) {
    FontSet::Entry e;
    e.size = baked.size;
    if (baked.regular) e.regular = add(fonts->regular_data, baked.size);
    if (baked.bold) e.bold = add(fonts->bold_data, baked.size);
    fonts->entries.push_back(e);
  }
  if (!atlas->Build()) {
    atlas->Clear();
    out.error = "the font atlas could not be built from " + fonts->regular_path;
    return out;
  }
  for (FontSet::Entry& e : fonts->entries)
    for (ImFont* face : {e.regular, e.bold})
      if (face) face->Scale = 1.0f / pixel_scale;
  return loaded(io, std::move(fonts), false);
}

std::string atlas_file_path(const std::string& atlas_folder, float pixel_scale) {
  char name[64];
  std::snprintf(name, sizeof name, "/atlas-%g.bin", static_cast<double>(sound_scale(pixel_scale)));
  return atlas_folder + name;
}

FontLoad locate_fonts(FontFiles& files) {
  FontLoad out;
  files = FontFiles{};
  // Loading the configuration reads the font cache: once for both faces.
  std::optional<std::string> regular;
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    regular = match_font(config, "DejaVu Sans:style=Book");
    files.bold = match_font(config, "DejaVu Sans:style=Bold").value_or(std::string());
    FcConfigDestroy(config);
  }
  if (regular)
    files.regular = std::move(*regular);
  else
    out.error = "no usable font found (DejaVu Sans through fontconfig)";
  return out;
}

bool fonts_still_located(const FontFiles& files) {
  FontFiles now;
  return locate_fonts(now).error.empty() && now.regular == files.regular && now.bold == files.bold;
}

FontLoad bake_fonts(ImGuiIO& io, float pixel_scale, const FontFiles& files, const std::string& atlas_folder) {
  FontLoad out = load_fonts_from_files(io, pixel_scale, files.regular, files.bold);
  if (out.fonts && !atlas_folder.empty()) {
    pixel_scale = sound_scale(pixel_scale);
    write_atlas_file(atlas_file_path(atlas_folder, pixel_scale), files,
                     atlas_key(files.regular, files.bold, pixel_scale), *io.Fonts, *out.fonts);
  }
  return out;
}

FontLoad read_baked_fonts(ImGuiIO& io, float pixel_scale, const FontFiles& files, const std::string& atlas_folder) {
  pixel_scale = sound_scale(pixel_scale);
  auto fonts = std::make_unique<FontSet>();
  fonts->regular_path = files.regular;
  fonts->bold_path = files.bold.empty() ? files.regular : files.bold;
  if (!atlas_folder.empty() &&
      read_atlas_file(atlas_file_path(atlas_folder, pixel_scale), atlas_key(files.regular, files.bold, pixel_scale),
                      *io.Fonts, *fonts))
    return loaded(io, std::move(fonts), true);
  FontLoad out;
  out.error = "no atlas baked before for these fonts";
  return out;
}

FontLoad load_fonts(ImGuiIO& io, float pixel_scale, const std::string& atlas_folder) {
  FontFiles files;
  if (FontLoad located = locate_fonts(files); !located.error.empty()) return located;
  if (!atlas_folder.empty())
    if (FontLoad read = read_baked_fonts(io, pixel_scale, files, atlas_folder); read.fonts) return read;
  return bake_fonts(io, pixel_scale, files, atlas_folder);
}

ImFont* font_at(float size, bool strong) {
  if (ImGui::GetCurrentContext()) {
    if (auto* fonts = static_cast<const FontSet*>(ImGui::GetIO().UserData))
      if (ImFont* f = fonts->nearest(size, strong)) return f;
  }
  return ImGui::GetFont();
}
