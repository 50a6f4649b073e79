// SPDX-License-Identifier: GPL-3.0-or-later
// The baked atlas kept on disk: read back, it is the atlas that was baked, field for field; any other file
// — cut, altered, for other fonts or another scale — is refused and leaves a bake to do.
#include "kit/atlas_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "kit/fonts.h"
#include "support/headless_context.h"

namespace {

namespace fs = std::filesystem;

struct Context : HeadlessContext {
  Context() : HeadlessContext(ImVec2(1360, 840), HeadlessFonts::None) {}
};

std::string fresh_folder(const std::string& name) {
  const std::string dir = testing::TempDir() + "atlas-" + name;
  fs::remove_all(dir);
  return dir;
}

FontFiles system_fonts() {
  FontFiles files;
  EXPECT_TRUE(locate_fonts(files).error.empty());
  return files;
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Everything of an atlas and its faces that drawing reads, copied out of a context.
struct Snapshot {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  std::vector<float> uv;  // scale, white pixel, line rows
  std::vector<int> rects;
  struct Face {
    float size, scale, ascent, descent, fallback_advance;
    int fallback_glyph;
    ImWchar fallback, ellipsis, dot;
    std::vector<ImFontGlyph> glyphs;
    std::vector<float> advances;
    std::vector<ImWchar> lookup;
    std::vector<ImU8> pages;
  };
  std::vector<Face> faces;
  std::vector<int> entries;  // the set's face of each size and weight, as atlas indices
  bool default_is_14 = false;
};

int index_of(const ImFontAtlas& atlas, const ImFont* f) {
  for (int i = 0; i < atlas.Fonts.Size; ++i)
    if (atlas.Fonts[i] == f) return i;
  return f ? -2 : -1;
}

Snapshot snapshot(const FontSet& set) {
  const ImFontAtlas& a = *ImGui::GetIO().Fonts;
  Snapshot s;
  s.width = a.TexWidth;
  s.height = a.TexHeight;
  s.pixels.assign(a.TexPixelsAlpha8, a.TexPixelsAlpha8 + static_cast<size_t>(a.TexWidth) * a.TexHeight);
  s.uv = {a.TexUvScale.x, a.TexUvScale.y, a.TexUvWhitePixel.x, a.TexUvWhitePixel.y};
  for (const ImVec4& l : a.TexUvLines) s.uv.insert(s.uv.end(), {l.x, l.y, l.z, l.w});
  s.rects = {a.PackIdMouseCursors, a.PackIdLines};
  for (const ImFontAtlasCustomRect& r : a.CustomRects)
    s.rects.insert(s.rects.end(), {r.Width, r.Height, r.X, r.Y, static_cast<int>(r.GlyphID)});
  for (const ImFont* f : a.Fonts) {
    s.faces.push_back({f->FontSize, f->Scale, f->Ascent, f->Descent, f->FallbackAdvanceX,
                       static_cast<int>(f->FallbackGlyph - f->Glyphs.Data), f->FallbackChar, f->EllipsisChar,
                       f->DotChar, {f->Glyphs.begin(), f->Glyphs.end()},
                       {f->IndexAdvanceX.begin(), f->IndexAdvanceX.end()},
                       {f->IndexLookup.begin(), f->IndexLookup.end()},
                       {std::begin(f->Used4kPagesMap), std::end(f->Used4kPagesMap)}});
  }
  for (const FontSet::Entry& e : set.entries) s.entries.insert(s.entries.end(), {index_of(a, e.regular), index_of(a, e.bold)});
  s.default_is_14 = ImGui::GetIO().FontDefault == set.nearest(14, false) && ImGui::GetIO().FontDefault;
  return s;
}

void expect_same(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_TRUE(a.pixels == b.pixels) << "the atlas's pixels differ";
  EXPECT_EQ(a.uv, b.uv);
  EXPECT_EQ(a.rects, b.rects);
  EXPECT_EQ(a.entries, b.entries);
  EXPECT_TRUE(b.default_is_14);
  ASSERT_EQ(a.faces.size(), b.faces.size());
  for (size_t i = 0; i < a.faces.size(); ++i) {
    const Snapshot::Face &x = a.faces[i], &y = b.faces[i];
    EXPECT_EQ(x.size, y.size) << i;
    EXPECT_EQ(x.scale, y.scale) << i;
    EXPECT_EQ(x.ascent, y.ascent) << i;
    EXPECT_EQ(x.descent, y.descent) << i;
    EXPECT_EQ(x.fallback_advance, y.fallback_advance) << i;
    EXPECT_EQ(x.fallback_glyph, y.fallback_glyph) << i;
    EXPECT_EQ(x.fallback, y.fallback) << i;
    EXPECT_EQ(x.ellipsis, y.ellipsis) << i;
    EXPECT_EQ(x.dot, y.dot) << i;
    ASSERT_EQ(x.glyphs.size(), y.glyphs.size()) << i;
    EXPECT_EQ(std::memcmp(x.glyphs.data(), y.glyphs.data(), x.glyphs.size() * sizeof(ImFontGlyph)), 0) << i;
    EXPECT_EQ(x.advances, y.advances) << i;
    EXPECT_EQ(x.lookup, y.lookup) << i;
    EXPECT_EQ(x.pages, y.pages) << i;
  }
}

// Bakes into a folder, then reads the file back in a fresh context, at both scales a screen may have.
TEST(AtlasFile, ReadBackItIsTheAtlasThatWasBaked) {
  const FontFiles files = system_fonts();
  const std::string folder = fresh_folder("same");
  for (float scale : {1.0f, 2.0f}) {
    Snapshot baked, read;
    {
      Context c;
      FontLoad load = bake_fonts(ImGui::GetIO(), scale, files, folder);
      ASSERT_TRUE(load.fonts) << load.error;
      EXPECT_FALSE(load.from_file);
      baked = snapshot(*load.fonts);
    }
    ASSERT_TRUE(fs::exists(atlas_file_path(folder, scale))) << scale;
    {
      Context c;
      FontLoad load = read_baked_fonts(ImGui::GetIO(), scale, files, folder);
      ASSERT_TRUE(load.fonts) << load.error;
      EXPECT_TRUE(load.from_file);
      EXPECT_EQ(atlas_file_fonts(atlas_file_path(folder, scale))->regular, files.regular);
      read = snapshot(*load.fonts);
      // A whole frame of text from the read atlas.
      c.frame([](const FrameContext&) {
        ImGui::Begin("lu");
        ImGui::PushFont(font_at(16, true));
        ImGui::TextUnformatted("Où allez-vous ? « Rue de l'Église » — 12 min · 3,4 km…");
        ImGui::PopFont();
        ImGui::End();
      });
    }
    expect_same(baked, read);
  }
}

TEST(AtlasFile, LoadFontsBakesOnceThenReads) {
  const std::string folder = fresh_folder("load");
  Context c;
  FontLoad first = load_fonts(ImGui::GetIO(), 1.0f, folder);
  ASSERT_TRUE(first.fonts) << first.error;
  EXPECT_FALSE(first.from_file);
  FontLoad second = load_fonts(ImGui::GetIO(), 1.0f, folder);
  ASSERT_TRUE(second.fonts) << second.error;
  EXPECT_TRUE(second.from_file);
  // Without a folder nothing is kept or read.
  FontLoad plain = load_fonts(ImGui::GetIO(), 1.0f);
  ASSERT_TRUE(plain.fonts);
  EXPECT_FALSE(plain.from_file);
}

// Every way a file can differ from the one asked for: the reader refuses it whole, and leaves the atlas
// empty for the bake that follows.
TEST(AtlasFile, AnyOtherFileIsRefusedWhole) {
  const FontFiles files = system_fonts();
  const std::string folder = fresh_folder("refused");
  {
    Context c;
    ASSERT_TRUE(bake_fonts(ImGui::GetIO(), 1.0f, files, folder).fonts);
  }
  const std::string path = atlas_file_path(folder, 1.0f);
  const std::string good = bytes_of(path);
  ASSERT_GT(good.size(), 1'000'000u);
  const std::string key = atlas_key(files.regular, files.bold, 1.0f);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"the magic alone", good.substr(0, 8)},
      {"cut in the header", good.substr(0, 40)},
      {"cut in the faces", good.substr(0, good.size() / 8)},
      {"cut in the pixels", good.substr(0, good.size() - 1000)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"one byte more", good + "x"},
      {"another magic", "RVATLAS0" + good.substr(8)},
  };
  std::string flipped_face = good, flipped_pixel = good;
  flipped_face[good.size() / 8] ^= 0x20;
  flipped_pixel[good.size() - 5000] ^= 0x01;
  cases.push_back({"a byte of the faces altered", flipped_face});
  cases.push_back({"a pixel altered", flipped_pixel});

