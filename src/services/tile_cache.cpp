// Where a tile's bytes come from: the disk cache first, then the tile service; decoding to RGBA through
// the image decoders' library.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "services/tile_source.h"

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
