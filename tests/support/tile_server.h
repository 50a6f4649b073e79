// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/startup.h"
#include "services/world_point.h"

// A loopback stand-in for the two tile services (and for plain HTTP checks), started on a free port of
// 127.0.0.1. Street tiles come as PNG at "/{z}/{x}/{y}.png", imagery as JPEG at
// "/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}"; each tile is one flat colour,
// tile_colour of its key. It counts what it serves and can misbehave on purpose.
//
// Other paths: "/status/{code}"; "/bytes/{n}/{length|close|chunked}" (n bytes of 'x', announced, ended
// by closing, or chunked); "/redirect/{k}" (k hops to "/hello"); "/redirect-to?url=…"; "/hello" ("bonjour");
// "/stall"; and whatever answer() registered.
class TileServer {
 public:
  // NotFound: 404; Garbage: a page that is no picture; Stall: no answer for a minute;
  // Oversized: one byte more than a tile's body may have, chunked.
  enum class Fault { None, NotFound, Garbage, Stall, Oversized };

  struct Request {
    std::string path;  // with the query, as sent
    httplib::Headers headers;  // as sent by the client, without the library's own entries
  };

  TileServer();
  ~TileServer();
  TileServer(const TileServer&) = delete;
  TileServer& operator=(const TileServer&) = delete;

  // "http://127.0.0.1:{port}/", the base address of both layers.
  std::string base() const;
  int port() const { return port_; }

  // Wakes stalled answers and stops serving; the destructor does it too.
  void stop();

  // An outage: closes the listener, so that connections are refused (open ones end within the
  // keep-alive second), until serve_again listens on the same port. False if the port was taken.
  void refuse_connections();
  bool serve_again();

  // Faults: for every request, or for one path (exact, without the query), which wins over the global one.
  void fail_all(Fault fault);
  void fail_path(const std::string& path, Fault fault);
  // Tiles are answered after this long (woken early when the server stops).
  void set_tile_delay(std::chrono::milliseconds delay);
  // A fixed answer for one path.
  void answer(const std::string& path, int status, std::string body, std::string content_type = "text/plain");
  // Header fields sent with the fixed answer of `path` (a Content-Encoding, a Retry-After).
  void answer_headers(const std::string& path, httplib::Headers headers);
  // Every tile refused, as a loaded tile service does, with this status ("too many requests" or
  // "unavailable") and a Retry-After of `retry_after` unless empty; status 0 serves tiles again.
  void refuse_tiles(int status, std::string retry_after = "");

  // Tiles answered as a caching tile service does: with "Cache-Control: max-age={max_age}" when given,
  // and "Last-Modified" of the time the tiles last changed; a request whose If-Modified-Since is not
  // before it gets 304 and no body.
  void set_caching(std::optional<int> max_age);
  // The tiles change: each colour moves by `version`, and Last-Modified becomes now.
  void set_tile_version(int version);
  // Tiles of width × height pixels from now on (256 × 256 by default).
  void set_tile_size(int width, int height);
  size_t not_modified_answers() const { return not_modified_.load(); }

  // What was asked so far.
  std::vector<Request> requests() const;
  size_t hits(const std::string& path) const;
  // Every tile in one flat colour from now on, so that the server keeps one picture per layer instead of
  // one per colour (for runs that measure the heap of the process).
  void serve_one_colour(bool on) { one_colour_ = on; }
  // Forgets what was asked so far and says how many requests that was; for long runs, whose record
  // would otherwise grow with them.
  size_t forget_requests();
  int max_in_flight() const { return max_in_flight_.load(); }      // requests being answered at once
  int max_connections() const { return max_connections_.load(); }  // connections open at once

  // The colour of a generated tile.
  static std::array<uint8_t, 3> tile_colour(bool sat, int z, int x, int y);
  // A flat w × h image of `rgb` as PNG or JPEG bytes.
  static std::string encode(std::array<uint8_t, 3> rgb, bool jpeg, int w = 256, int h = 256);

 private:
  class CountingQueue;
  bool listen(int port);  // 0: any free port
  void handle(const httplib::Request& req, httplib::Response& res);
  Fault fault_for(const std::string& path) const;
  void stall(std::chrono::milliseconds longest);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stopping_cv_;
  bool stopping_ = false;
  Fault global_ = Fault::None;
  std::chrono::milliseconds tile_delay_{0};
  std::map<std::string, Fault> faults_;
  std::map<std::string, std::tuple<int, std::string, std::string>> answers_;
  std::vector<Request> requests_;
  std::map<std::string, size_t> hits_;
  std::map<std::string, httplib::Headers> answer_headers_;
  int refusal_status_ = 0;
  std::string refusal_retry_after_;
  bool caching_ = false;
  std::optional<int> max_age_;
  int64_t last_modified_ = 0;  // seconds since the epoch
  int version_ = 0;
  int tile_width_ = 256, tile_height_ = 256;
  std::atomic<size_t> not_modified_{0};

  std::atomic<bool> one_colour_{false};
  std::atomic<int> in_flight_{0}, max_in_flight_{0};
  std::atomic<int> connections_{0}, max_connections_{0};
};

// Forgets the street tiles this user's cache holds in the 17 columns around `p` at level `z`, so that a
// view there asks the stand-in for every tile (earlier runs of a test cache them).
inline void forget_cached_tiles_around(WorldPoint p, int z) {
  const auto column = static_cast<int>(p.x * (1 << z) / 256.0);
  for (int x = column - 8; x <= column + 8; ++x)
    std::filesystem::remove_all(cache_root() + "/plan/" + std::to_string(z) + "/" + std::to_string(x));
}
