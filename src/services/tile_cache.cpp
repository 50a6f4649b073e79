// SPDX-License-Identifier: GPL-3.0-or-later
// Where a tile's bytes come from: the disk cache first, then the tile service, asked again once the tile
// outlives the lifetime its answer gave; decoding to RGBA through the image decoders.
#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "common/startup.h"
#include "services/cache_files.h"
#include "services/tile_freshness.h"
#include "services/tile_source.h"

namespace {

// The tile's folder below the root, "{plan|sat}/{z}/{x}", and its file's name "{y}.img".
struct TilePlace {
  std::array<std::string, 3> folders;
  std::string file;
};

TilePlace place_of(const TileKey& key) {
  return TilePlace{{key.sat ? "sat" : "plan", std::to_string(key.z), std::to_string(key.x)}, std::to_string(key.y) + ".img"};
}

int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Result<HttpAnswer> download(const TileConfig& config, const TileFetch& fetch, const TileKey& key,
                            std::optional<int64_t> since) {
  const std::string url = tile_url(config, key);
  if (fetch) return fetch(url, since);
  HttpOptions options = tile_http(config.http);
  options.if_modified_since = since;
  return http_get_with_status(url, options);
}

// A 200 that decodes: the image, kept in the cache with its lifetime unless writes are held back.
TileResp take_download(const TileKey& key, const TileConfig& config, HttpAnswer& answer) {
  TileResp out{key, std::nullopt, false, false};
  if (answer.status != 200 || answer.body.size() > max_tile_bytes) return out;
  out.image = decode_image(answer.body);
  out.downloaded = out.image.has_value();
  if (!out.image || config.cache_root.empty()) return out;
  CacheUse& use = *config.use;
  use.count_write();
  if (use.writes_held()) return out;
  const TilePlace place = place_of(key);
  const CacheFolder folder = open_cache_folder(config.cache_root, place.folders, true);
  switch (write_cached(folder, place.file, answer.body, tile_lifetime(answer, now_seconds()))) {
    case CacheWrite::Written: out.on_disk = true; break;
    case CacheWrite::NoSpace: use.hold_writes(); break;
    case CacheWrite::Failed: break;
  }
  return out;
}

}  // namespace

HttpOptions tile_http(HttpOptions options) {
  options.max_body = std::min(options.max_body, max_tile_bytes);
  return options;
}

TileConfig tile_config(const ServiceUrls& urls) { return TileConfig{urls.tile, urls.satellite, cache_root(), {}}; }

std::string tile_cache_path(const std::string& root, const TileKey& key) {
  return root + (key.sat ? "/sat/" : "/plan/") + std::to_string(key.z) + "/" + std::to_string(key.x) + "/" +
         std::to_string(key.y) + ".img";
}

std::string tile_url(const TileConfig& config, const TileKey& key) {
  const std::string z = std::to_string(key.z), x = std::to_string(key.x), y = std::to_string(key.y);
  if (key.sat) return config.satellite_url + "ArcGIS/rest/services/World_Imagery/MapServer/tile/" + z + "/" + y + "/" + x;
  return config.tile_url + z + "/" + x + "/" + y + ".png";
}

TileLoad load_tile_first(const TileKey& key, const TileConfig& config, const TileFetch& fetch) {
  if (!config.cache_root.empty()) {
    const TilePlace place = place_of(key);
    const CacheFolder folder = open_cache_folder(config.cache_root, place.folders, false);
    if (std::optional<CachedFile> file = read_cached(folder, place.file, max_tile_bytes))
      if (std::optional<RgbaImage> image = decode_image(file->bytes)) {
        TileLoad load{TileResp{key, std::move(image), false, true}, std::nullopt};
        if (tile_stale(file->modified, file->lifetime, now_seconds())) load.revalidate_since = file->modified;
        return load;
      }
  }
  // Absent, or not a tile (a cut download, an error page, a body past the limits): fetch it, and replace
  // the file if it decodes.
  Result<HttpAnswer> got = download(config, fetch, key, std::nullopt);
  if (!got) return TileLoad{TileResp{key, std::nullopt, false, false}, std::nullopt};
  return TileLoad{take_download(key, config, got.value()), std::nullopt};
}

std::optional<TileResp> revalidate_tile(const TileKey& key, const TileConfig& config, int64_t since,
                                        const TileFetch& fetch) {
  Result<HttpAnswer> got = download(config, fetch, key, since);
  if (!got) return std::nullopt;
  if (got.value().status == 304) {
    const TilePlace place = place_of(key);
    confirm_cached(open_cache_folder(config.cache_root, place.folders, false), place.file,
                   answer_lifetime(got.value(), now_seconds()));
    return std::nullopt;
  }
  TileResp fresh = take_download(key, config, got.value());
  if (!fresh.image) return std::nullopt;
  return fresh;
}

TileResp fetch_tile(const TileKey& key, const TileConfig& config, const TileFetch& fetch) {
  TileLoad load = load_tile_first(key, config, fetch);
  if (load.revalidate_since)
    if (std::optional<TileResp> fresh = revalidate_tile(key, config, *load.revalidate_since, fetch)) return *fresh;
  return std::move(load.answer);
}

void trim_when_due(const TileConfig& config, const std::atomic<bool>* stop) {
  if (config.cache_root.empty() || !config.use->claim_trim()) return;
  trim_cache(config.cache_root, config.cache_bound, now_seconds(), stop);
  config.use->trim_done();
}