  for (const Case& k : cases) {
    write_bytes(path, k.bytes);
    Context c;
    FontSet set;
    EXPECT_FALSE(read_atlas_file(path, key, *ImGui::GetIO().Fonts, set)) << k.what;
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 0) << k.what;
    EXPECT_TRUE(set.entries.empty()) << k.what;
  }

  write_bytes(path, good);
  Context c;
  FontSet set;
  EXPECT_FALSE(read_atlas_file(path, atlas_key(files.regular, files.bold, 2.0f), *ImGui::GetIO().Fonts, set))
      << "another scale's key";
  EXPECT_FALSE(read_atlas_file(path, "", *ImGui::GetIO().Fonts, set)) << "no key";
  EXPECT_FALSE(read_atlas_file(folder + "/absent.bin", key, *ImGui::GetIO().Fonts, set)) << "no file";
  EXPECT_TRUE(read_atlas_file(path, key, *ImGui::GetIO().Fonts, set)) << "the file itself";
}

// The key follows the font files themselves: a font rewritten since the bake makes the file stale.
TEST(AtlasFile, AFontFileChangedSinceTheBakeMakesItStale) {
  const FontFiles system = system_fonts();
  const std::string folder = fresh_folder("stale");
  fs::create_directories(folder);
  const FontFiles files{folder + "/regular.ttf", folder + "/bold.ttf"};
  fs::copy_file(system.regular, files.regular);
  fs::copy_file(system.bold, files.bold);
  {
    Context c;
    ASSERT_TRUE(bake_fonts(ImGui::GetIO(), 1.0f, files, folder).fonts);
  }
  {
    Context c;
    EXPECT_TRUE(read_baked_fonts(ImGui::GetIO(), 1.0f, files, folder).fonts);
  }
  // The same bytes written again: another modification time, another file as far as anyone can tell.
  fs::last_write_time(files.bold, fs::last_write_time(files.bold) - std::chrono::hours(1));
  {
    Context c;
    FontLoad stale = read_baked_fonts(ImGui::GetIO(), 1.0f, files, folder);
    EXPECT_FALSE(stale.fonts);
    EXPECT_FALSE(stale.error.empty());
  }
  fs::remove(files.regular);
  EXPECT_EQ(atlas_key(files.regular, files.bold, 1.0f), "") << "a font that is gone has no key";
}

