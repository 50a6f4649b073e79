// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/cache_trim.h"
#include "services/http.h"
#include "services/image.h"
#include "services/resp.h"
#include "services/result.h"
#include "services/service_config.h"
#include "services/tile_key.h"

// Where raster tiles come from: the disk cache, then the network, decoded on the workers.

struct TileConfig {
  std::string tile_url;       // street map base address; base + "{z}/{x}/{y}.png"
  std::string satellite_url;  // imagery base address; base + "ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}"
  std::string cache_root;     // holds the layer folders "plan" and "sat"; empty: no disk cache
  HttpOptions http;           // the download's time-out; its body limit gives way to max_tile_bytes
  uint64_t cache_bound = default_cache_bound;  // what the cache's files may take on the disk
  // Shared by every copy: when the cache is next trimmed, and whether writes are held back.
  std::shared_ptr<CacheUse> use = std::make_shared<CacheUse>();
};

// The build's addresses with the cache under cache_root() (common/startup.h).
TileConfig tile_config(const ServiceUrls& urls);

// "{root}/{plan|sat}/{z}/{x}/{y}.img": column before row in both layers.
std::string tile_cache_path(const std::string& root, const TileKey& key);

// The key's address in its layer; the imagery service wants the row before the column.
std::string tile_url(const TileConfig& config, const TileKey& key);

// Tiles are square, 256 pixels a side, or 512 on high-density layers: anything else is not a tile.
inline constexpr int tile_sides[] = {256, 512};
inline constexpr int max_tile_side = 512;
constexpr bool is_tile_size(int width, int height) {
  return width == height && (width == tile_sides[0] || width == tile_sides[1]);
}

// A tile's body, downloaded or cached, is at most this long: a 256 × 256 tile is never near it.
inline constexpr size_t max_tile_bytes = 1 << 20;

// The download options of a tile: the caller's, with the body limited to max_tile_bytes.
HttpOptions tile_http(HttpOptions options);

// PNG (libspng) or JPEG (libjpeg-turbo), recognised from the signature, as straight RGBA; nothing for
// any other format, bytes that do not decode whole, or a header of any size but a tile's (is_tile_size),
// refused before anything is set aside. What a decode holds is bounded by the picture, whatever the body
// inflates to.
std::optional<RgbaImage> decode_image(std::string_view bytes);

// One download: the answer as it came, 4xx statuses included. With `if_modified_since` (seconds since
// the epoch), an unchanged tile answers 304.
using TileFetch =
    std::function<Result<HttpAnswer>(const std::string& url, std::optional<int64_t> if_modified_since)>;

// What a worker makes of one key at first: the answer to post now, and for a tile read from the cache
// past its lifetime, the file's modification time, to ask the service with whether it changed since.
struct TileLoad {
  TileResp answer;
  std::optional<int64_t> revalidate_since;
};

// The tile from the disk cache, else downloaded with `fetch` (http_get_with_status with
// tile_http(config.http) when empty) and cached. Only a 200 is a tile; a body over max_tile_bytes is a
// failure. Only bytes that decode are cached, written whole or not at all with the lifetime their answer
// gives (tile_freshness.h), unless writes are held back; a cached file that does not decode, or is over
// the limit, counts as absent, so it is downloaded again and replaced. Runs on worker threads only.
// The answer says whether the image was downloaded: the view takes that as word that the host is up.
TileLoad load_tile_first(const TileKey& key, const TileConfig& config, const TileFetch& fetch = {});

// A stale cached tile asked for again with If-Modified-Since `since`: a 304 makes the file current again
// (nothing to post), a 200 with a tile replaces it (the new answer to post); anything else leaves it.
std::optional<TileResp> revalidate_tile(const TileKey& key, const TileConfig& config, int64_t since,
                                        const TileFetch& fetch = {});

// Both steps at once: the newest image of the tile.
TileResp fetch_tile(const TileKey& key, const TileConfig& config, const TileFetch& fetch = {});
inline std::optional<RgbaImage> load_tile(const TileKey& key, const TileConfig& config, const TileFetch& fetch = {}) {
  return fetch_tile(key, config, fetch).image;
}

// The cache's bound kept, at most one trim at a time: the run's first call trims, and so does one call
// after every writes_between_trims writes; the others return at once. Stops early when `stop` is set.
void trim_when_due(const TileConfig& config, const std::atomic<bool>* stop);

