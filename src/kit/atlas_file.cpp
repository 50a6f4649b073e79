// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/atlas_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/replace_file.h"

namespace {

// Bumped whenever what is written changes.
constexpr char magic[8] = {'R', 'V', 'A', 'T', 'L', 'A', 'S', '1'};

// Beyond these a file is not one this program wrote.
constexpr int max_side = 16384;
constexpr uint32_t max_faces = 512;
constexpr uint32_t max_glyphs = 0xFFFE;  // Dear ImGui indexes a face's glyphs with 16 bits, -1 reserved
constexpr uint32_t max_rects = 4096;
constexpr uint32_t max_key = 64 * 1024;
constexpr uint64_t max_file = uint64_t{1} << 30;

static_assert(std::is_trivially_copyable_v<ImFontGlyph> && std::is_trivially_copyable_v<ImFontAtlasCustomRect>);

// Tells a damaged file from a sound one; nothing more is asked of it.
uint64_t checksum(const unsigned char* p, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001B3ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

struct Out {
  std::string bytes;
  template <class T>
  void put(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void put_bytes(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

// Reads in order; the first read past the end spoils it and every read after returns zeros.
struct In {
  const unsigned char* p;
  size_t left;
  bool ok = true;
  template <class T>
  T get() {
    T v{};
    take(&v, sizeof v);
    return v;
  }
  bool take(void* dst, size_t n) {
    if (!ok || left < n) return ok = false;
    std::memcpy(dst, p, n);
    p += n;
    left -= n;
    return true;
  }
};

void add_identity(std::string& key, const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0) {
    key.clear();
    return;
  }
  char line[160];
  std::snprintf(line, sizeof line, "|%llu:%llu:%lld:%lld.%09ld", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
  key += path;
  key += line;
}

bool read_at(int fd, void* out, size_t n, off_t at) {
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, at);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    at += got;
  }
  return true;
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The atlas file if it is a regular file, opened without following a link or waiting on a FIFO.
int open_regular(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The file's beginning: its magic, the fonts and key it was made for, then the sizes and checksums.
struct Header {
  FontFiles files;
  std::string key;
  struct Counts {
    uint64_t description_size, description_sum, pixels_sum;
  } counts{};
  uint64_t file_size = 0;
  uint64_t end = 0;  // where the description starts
};

bool read_header(int fd, Header& h) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  h.file_size = static_cast<uint64_t>(st.st_size);
  char seen[sizeof magic];
  if (h.file_size < sizeof seen || !read_at(fd, seen, sizeof seen, 0) || std::memcmp(seen, magic, sizeof magic) != 0)
    return false;
  uint64_t at = sizeof seen;
  for (std::string* text : {&h.files.regular, &h.files.bold, &h.key}) {
    uint32_t n = 0;
    if (h.file_size - at < sizeof n || !read_at(fd, &n, sizeof n, static_cast<off_t>(at))) return false;
    at += sizeof n;
    if (n > max_key || h.file_size - at < n) return false;
    text->assign(n, '\0');
    if (!read_at(fd, text->data(), n, static_cast<off_t>(at))) return false;
    at += n;
  }
  if (h.file_size - at < sizeof h.counts || !read_at(fd, &h.counts, sizeof h.counts, static_cast<off_t>(at)))
    return false;
  h.end = at + sizeof h.counts;
  return !h.files.regular.empty();
}

int face_index(const ImFontAtlas& atlas, const ImFont* face) {
  if (!face) return -1;
  for (int i = 0; i < atlas.Fonts.Size; ++i)
    if (atlas.Fonts[i] == face) return i;
  return -2;  // not this atlas's
}

// What describes an atlas, read and checked: everything but its pixels.
struct Face {
  float size, scale, ascent, descent;
  int32_t surface;
  ImWchar fallback, ellipsis, dot;
  std::vector<ImFontGlyph> glyphs;  // not Dear ImGui's vector, which copies where it would move
};
struct Entry {
  float size;
  int32_t regular, bold;  // faces' indices, -1 for none
};
struct Description {
  int32_t width = 0, height = 0;
  ImVec2 uv_scale, white;
  ImVec4 lines[IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1];
  int32_t pack_cursors = -1, pack_lines = -1;
  std::vector<ImFontAtlasCustomRect> rects;
  std::vector<Face> faces;
  std::vector<Entry> entries;
  size_t pixel_count() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
};

// Reads what describes an atlas and checks it: nothing when anything in it is out of bounds.
std::optional<Description> read_description(std::string_view bytes) {
  In in{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
  Description d;
  d.width = in.get<int32_t>();
  d.height = in.get<int32_t>();
  d.uv_scale = in.get<ImVec2>();
  d.white = in.get<ImVec2>();
  in.take(d.lines, sizeof d.lines);
  d.pack_cursors = in.get<int32_t>();
  d.pack_lines = in.get<int32_t>();
  const uint32_t rect_count = in.get<uint32_t>();
  if (!in.ok || d.width < 1 || d.height < 1 || d.width > max_side || d.height > max_side || rect_count > max_rects)
    return std::nullopt;
  d.rects.resize(rect_count);
  for (ImFontAtlasCustomRect& r : d.rects) {
    r.Width = in.get<unsigned short>();
    r.Height = in.get<unsigned short>();
    r.X = in.get<unsigned short>();
    r.Y = in.get<unsigned short>();
    r.GlyphID = in.get<unsigned int>();
    r.GlyphAdvanceX = in.get<float>();
    r.GlyphOffset = in.get<ImVec2>();
    r.Font = nullptr;
  }
  if ((d.pack_cursors < -1 || d.pack_cursors >= static_cast<int32_t>(rect_count)) ||
      (d.pack_lines < -1 || d.pack_lines >= static_cast<int32_t>(rect_count)))
    return std::nullopt;
  const uint32_t face_count = in.get<uint32_t>();
  if (!in.ok || face_count == 0 || face_count > max_faces) return std::nullopt;
  d.faces.resize(face_count);
  for (Face& f : d.faces) {
    f.size = in.get<float>();
    f.scale = in.get<float>();
    f.ascent = in.get<float>();
    f.descent = in.get<float>();
    f.surface = in.get<int32_t>();
    f.fallback = in.get<ImWchar>();
    f.ellipsis = in.get<ImWchar>();
    f.dot = in.get<ImWchar>();
    const uint32_t glyph_count = in.get<uint32_t>();
    if (!in.ok || glyph_count == 0 || glyph_count > max_glyphs || in.left / sizeof(ImFontGlyph) < glyph_count)
      return std::nullopt;
    f.glyphs.resize(glyph_count);
    in.take(f.glyphs.data(), sizeof(ImFontGlyph) * glyph_count);
    if (!(f.size > 0) || !std::isfinite(f.size) || !(f.scale > 0) || !std::isfinite(f.scale)) return std::nullopt;
    // The lookup table is indexed by code point, and a face needs the glyph it falls back to.
    bool has_fallback = false;
    for (const ImFontGlyph& g : f.glyphs) {
      if (g.Codepoint > IM_UNICODE_CODEPOINT_MAX) return std::nullopt;
      has_fallback = has_fallback || g.Codepoint == f.fallback;
    }
    if (!has_fallback) return std::nullopt;
  }
  const uint32_t entry_count = in.get<uint32_t>();
  if (!in.ok || entry_count > max_faces) return std::nullopt;
  d.entries.resize(entry_count);
  for (Entry& e : d.entries) {
    e.size = in.get<float>();
    e.regular = in.get<int32_t>();
    e.bold = in.get<int32_t>();
    for (int32_t k : {e.regular, e.bold})
      if (k < -1 || k >= static_cast<int32_t>(face_count)) return std::nullopt;
  }
  if (!in.ok || in.left != 0) return std::nullopt;
  return d;
}

// Makes the atlas of a sound description, taking the pixels (of Dear ImGui's allocator) over.
void build(Description& d, unsigned char* pixels, ImFontAtlas& atlas, FontSet& fonts) {
  atlas.ConfigData.resize(static_cast<int>(d.faces.size()));
  for (size_t i = 0; i < d.faces.size(); ++i) {
    Face& f = d.faces[i];
    ImFont* font = IM_NEW(ImFont);
    atlas.Fonts.push_back(font);
    ImFontConfig& cfg = atlas.ConfigData[static_cast<int>(i)];
    cfg = ImFontConfig();
    cfg.FontDataOwnedByAtlas = false;
    cfg.SizePixels = f.size;
    cfg.DstFont = font;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s, %.1fpx", fonts.regular_path.c_str(), static_cast<double>(f.size));
    font->ContainerAtlas = &atlas;
    font->ConfigData = &cfg;
    font->ConfigDataCount = 1;
    font->FontSize = f.size;
    font->Scale = f.scale;
    font->Ascent = f.ascent;
    font->Descent = f.descent;
    font->MetricsTotalSurface = f.surface;
    font->FallbackChar = f.fallback;
    font->EllipsisChar = f.ellipsis;
    font->DotChar = f.dot;
    font->Glyphs.resize(static_cast<int>(f.glyphs.size()));
    std::memcpy(font->Glyphs.Data, f.glyphs.data(), sizeof(ImFontGlyph) * f.glyphs.size());
    font->BuildLookupTable();
  }
  atlas.CustomRects.resize(static_cast<int>(d.rects.size()));
  if (!d.rects.empty())
    std::memcpy(atlas.CustomRects.Data, d.rects.data(), sizeof(ImFontAtlasCustomRect) * d.rects.size());
  atlas.PackIdMouseCursors = d.pack_cursors;
  atlas.PackIdLines = d.pack_lines;
  atlas.TexWidth = d.width;
  atlas.TexHeight = d.height;
  atlas.TexUvScale = d.uv_scale;
  atlas.TexUvWhitePixel = d.white;
  std::memcpy(atlas.TexUvLines, d.lines, sizeof d.lines);
  atlas.TexPixelsAlpha8 = pixels;
  atlas.TexPixelsUseColors = false;
  atlas.TexReady = true;
  fonts.entries.clear();
  for (const Entry& e : d.entries)
    fonts.entries.push_back({e.size, e.regular >= 0 ? atlas.Fonts[e.regular] : nullptr,
                             e.bold >= 0 ? atlas.Fonts[e.bold] : nullptr});
}

}  // namespace

std::string atlas_key(const std::string& regular_path, const std::string& bold_path, float pixel_scale) {
  std::string key = "imgui " IMGUI_VERSION;
  char line[200];
  FT_Library lib = nullptr;
  FT_Int major = 0, minor = 0, patch = 0;
  if (FT_Init_FreeType(&lib) == 0) {
    FT_Library_Version(lib, &major, &minor, &patch);
    FT_Done_FreeType(lib);
  }
  std::snprintf(line, sizeof line, "|freetype %d.%d.%d|glyph %zu|rect %zu|scale %a|", major, minor, patch,
                sizeof(ImFontGlyph), sizeof(ImFontAtlasCustomRect), static_cast<double>(pixel_scale));
  key += line;
  for (const ImWchar* r = baked_glyph_ranges(); *r; ++r) key += std::to_string(*r) + ",";
  for (const BakedSize& b : baked_font_sizes()) {
    std::snprintf(line, sizeof line, "|%a%c%c", static_cast<double>(b.size), b.regular ? 'r' : '-', b.bold ? 'b' : '-');
    key += line;
  }
  // The program itself: a new build may bake differently, and its first start bakes again.
  add_identity(key, "/proc/self/exe");
  if (!key.empty()) add_identity(key, regular_path.c_str());
  if (!key.empty()) add_identity(key, (bold_path.empty() ? regular_path : bold_path).c_str());
  return key;
}

bool write_atlas_file(const std::string& path, const FontFiles& files, const std::string& key,
                      const ImFontAtlas& atlas, const FontSet& fonts) {
  if (key.empty() || key.size() > max_key || files.regular.size() > max_key || files.bold.size() > max_key || !atlas.TexReady || !atlas.TexPixelsAlpha8 || atlas.TexPixelsUseColors)
    return false;
  Out payload;
  payload.put(static_cast<int32_t>(atlas.TexWidth));
  payload.put(static_cast<int32_t>(atlas.TexHeight));
  payload.put(atlas.TexUvScale);
  payload.put(atlas.TexUvWhitePixel);
  payload.put(atlas.TexUvLines);
  payload.put(static_cast<int32_t>(atlas.PackIdMouseCursors));
  payload.put(static_cast<int32_t>(atlas.PackIdLines));
  payload.put(static_cast<uint32_t>(atlas.CustomRects.Size));
  for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
    if (r.Font) return false;  // a glyph drawn by hand: none of ours
    payload.put(r.Width);
    payload.put(r.Height);
    payload.put(r.X);
    payload.put(r.Y);
    payload.put(r.GlyphID);
    payload.put(r.GlyphAdvanceX);
    payload.put(r.GlyphOffset);
  }
  payload.put(static_cast<uint32_t>(atlas.Fonts.Size));
  for (const ImFont* f : atlas.Fonts) {
    payload.put(f->FontSize);
    payload.put(f->Scale);
    payload.put(f->Ascent);
    payload.put(f->Descent);
    payload.put(static_cast<int32_t>(f->MetricsTotalSurface));
    payload.put(f->FallbackChar);
    payload.put(f->EllipsisChar);
    payload.put(f->DotChar);
    payload.put(static_cast<uint32_t>(f->Glyphs.Size));
    payload.put_bytes(f->Glyphs.Data, sizeof(ImFontGlyph) * static_cast<size_t>(f->Glyphs.Size));
  }
  payload.put(static_cast<uint32_t>(fonts.entries.size()));
  for (const FontSet::Entry& e : fonts.entries) {
    const int regular = face_index(atlas, e.regular), bold = face_index(atlas, e.bold);
    if (regular < -1 || bold < -1) return false;
    payload.put(e.size);
    payload.put(static_cast<int32_t>(regular));
    payload.put(static_cast<int32_t>(bold));
  }
  const size_t pixel_count = static_cast<size_t>(atlas.TexWidth) * static_cast<size_t>(atlas.TexHeight);

  Out file;
  file.put(magic);
  for (const std::string* text : {&files.regular, &files.bold, &key}) {
    file.put(static_cast<uint32_t>(text->size()));
    file.put_bytes(text->data(), text->size());
  }
  file.put(static_cast<uint64_t>(payload.bytes.size()));
  file.put(checksum(reinterpret_cast<const unsigned char*>(payload.bytes.data()), payload.bytes.size()));
  file.put(checksum(atlas.TexPixelsAlpha8, pixel_count));
  file.bytes += payload.bytes;
  file.put_bytes(atlas.TexPixelsAlpha8, pixel_count);

  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // A new file of a name from mkstemp, renamed over the atlas: never through a link planted there.
  return !replace_file(path, file.bytes, 0600);
}

std::optional<FontFiles> atlas_file_fonts(const std::string& path) {
  Fd file{open_regular(path)};
  Header header;
  if (file.fd < 0 || !read_header(file.fd, header)) return std::nullopt;
  return header.files;
}

bool read_atlas_file(const std::string& path, const std::string& key, ImFontAtlas& atlas, FontSet& fonts) {
  atlas.Clear();
  fonts.entries.clear();
  if (key.empty()) return false;
  // Read in place: the header, what describes the faces, then the pixels straight into the atlas's buffer.
  Fd file{open_regular(path)};
  Header header;
  if (file.fd < 0 || !read_header(file.fd, header) || header.key != key) return false;
  const uint64_t size = header.file_size;
  uint64_t at = header.end;
  const uint64_t meta_size = header.counts.description_size;
  if (meta_size > size - at || meta_size > max_file) return false;
  std::string meta(static_cast<size_t>(meta_size), '\0');
  if (!read_at(file.fd, meta.data(), meta.size(), static_cast<off_t>(at)) ||
      checksum(reinterpret_cast<const unsigned char*>(meta.data()), meta.size()) != header.counts.description_sum)
    return false;
  at += meta_size;
  std::optional<Description> d = read_description(meta);
  if (!d || size - at != d->pixel_count()) return false;
  auto* pixels = static_cast<unsigned char*>(IM_ALLOC(d->pixel_count()));
  if (!read_at(file.fd, pixels, d->pixel_count(), static_cast<off_t>(at)) ||
      checksum(pixels, d->pixel_count()) != header.counts.pixels_sum) {
    IM_FREE(pixels);
    return false;
  }
  build(*d, pixels, atlas, fonts);
  return true;
}

bool atlas_from_parts(std::string_view description, std::string_view pixels, ImFontAtlas& atlas, FontSet& fonts) {
  atlas.Clear();
  fonts.entries.clear();
  std::optional<Description> d = read_description(description);
  if (!d || pixels.size() != d->pixel_count()) return false;
  auto* copy = static_cast<unsigned char*>(IM_ALLOC(pixels.size()));
  std::memcpy(copy, pixels.data(), pixels.size());
  build(*d, copy, atlas, fonts);
  return true;
}
