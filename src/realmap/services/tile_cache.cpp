// Where a tile's bytes come from: the disk cache first, then the tile service; decoding to RGBA.
#include <fcntl.h>
#include <spng.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "realmap/services/tile_source.h"

namespace fs = std::filesystem;

namespace {

// The whole file, if it holds at most `limit` bytes.
std::optional<std::string> read_file(const std::string& path, size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    if (static_cast<uint64_t>(st.st_size) > limit) {
      ::close(fd);
      return std::nullopt;
    }
    bytes.resize(static_cast<size_t>(st.st_size) + 1);  // one more, to see the end without growing
  }
  size_t got = 0;
  bool ok = true;
  for (;;) {
    if (got > limit) {
      ok = false;
      break;
    }
    if (got == bytes.size()) bytes.resize(bytes.size() + 65536);  // the file grew, or its size is unknown
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A reader sees the old file or the whole new one, never a part: the bytes go to a temporary file in
// the same folder, which then replaces the tile's file. A file cut short by a crash would not decode and
// would be fetched again, so no sync is needed. Failures leave the cache as it was.
void write_atomically(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);  // 0777 before the file-creation mask
  static std::atomic<unsigned> serial{0};
  const std::string temp = path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return;
  bool ok = write_all(fd, bytes);
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
}

// Both decoders refuse a header beyond max_tile_side before they set anything aside, so what a tile can
// cost is bounded by its picture, whatever its body claims or holds.

bool is_png(std::string_view bytes) { return bytes.starts_with(std::string_view("\x89PNG\r\n\x1A\n", 8)); }
bool is_jpeg(std::string_view bytes) { return bytes.starts_with("\xFF\xD8"); }

// A picture of width × height with room for its RGBA pixels; nothing for an empty one.
std::optional<RgbaImage> blank(int width, int height) {
  if (width <= 0 || height <= 0 || width > max_tile_side || height > max_tile_side) return std::nullopt;
  RgbaImage image{width, height, {}};
  image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return image;
}

// libjpeg-turbo through TurboJPEG, which reports errors (and warnings: a cut scan, stray data) as return
// values. Accurate DCT; a progressive file of unreasonably many scans is refused.
std::optional<RgbaImage> decode_jpeg(std::string_view bytes) {
  const auto handle = std::unique_ptr<void, int (*)(tjhandle)>(tjInitDecompress(), tjDestroy);
  if (!handle) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, bytes.size(), &w, &h, &subsampling, &colorspace) != 0)
    return std::nullopt;
  std::optional<RgbaImage> image = blank(w, h);
  if (!image) return std::nullopt;
  const int flags = TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  if (tjDecompress2(handle.get(), data, bytes.size(), image->pixels.data(), w, w * 4, h, TJPF_RGBA, flags) != 0)
    return std::nullopt;
  return image;
}

// libspng, whose inflate stops at the rows the header allows: a body that inflates past them costs
// no memory. Ancillary chunks are kept small; transparency (tRNS) becomes alpha, as the format means.
std::optional<RgbaImage> decode_png(std::string_view bytes) {
  const auto ctx = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return std::nullopt;
  constexpr size_t chunk_limit = 256 * 1024;
  spng_ihdr header{};
  size_t size = 0;
  if (spng_set_image_limits(ctx.get(), max_tile_side, max_tile_side) != 0 ||
      spng_set_chunk_limits(ctx.get(), chunk_limit, 2 * chunk_limit) != 0 ||
      spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0 || spng_get_ihdr(ctx.get(), &header) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0)
    return std::nullopt;
  std::optional<RgbaImage> image = blank(static_cast<int>(header.width), static_cast<int>(header.height));
  if (!image || size != image->pixels.size()) return std::nullopt;
  if (spng_decode_image(ctx.get(), image->pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
    return std::nullopt;
  return image;
}

}  // namespace

HttpOptions tile_http(HttpOptions options) {
  options.max_body = std::min(options.max_body, max_tile_bytes);
  return options;
}

TileConfig tile_config(const ServiceUrls& urls) { return TileConfig{urls.tile, urls.satellite, cache_root(), {}}; }

std::string cache_root() {
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/Library/Caches/Ravelune";
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec || temp.empty()) temp = "/tmp";
  return (temp / "Ravelune").string();
}

std::string tile_cache_path(const std::string& root, const TileKey& key) {
  return root + (key.sat ? "/sat/" : "/plan/") + std::to_string(key.z) + "/" + std::to_string(key.x) + "/" +
         std::to_string(key.y) + ".img";
}

std::string tile_url(const TileConfig& config, const TileKey& key) {
  const std::string z = std::to_string(key.z), x = std::to_string(key.x), y = std::to_string(key.y);
  if (key.sat) return config.satellite_url + "ArcGIS/rest/services/World_Imagery/MapServer/tile/" + z + "/" + y + "/" + x;
  return config.tile_url + z + "/" + x + "/" + y + ".png";
}

std::optional<RgbaImage> decode_image(std::string_view bytes) {
  if (is_png(bytes)) return decode_png(bytes);
  if (is_jpeg(bytes)) return decode_jpeg(bytes);
  return std::nullopt;
}

TileResp fetch_tile(const TileKey& key, const TileConfig& config, const TileFetch& fetch) {
  TileResp out{key, std::nullopt, false};
  const bool cached = !config.cache_root.empty();
  const std::string path = cached ? tile_cache_path(config.cache_root, key) : std::string();
  if (cached)
    if (std::optional<std::string> bytes = read_file(path, max_tile_bytes))
      if ((out.image = decode_image(*bytes))) return out;
  // Absent, or not a tile (a cut download, an error page, a body past the limits): fetch it, and replace
  // the file if it decodes.
  const std::string url = tile_url(config, key);
  Result<std::string> got = fetch ? fetch(url) : http_get(url, tile_http(config.http));
  if (!got || got.value().size() > max_tile_bytes) return out;
  out.image = decode_image(got.value());
  out.downloaded = out.image.has_value();
  if (out.image && cached) write_atomically(path, got.value());
  return out;
}