// A description of one face, 4 × 4 pixels, its glyphs ' ', '?' and 'a', as the file holds it after its key and
// checksums: what each case below spoils one field of.
struct OneFace {
  int32_t width = 4, height = 4;
  int32_t pack_cursors = -1;
  uint32_t faces = 1;
  float size = 14, scale = 1;
  ImWchar fallback = '?';
  uint32_t glyphs = 3;
  uint32_t codepoint_of_a = 'a';
  int32_t regular = 0;
  bool trailing_byte = false;

  std::string bytes() const {
    std::string out;
    auto put = [&out](const auto& v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(width);
    put(height);
    for (float f : {0.25f, 0.25f, 0.125f, 0.125f}) put(f);
    out.append(sizeof(ImVec4) * (IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1), '\0');
    put(pack_cursors);
    put(int32_t{-1});
    put(uint32_t{0});  // custom rectangles
    put(faces);
    for (float f : {size, scale, 11.0f, -3.0f}) put(f);
    put(int32_t{0});
    for (ImWchar c : {fallback, ImWchar(0xFFFF), ImWchar(0xFFFF)}) put(c);
    put(glyphs);
    const uint32_t points[] = {' ', '?', codepoint_of_a};
    for (uint32_t i = 0; i < 3; ++i) {
      ImFontGlyph g{};
      g.Codepoint = points[i] & 0x3FFFFFFFu;  // the field is 30 bits wide
      g.Visible = i > 0;
      g.AdvanceX = 6;
      g.X1 = g.Y1 = 2;
      g.U1 = g.V1 = 0.5f;
      put(g);
    }
    put(uint32_t{1});  // the set's entries
    put(14.0f);
    put(regular);
    put(int32_t{-1});
    if (trailing_byte) out += 'x';
    return out;
  }
};

// What a file whose checksums hold may still say: the reader checks every count, index and code point
// before it builds anything.
TEST(AtlasFile, ADescriptionOutOfBoundsIsRefused) {
  Context c;
  FontSet set;
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const std::string pixels(16, '\0');
  ASSERT_TRUE(atlas_from_parts(OneFace{}.bytes(), pixels, atlas, set));
  EXPECT_EQ(atlas.Fonts.Size, 1);
  ASSERT_EQ(set.entries.size(), 1u);
  EXPECT_EQ(set.entries[0].regular, atlas.Fonts[0]);
  EXPECT_EQ(atlas.Fonts[0]->FindGlyphNoFallback('a')->AdvanceX, 6.0f);

  struct Case {
    const char* what;
    OneFace d;
    size_t pixels = 16;
  };
  std::vector<Case> cases;
  auto add = [&cases](const char* what, auto change, size_t count = 16) {
    OneFace d;
    change(d);
    cases.push_back({what, d, count});
  };
  add("no pixels", [](OneFace& d) { d.width = 0; }, 0);
  add("a side past the largest", [](OneFace& d) { d.width = 1 << 20; }, 1 << 22);
  add("fewer pixels than the sides", [](OneFace&) {}, 15);
  add("a rectangle that is not there", [](OneFace& d) { d.pack_cursors = 0; });
  add("no face", [](OneFace& d) { d.faces = 0; });
  add("more faces than written", [](OneFace& d) { d.faces = 2; });
  add("more glyphs than written", [](OneFace& d) { d.glyphs = 4; });
  add("more glyphs than a face can index", [](OneFace& d) { d.glyphs = 0x10000; });
  add("a code point past Dear ImGui's", [](OneFace& d) { d.codepoint_of_a = 0x110000; });
  add("no glyph to fall back to", [](OneFace& d) { d.fallback = 'z'; });
  add("a size that is no number", [](OneFace& d) { d.size = std::numeric_limits<float>::quiet_NaN(); });
  add("a scale of nothing", [](OneFace& d) { d.scale = 0; });
  add("an entry's face that is not there", [](OneFace& d) { d.regular = 1; });
  add("a byte after the end", [](OneFace& d) { d.trailing_byte = true; });
  for (const Case& k : cases) {
    EXPECT_FALSE(atlas_from_parts(k.d.bytes(), std::string(k.pixels, '\0'), atlas, set)) << k.what;
    EXPECT_EQ(atlas.Fonts.Size, 0) << k.what;
    EXPECT_TRUE(set.entries.empty()) << k.what;
  }
}

TEST(AtlasFile, AFolderThatCannotBeWrittenOnlyCostsTheFile) {
  const std::string blocker = fresh_folder("blocked");
  write_bytes(blocker, "a file where the folder would be");
  Context c;
  FontLoad load = load_fonts(ImGui::GetIO(), 1.0f, blocker + "/fonts");
  ASSERT_TRUE(load.fonts) << load.error;
  EXPECT_FALSE(load.from_file);
  EXPECT_FALSE(fs::exists(atlas_file_path(blocker + "/fonts", 1.0f)));
}

}  // namespace
