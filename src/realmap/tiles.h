// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <imgui.h>

#include <chrono>
#include <condition_variable>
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

#include "kit/host.h"
#include "kit/map_turn.h"
#include "kit/palette.h"
#include "kit/screen_rect.h"
#include "services/channel.h"
#include "services/resp.h"
#include "services/tile_key.h"
#include "services/tile_source.h"
#include "services/world_point.h"

// Raster tiles of the real map: the per-tile state table, the request queue shared with six workers,
// and the per-frame tile pass of the view. Where a tile comes from is in services/tile_source.h.

// ---- The table and the view's pass (interface thread) ----

enum class TileState : uint8_t { Loading, Ready, Failed };

struct TileSlot {
  TileState state = TileState::Loading;
  ImTextureID texture = nullptr;  // only when Ready
  // Fetches that failed in a row; kept while the tile is asked for again (Loading), 0 once Ready.
  int failures = 0;
  // Failed: the time from which the pass asks for the tile again, if it is visible. Loading after a
  // failure: that same time, which the tile goes back to if no worker took it.
  double retry_at = 0;
  // Ready: what its pixels take (width × height × 4), and whether the disk cache holds it too. A tile
  // only in memory is forgotten last: it could only come back by a download.
  size_t bytes = 0;
  bool on_disk = true;
};

// Seconds before a tile that failed `failures` times in a row is asked for again: 30 after the first
// failure, doubling with each further one, at most 600.
double retry_delay(int failures);

// "Carte indisponible — nouvel essai dans N s", N the whole seconds left (rounded up), never negative.
std::string outage_text(double seconds);

// Keys the view wants, nearest to the view's centre at the back; workers take from the back. Whoever
// reads or changes `keys` holds `mutex`. An idle worker sleeps until a key is queued or it is asked to
// stop: releasing `mutex` with keys left wakes that many sleeping workers, so that the pass, which
// rewrites the queue every frame, needs no signal of its own.
struct TileQueue {
  // The lock over `keys`, as std::mutex is used (std::lock_guard, std::unique_lock).
  class Lock {
   public:
    explicit Lock(TileQueue& queue) : queue_(queue) {}
    void lock() { queue_.guard.lock(); }
    bool try_lock() { return queue_.guard.try_lock(); }
    void unlock();

   private:
    TileQueue& queue_;
  };

  Lock mutex{*this};
  std::deque<TileKey> keys;
  // What `mutex` locks, and what workers sleep on: a worker waits on `queued` with `guard` held.
  std::mutex guard;
  std::condition_variable queued;  // keys were left in the queue, or the workers are asked to stop

  TileQueue() = default;
  TileQueue(const TileQueue&) = delete;
  TileQueue& operator=(const TileQueue&) = delete;
};

struct TileCrew;

struct TileLayer {
  static constexpr int worker_count = 6;
  static constexpr int downloads_per_host = 2;  // the tile services' usage policy, whatever the workers
  static constexpr size_t table_limit = 700;  // entries the table keeps of tiles it can read again from the disk
  static constexpr size_t default_byte_budget = size_t{256} << 20;  // the Ready tiles' pixels, 256 MiB
  static constexpr int ancestor_levels = 5;
  // A download that succeeds after every download from its host failed for this long means the host
  // is back, and its Failed tiles are asked for again at once. Shorter runs of failures are left to
  // the back-off: a tile the host itself refuses would otherwise be asked again after every success.
  static constexpr double outage_min = 5.0;

  std::unordered_map<TileKey, TileSlot> tiles;
  std::shared_ptr<TileQueue> queue = std::make_shared<TileQueue>();
  bool tiles_complete = false;  // every visible tile of the last pass's level was Ready or Failed
  // Set by the pass while more than half of the visible tiles of its level failed their last fetch
  // (Failed, or being asked for again after a failure): the seconds until the soonest of them is asked
  // for again, 0 while all of them are being asked for.
  std::optional<double> outage_retry_in;
  // Set by the pass while the host of the layer shown is paused (services/service_pause.h: it answered
  // "too many requests") and some tile of the view is not Ready: the seconds until it may be asked again.
  // Its line then takes the outage notice's place. When a pause ends, the host's Failed tiles are
  // forgotten, so that the pass asks for the visible ones at once.
  std::optional<double> saturated_retry_in;
  bool workers_started = false;
  std::vector<std::thread> workers;
  // What the Ready tiles' pixels may take; past it, tiles the pass did not draw are forgotten, farthest first.
  size_t byte_budget = default_byte_budget;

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

