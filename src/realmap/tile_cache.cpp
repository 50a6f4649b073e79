// Where a tile's bytes come from: the disk cache first, then the tile service; decoding to RGBA.
#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "realmap/tiles.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    bytes.resize(static_cast<size_t>(st.st_size) + 1);  // one more, to see the end without growing
  size_t got = 0;
  bool ok = true;
  for (;;) {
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

// stb_image decodes a scan whose Huffman table the file never defined with whatever memory held,
// which can send it reading anywhere. So a JPEG reaches it behind a definition of all eight tables,
// each one 1-bit code for symbol 0; the file's own definitions replace them before any scan uses them.
// Empty when the bytes do not start the way stb_image recognises a JPEG (0xFF…0xFF 0xD8).
std::string behind_stand_in_tables(std::string_view bytes) {
  size_t soi = 0;
  while (soi < bytes.size() && bytes[soi] == '\xFF') ++soi;
  if (soi == 0 || soi == bytes.size() || bytes[soi] != '\xD8') return {};
  static const std::string tables = [] {
    std::string dht = "\xFF\xC4";
    dht += '\0';
    dht += static_cast<char>(2 + 8 * 18);
    for (int kind = 0; kind < 2; ++kind)  // DC, then AC
      for (int id = 0; id < 4; ++id) {
        dht += static_cast<char>(kind << 4 | id);
        dht += '\x01';         // one code of one bit
        dht.append(15, '\0');  // none longer
        dht += '\0';           // its symbol
      }
    return dht;
  }();
  std::string out;
  out.reserve(bytes.size() + tables.size());
  out.append(bytes.substr(0, soi + 1)).append(tables).append(bytes.substr(soi + 1));
  return out;
}

// stb_image stores a Huffman table's symbols without checking that there are at most 256, writing over
// the tables after it. Wherever it could meet a table definition (0xFF 0xC4 anywhere: it may resume
// reading at any 0xFF inside a scan), each table defined there must have at most 256 codes.
bool jpeg_tables_fit(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  for (size_t at = bytes.find("\xFF\xC4"); at != std::string_view::npos; at = bytes.find("\xFF\xC4", at + 1)) {
    if (at + 4 > bytes.size()) break;
    long left = (byte(at + 2) << 8 | byte(at + 3)) - 2;
    for (size_t p = at + 4; left > 0 && p < bytes.size();) {
      if (byte(p) >> 4 > 1 || (byte(p) & 15) > 3) break;  // the decoder refuses the segment itself
      size_t codes = 0;
      for (size_t i = 1; i <= 16 && p + i < bytes.size(); ++i) codes += byte(p + i);
      if (codes > 256) return false;
      p += 17 + codes;
      left -= static_cast<long>(17 + codes);
    }
  }
  return true;
}

constexpr std::string_view png_signature("\x89PNG\r\n\x1A\n", 8);
bool is_png(std::string_view bytes) { return bytes.starts_with(png_signature); }

// stb_image sets aside the room a PNG chunk claims before it reads the chunk, so a few bytes of header
// can ask for gigabytes. Every chunk it would read up to the end must lie within the bytes there are.
bool png_chunks_fit(std::string_view bytes) {
  if (!is_png(bytes)) return true;  // nothing to walk
  for (size_t at = png_signature.size(); bytes.size() - at >= 8;) {
    uint32_t length = 0;
    for (size_t i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
    if (bytes.substr(at + 4, 4) == "IEND") return true;  // the decoder stops there
    if (bytes.size() - at < 12 + static_cast<size_t>(length)) return false;  // length, type, data, check
    at += 12 + static_cast<size_t>(length);
  }
  return true;
}

}  // namespace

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
  // Tiles come as PNG or JPEG: none of stb_image's other decoders (GIF, BMP, PSD, TGA, HDR, PIC, PNM,
  // the last of which reads past its buffer on 16-bit files) ever sees outside bytes.
  const std::string jpeg = behind_stand_in_tables(bytes);
  if (!jpeg.empty()) {
    if (!jpeg_tables_fit(jpeg)) return std::nullopt;
    bytes = jpeg;
  } else if (!is_png(bytes)) {
    return std::nullopt;
  }
  if (bytes.size() > static_cast<size_t>(INT_MAX) || !png_chunks_fit(bytes)) return std::nullopt;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // The header first: the decoder would fill a picture of whatever size it claims, however few the bytes.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels) || w > max_tile_side || h > max_tile_side)
    return std::nullopt;
  stbi_uc* px = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!px) return std::nullopt;
  std::optional<RgbaImage> image;
  if (w > 0 && h > 0) {
    image.emplace();
    image->width = w;
    image->height = h;
    image->pixels.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  }
  stbi_image_free(px);
  return image;
}

TileResp fetch_tile(const TileKey& key, const TileConfig& config, const TileFetch& fetch) {
  TileResp out{key, std::nullopt, false};
  const bool cached = !config.cache_root.empty();
  const std::string path = cached ? tile_cache_path(config.cache_root, key) : std::string();
  if (cached)
    if (std::optional<std::string> bytes = read_file(path))
      if ((out.image = decode_image(*bytes))) return out;
  // Absent, or not an image (a cut download, an error page): fetch it, and replace the file if it decodes.
  const std::string url = tile_url(config, key);
  Result<std::string> got = fetch ? fetch(url) : http_get(url, config.http);
  if (!got) return out;
  out.image = decode_image(got.value());
  out.downloaded = out.image.has_value();
  if (out.image && cached) write_atomically(path, got.value());
  return out;
}
