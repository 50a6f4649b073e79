#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
};

// The build's addresses with the cache under cache_root().
TileConfig tile_config(const ServiceUrls& urls);

// "$HOME/Library/Caches/Ravelune", or "Ravelune" in the temporary directory when HOME is not set.
std::string cache_root();

// "{root}/{plan|sat}/{z}/{x}/{y}.img": column before row in both layers.
std::string tile_cache_path(const std::string& root, const TileKey& key);

// The key's address in its layer; the imagery service wants the row before the column.
std::string tile_url(const TileConfig& config, const TileKey& key);

// Tiles are 256 pixels a side, 512 on high-density layers; this leaves room above both.
inline constexpr int max_tile_side = 1024;

// A tile's body, downloaded or cached, is at most this long: a 256 × 256 tile is never near it.
inline constexpr size_t max_tile_bytes = 1 << 20;

// The download options of a tile: the caller's, with the body limited to max_tile_bytes.
HttpOptions tile_http(HttpOptions options);

// PNG (libspng) or JPEG (libjpeg-turbo), recognised from the signature, as straight RGBA; nothing for
// any other format, bytes that do not decode whole, or a header claiming more than max_tile_side
// pixels a side. What a decode holds is bounded by the picture, whatever the body inflates to.
std::optional<RgbaImage> decode_image(std::string_view bytes);

using TileFetch = std::function<Result<std::string>(const std::string& url)>;

// The tile from the disk cache, else downloaded with `fetch` (http_get with tile_http(config.http) when
// empty) and cached. A body over max_tile_bytes is a failure. Only bytes that decode are cached, written
// whole or not at all; a cached file that does not decode, or is over the limit, counts as absent, so it
// is downloaded again and replaced. Runs on worker threads only.
// The answer says whether the image was downloaded: the view takes that as word that the host is up.
TileResp fetch_tile(const TileKey& key, const TileConfig& config, const TileFetch& fetch = {});
inline std::optional<RgbaImage> load_tile(const TileKey& key, const TileConfig& config, const TileFetch& fetch = {}) {
  return fetch_tile(key, config, fetch).image;
}