  // A worker's answer: the key's slot becomes Ready with a new texture, or Failed with its next retry
  // set from the time of the last pass; a texture it replaces is released. A download that succeeds
  // after an outage of its host forgets the host's Failed tiles, so the pass asks for them again.
  void handle(TileResp resp, Host& host);

  // The view's tile pass at time `now` (seconds, on the clock the retries are set by): draws the tiles
  // of the view (or their nearest Ready ancestor) into `map`, publishes tiles_complete and
  // outage_retry_in, rewrites the queue nearest-first and bounds the table. Failed tiles whose retry
  // time has come are asked for like absent ones. A turned map draws its tiles as turned quads, those
  // that meet the turned map.
  void draw_tiles(ImDrawList* draw_list, ScreenRect map, WorldPoint centre, double zoom, bool satellite, Host& host,
                  double now, const MapTurn& turn = {});
  // The same at the frame's time as ImGui counts it.
  void draw_tiles(ImDrawList* draw_list, ScreenRect map, WorldPoint centre, double zoom, bool satellite, Host& host,
                  const MapTurn& turn = {}) {
    draw_tiles(draw_list, map, centre, zoom, satellite, host, ImGui::GetTime(), turn);
  }

  // While saturated_retry_in is set, the tiles' saturated_line, otherwise while outage_retry_in is set,
  // the outage_text line, in a small card at the top centre of `map`.
  void draw_outage_notice(ImDrawList* draw_list, ScreenRect map, const Palette& palette) const;

  // Whether the window can be seen (FrameContext::shown). While it cannot, the pass queues nothing and no
  // download starts: those waiting for a connection wait until it is seen again.
  void set_window_shown(bool shown);
  bool window_shown() const { return window_shown_; }

  // The pixels of the Ready tiles, in bytes.
  size_t bytes_in_table() const { return bytes_; }

  // Releases every texture and forgets every tile; for the end of the session.
  void release_all(Host& host);

  // Stops the workers and their downloads and joins them, waiting at most `bound`; threads still busy
  // then are left to end on their own. True when all ended in time.
  bool stop_workers(std::chrono::milliseconds bound);

 private:
  struct Cell {
    TileKey key;
    float distance;  // from the map's centre to the tile's, in points
    bool asked_while_drawing;  // absent, or Failed and due: already queued by the drawing step
  };
  std::shared_ptr<TileCrew> crew_;
  bool window_shown_ = true;
  size_t bytes_ = 0;           // the sum of the Ready slots' `bytes`
  double now_ = 0;             // the time of the last pass, which failures are dated by
  bool shared_host_ = false;   // both layers come from one host (known once the workers start)
  // Per host, as host_of numbers them: its authority (known once the workers start), and the seconds
  // left of its pause at the last pass.
  std::string host_names_[2];
  std::optional<double> host_pause_left_[2];
  // Per host (0: street map, 1: imagery, unless shared): since when every download from it failed.
  std::optional<double> down_since_[2];
  // Scratch of the pass, kept to spare allocations every frame.
  std::vector<Cell> cells_;
  std::vector<std::pair<float, TileKey>> wanted_;
  std::unordered_set<TileKey> shown_;
  std::vector<std::pair<double, TileKey>> spare_;

  void release(TileSlot& slot, Host& host);
  int host_of(const TileKey& key) const { return key.sat && !shared_host_ ? 1 : 0; }
  void note_outage();
  void note_pauses();
  void bound_table(int z, WorldPoint centre, bool satellite, Host& host);
  void forget_spare(size_t count, Host& host);
  void hold_downloads(bool hold);  // tile_workers.cpp: the crew's lanes start nothing while held
};
