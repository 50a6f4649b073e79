#pragma once
#include <imgui.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/host.h"
#include "common/screen_rect.h"
#include "realmap/channel.h"
#include "realmap/http.h"
#include "realmap/image.h"
#include "realmap/resp.h"
#include "realmap/result.h"
#include "realmap/service_config.h"
#include "realmap/tile_key.h"
#include "realmap/world_point.h"

// Raster tiles of the real map: where they come from (disk cache, then the network), the per-tile
// state table, the request queue shared with six workers, and the per-frame tile pass of the view.

// ---- Loading (worker threads) ----

struct TileConfig {
  std::string tile_url;       // street map base address; base + "{z}/{x}/{y}.png"
  std::string satellite_url;  // imagery base address; base + "ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}"
  std::string cache_root;     // holds the layer folders "plan" and "sat"; empty: no disk cache
  HttpOptions http;           // the download's time-out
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

// PNG or JPEG (recognised from the content) as straight RGBA; nothing when the bytes do not decode or
// their header claims more than max_tile_side pixels a side.
std::optional<RgbaImage> decode_image(std::string_view bytes);

using TileFetch = std::function<Result<std::string>(const std::string& url)>;

// The tile from the disk cache, else downloaded with `fetch` (http_get with config.http when empty) and
// cached. Only bytes that decode are cached, written whole or not at all; a cached file that does not
// decode counts as absent, so it is downloaded again and replaced. Runs on worker threads only.
std::optional<RgbaImage> load_tile(const TileKey& key, const TileConfig& config, const TileFetch& fetch = {});

// ---- The table and the view's pass (interface thread) ----

enum class TileState : uint8_t { Loading, Ready, Failed };

struct TileSlot {
  TileState state = TileState::Loading;  // Failed: not requested again while the entry exists
  ImTextureID texture = nullptr;         // only when Ready
};

// Keys the view wants, nearest to the view's centre at the back; workers take from the back.
struct TileQueue {
  std::mutex mutex;
  std::deque<TileKey> keys;
};

struct TileCrew;

struct TileLayer {
  static constexpr int worker_count = 6;
  static constexpr int downloads_per_host = 2;  // the tile services' usage policy, whatever the workers
  static constexpr size_t table_limit = 700;
  static constexpr int ancestor_levels = 5;

  std::unordered_map<TileKey, TileSlot> tiles;
  std::shared_ptr<TileQueue> queue = std::make_shared<TileQueue>();
  bool tiles_complete = false;  // every visible tile of the last pass's level was Ready or Failed
  bool workers_started = false;
  std::vector<std::thread> workers;

  TileLayer();
  TileLayer(TileLayer&&) noexcept;
  TileLayer(const TileLayer&) = delete;
  TileLayer& operator=(const TileLayer&) = delete;
  TileLayer& operator=(TileLayer&&) = delete;
  // Stops the workers with a short bound. Textures need the host: call release_all before.
  ~TileLayer();

  // Starts the six workers, once (later calls do nothing). They run until stop_workers, the network's
  // stop flag, or the receiving end going away.
  void start_workers(Sender<Resp> tx, std::function<void()> repaint, TileConfig config);

  // A worker's answer: the key's slot becomes Ready with a new texture, or Failed; a texture it
  // replaces is released.
  void handle(TileResp resp, Host& host);

  // The view's tile pass: draws the tiles of the view (or their nearest Ready ancestor) into `map`,
  // publishes tiles_complete, rewrites the queue nearest-first and bounds the table.
  void draw_tiles(ImDrawList* draw_list, ScreenRect map, WorldPoint centre, double zoom, bool satellite, Host& host);

  // Releases every texture and forgets every tile; for the end of the session.
  void release_all(Host& host);

  // Stops the workers and their downloads and joins them, waiting at most `bound`; threads still busy
  // then are left to end on their own. True when all ended in time.
  bool stop_workers(std::chrono::milliseconds bound);

 private:
  struct Cell {
    TileKey key;
    float distance;  // from the map's centre to the tile's, in points
    bool wanted;     // absent during the drawing step
  };
  std::shared_ptr<TileCrew> crew_;
  // Scratch of the pass, kept to spare allocations every frame.
  std::vector<Cell> cells_;
  std::vector<std::pair<float, TileKey>> wanted_;
  std::unordered_set<TileKey> shown_;
  std::vector<std::pair<double, TileKey>> spare_;

  void release(TileSlot& slot, Host& host);
  void bound_table(int z, WorldPoint centre, bool satellite, Host& host);
};
