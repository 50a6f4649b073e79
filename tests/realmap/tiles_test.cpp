// SPDX-License-Identifier: GPL-3.0-or-later
// The tile layer: the per-frame pass against a table the test fills by hand, then the whole pipeline
// (six workers, disk cache, downloads) against the loopback stand-in, and the retries of failed tiles
// on a clock the test sets.
#include "realmap/tiles.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <climits>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "common/startup.h"
#include "support/scratch_files.h"
#include "support/headless_ui.h"
#include "support/offline_services.h"
#include "support/tile_bombs.h"
#include "support/tile_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Quad {
  ImTextureID texture;
  ImVec2 p0, p1, uv0, uv1;
};

// The textured rectangles of a draw list, in drawing order.
std::vector<Quad> quads_of(const ImDrawList* dl) {
  std::vector<Quad> out;
  for (const ImDrawCmd& cmd : dl->CmdBuffer)
    for (unsigned i = 0; i + 5 < cmd.ElemCount; i += 6) {
      const ImDrawVert& a = dl->VtxBuffer[dl->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)]];
      const ImDrawVert& c = dl->VtxBuffer[dl->IdxBuffer[static_cast<int>(cmd.IdxOffset + i + 2)]];
      out.push_back(Quad{cmd.TextureId, a.pos, c.pos, a.uv, c.uv});
    }
  return out;
}

RgbaImage flat_image(std::array<uint8_t, 3> rgb, int size = 1) {
  RgbaImage im{size, size, std::vector<uint8_t>(static_cast<size_t>(size * size) * 4, 255)};
  for (size_t i = 0; i < im.pixels.size(); i += 4) std::copy(rgb.begin(), rgb.end(), im.pixels.begin() + static_cast<std::ptrdiff_t>(i));
  return im;
}

const ScreenRect wide_map{{360, 0}, {1360, 840}};
const WorldPoint paris = world_from_lon_lat(2.3522, 48.8566);

// A tile's cell on screen by the view's projection (no overlap).
ScreenRect cell(const ScreenRect& map, WorldPoint c, double zoom, const TileKey& k) {
  const double size = 256.0 / std::ldexp(1.0, k.z), scale = std::exp2(zoom);
  const double cx = (map.min.x + map.max.x) / 2.0, cy = (map.min.y + map.max.y) / 2.0;
  const double l = cx + (k.x * size - c.x) * scale, t = cy + (k.y * size - c.y) * scale;
  return ScreenRect{ImVec2(float(l), float(t)), ImVec2(float(l + size * scale), float(t + size * scale))};
}

float distance_to_centre(const ScreenRect& map, const ScreenRect& r) {
  return std::hypot((r.min.x + r.max.x) / 2 - (map.min.x + map.max.x) / 2, (r.min.y + r.max.y) / 2 - (map.min.y + map.max.y) / 2);
}

struct Rig {
  HeadlessUi ui;
  NullHost host;  // every live texture with its size and first pixel
  TileLayer layer;
  std::vector<Quad> drawn;
  ScreenRect map = wide_map;

  ~Rig() {
    layer.stop_workers(1s);
    layer.release_all(host);
    EXPECT_EQ(host.stray_releases, 0);  // every texture let go was live
  }

  void pass(WorldPoint c, double zoom, bool sat = false) { draw(c, zoom, sat, std::nullopt); }
  // The pass at a chosen time on the retry clock, with the outage notice drawn after it.
  void pass_at(double now, WorldPoint c, double zoom, bool sat = false) { draw(c, zoom, sat, now); }
  void draw(WorldPoint c, double zoom, bool sat, std::optional<double> now) {
    ui.frame([&](const FrameContext&) {
      ImDrawList* dl = ImGui::GetBackgroundDrawList();
      if (now)
        layer.draw_tiles(dl, map, c, zoom, sat, host, *now);
      else
        layer.draw_tiles(dl, map, c, zoom, sat, host);
      drawn = quads_of(dl);
      layer.draw_outage_notice(dl, map, day_palette);
    });
  }
  std::vector<TileKey> queued() {
    std::lock_guard lock(layer.queue->mutex);
    return {layer.queue->keys.begin(), layer.queue->keys.end()};
  }
  // What a worker does: take keys from the back.
  std::vector<TileKey> take_all() {
    std::lock_guard lock(layer.queue->mutex);
    std::vector<TileKey> taken(layer.queue->keys.rbegin(), layer.queue->keys.rend());
    layer.queue->keys.clear();
    return taken;
  }
  void answer(const TileKey& k, bool ok = true, bool downloaded = true) {
    layer.handle(TileResp{k, ok ? std::optional(flat_image(TileServer::tile_colour(k.sat, k.z, k.x, k.y))) : std::nullopt,
                          ok && downloaded},
                 host);
  }
  void serve_all() {
    for (const TileKey& k : take_all()) answer(k);
  }
  TileState state(const TileKey& k) { return layer.tiles.at(k).state; }
  ImTextureID texture(const TileKey& k) { return layer.tiles.at(k).texture; }
};

// ---- The pass ----

TEST(TilePass, LevelIsTheRoundedZoomWithinTwoToNineteen) {
  struct Case {
    double zoom;
    int level;
  };
  for (const Case c : {Case{2.5, 3}, Case{3.49, 3}, Case{19.7, 19}, Case{1.0, 2}, Case{-4.0, 2}, Case{12.5, 13}}) {
    Rig r;
    r.pass(paris, c.zoom);
    std::vector<TileKey> q = r.queued();
    ASSERT_FALSE(q.empty()) << c.zoom;
    for (const TileKey& k : q) EXPECT_EQ(k.z, c.level) << c.zoom;
    // The requested tiles cover the map and each of them overlaps it.
    for (const TileKey& k : q) {
      ScreenRect cr = cell(r.map, paris, c.zoom, k);
      EXPECT_TRUE(cr.max.x > r.map.min.x && cr.min.x < r.map.max.x && cr.max.y > r.map.min.y && cr.min.y < r.map.max.y);
    }
    if (c.zoom < 3) continue;  // the world is smaller than the map
    for (ImVec2 corner : {r.map.min, r.map.max, ImVec2(r.map.min.x, r.map.max.y - 1), ImVec2(r.map.max.x - 1, r.map.min.y)})
      EXPECT_TRUE(std::any_of(q.begin(), q.end(), [&](const TileKey& k) {
        ScreenRect cr = cell(r.map, paris, c.zoom, k);
        return corner.x >= cr.min.x && corner.x <= cr.max.x && corner.y >= cr.min.y && corner.y <= cr.max.y;
      })) << c.zoom;
  }
}

TEST(TilePass, ViewWiderThanTheWorldAsksForEachColumnOnce) {
  Rig r;
  r.pass(WorldPoint{128, 128}, 1.0);
  std::vector<TileKey> q = r.queued();
  std::set<std::pair<uint32_t, uint32_t>> cells;
  for (const TileKey& k : q) cells.insert({k.x, k.y});
  EXPECT_EQ(q.size(), 16u);
  EXPECT_EQ(cells.size(), 16u);
  EXPECT_EQ(cells.rbegin()->first, 3u);
}

TEST(TilePass, MissingTilesAreQueuedNearestToTheCentreLast) {
  Rig r;
  r.pass(paris, 13.3);
  std::vector<TileKey> q = r.queued();
  ASSERT_GT(q.size(), 10u);
  for (size_t i = 1; i < q.size(); ++i)
    EXPECT_GE(distance_to_centre(r.map, cell(r.map, paris, 13.3, q[i - 1])), distance_to_centre(r.map, cell(r.map, paris, 13.3, q[i])));
  for (const TileKey& k : q) EXPECT_EQ(r.state(k), TileState::Loading);
  EXPECT_EQ(r.layer.tiles.size(), q.size());
  EXPECT_FALSE(r.layer.tiles_complete);
  EXPECT_TRUE(r.drawn.empty());
}

// Keys nobody started are forgotten at the next pass and asked for again if still visible; a key a
// worker took stays Loading and is not queued twice; panning away drops what is no longer visible.
TEST(TilePass, QueueRefreshForgetsWhatNoWorkerStarted) {
  Rig r;
  r.pass(paris, 14);
  const std::vector<TileKey> first = r.queued();
  r.pass(paris, 14);
  EXPECT_EQ(r.queued(), first);
  EXPECT_EQ(r.layer.tiles.size(), first.size());

  TileKey taken;
  {
    std::lock_guard lock(r.layer.queue->mutex);
    taken = r.layer.queue->keys.back();
    r.layer.queue->keys.pop_back();
  }
  r.pass(paris, 14);
  std::vector<TileKey> second = r.queued();
  EXPECT_EQ(second.size(), first.size() - 1);
  EXPECT_EQ(std::count(second.begin(), second.end(), taken), 0);
  EXPECT_EQ(r.state(taken), TileState::Loading);

  r.pass(world_from_lon_lat(4.8357, 45.764), 14);  // Lyon
  for (const TileKey& k : first) {
    if (!(k == taken)) {
      EXPECT_FALSE(r.layer.tiles.contains(k));
    }
  }
  EXPECT_TRUE(r.layer.tiles.contains(taken));
}

TEST(TilePass, ReadyTilesAreDrawnOverTheirCellWithAOnePointOverlap) {
  Rig r;
  const double zoom = 13.6;
  r.pass(paris, zoom);
  r.serve_all();
  r.pass(paris, zoom);
  EXPECT_TRUE(r.layer.tiles_complete);
  EXPECT_TRUE(r.queued().empty());
  ASSERT_EQ(r.drawn.size(), r.layer.tiles.size());
  for (const auto& [k, slot] : r.layer.tiles) {
    auto q = std::find_if(r.drawn.begin(), r.drawn.end(), [&](const Quad& d) { return d.texture == slot.texture; });
    ASSERT_NE(q, r.drawn.end());
    ScreenRect c = cell(r.map, paris, zoom, k);
    EXPECT_NEAR(q->p0.x, c.min.x - 0.5f, 0.01f);
    EXPECT_NEAR(q->p0.y, c.min.y - 0.5f, 0.01f);
    EXPECT_NEAR(q->p1.x, c.max.x + 0.5f, 0.01f);
    EXPECT_NEAR(q->p1.y, c.max.y + 0.5f, 0.01f);
    EXPECT_EQ(q->uv0.x, 0.0f);
    EXPECT_EQ(q->uv1.y, 1.0f);
  }
}

// A Failed tile keeps the view complete and is not asked for again before its back-off; one still
// loading does not.
TEST(TilePass, CompletenessAndFailedTiles) {
  Rig r;
  r.pass(paris, 12);
  std::vector<TileKey> keys = r.take_all();
  for (size_t i = 1; i < keys.size(); ++i) r.answer(keys[i]);
  r.pass(paris, 12);
  EXPECT_FALSE(r.layer.tiles_complete);  // keys[0] is still with a worker
  r.answer(keys[0], false);
  r.pass(paris, 12);
  EXPECT_EQ(r.state(keys[0]), TileState::Failed);
  EXPECT_TRUE(r.layer.tiles_complete);
  EXPECT_TRUE(r.queued().empty());
  EXPECT_EQ(r.drawn.size(), keys.size() - 1);
}

TEST(TilePass, AnswersReplaceTheSlotAndReleaseItsTexture) {
  Rig r;
  const TileKey k{false, 12, 2074, 1409};
  r.answer(k);
  ImTextureID first = r.texture(k);
  r.answer(k);
  EXPECT_NE(r.texture(k), first);
  EXPECT_EQ(r.host.live.size(), 1u);
  r.answer(k, false);
  EXPECT_EQ(r.state(k), TileState::Failed);
  EXPECT_TRUE(r.host.live.empty());
  r.answer(k);
  r.layer.release_all(r.host);
  EXPECT_TRUE(r.host.live.empty());
  EXPECT_TRUE(r.layer.tiles.empty());
}

// A hole shows the sub-square of its nearest Ready ancestor, at most five levels up.
TEST(TilePass, HolesShowTheNearestReadyAncestorsSubSquare) {
  struct Case {
    int level;
    std::vector<int> ready_levels;
    int expected;  // the level drawn, −1 for none
  };
  const Case cases[] = {{15, {13}, 13}, {15, {13, 14}, 14}, {15, {10}, 10}, {15, {9}, -1}, {5, {0}, 0}, {3, {1, 2}, 2}};
  for (const Case& c : cases) {
    Rig r;
    r.pass(paris, c.level);
    const std::vector<TileKey> visible = r.take_all();
    for (int lv : c.ready_levels)
      for (const TileKey& k : visible) {
        const int l = c.level - lv;
        const TileKey up{false, static_cast<uint8_t>(lv), k.x >> l, k.y >> l};
        if (!r.layer.tiles.contains(up)) r.answer(up);
      }
    r.pass(paris, c.level);
    if (c.expected < 0) {
      EXPECT_TRUE(r.drawn.empty()) << c.level;
      continue;
    }
    ASSERT_EQ(r.drawn.size(), visible.size()) << c.level;
    const int l = c.level - c.expected;
    const float part = 1.0f / float(1 << l);
    for (const TileKey& k : visible) {
      const TileKey up{false, static_cast<uint8_t>(c.expected), k.x >> l, k.y >> l};
      ScreenRect cr = cell(r.map, paris, c.level, k);
      auto q = std::find_if(r.drawn.begin(), r.drawn.end(), [&](const Quad& d) {
        return d.texture == r.texture(up) && std::abs(d.p0.x - (cr.min.x - 0.5f)) < 0.01f && std::abs(d.p0.y - (cr.min.y - 0.5f)) < 0.01f;
      });
      ASSERT_NE(q, r.drawn.end()) << c.level << " from " << c.expected;
      EXPECT_FLOAT_EQ(q->uv0.x, float(k.x % (1u << l)) * part);
      EXPECT_FLOAT_EQ(q->uv0.y, float(k.y % (1u << l)) * part);
      EXPECT_FLOAT_EQ(q->uv1.x - q->uv0.x, part);
      EXPECT_FLOAT_EQ(q->uv1.y - q->uv0.y, part);
    }
  }
}

// Above 700 entries, tiles of other layers and of levels outside z − 5 … z go, unless loading.
TEST(TileEviction, OtherLayersAndFarLevelsGoAboveTheLimit) {
  Rig r;
  const int z = 12;
  std::vector<TileKey> gone, kept;
  for (uint32_t i = 0; i < 200; ++i) {
    gone.push_back(TileKey{false, 13, i, 0});
    gone.push_back(TileKey{false, 6, i, 1});
    gone.push_back(TileKey{true, 12, i, 2});
    kept.push_back(TileKey{false, 7, i, 3});
  }
  for (const TileKey& k : gone) r.answer(k);
  for (const TileKey& k : kept) r.answer(k);
  const TileKey loading{true, 3, 1, 1};
  r.layer.tiles[loading] = TileSlot{};
  r.pass(paris, z);
  for (const TileKey& k : gone) EXPECT_FALSE(r.layer.tiles.contains(k));
  for (const TileKey& k : kept) EXPECT_TRUE(r.layer.tiles.contains(k));
  EXPECT_TRUE(r.layer.tiles.contains(loading));
  EXPECT_EQ(r.host.live.size(), kept.size());

  // At or under the limit nothing is evicted, whatever the levels.
  Rig small;
  for (uint32_t i = 0; i < 600; ++i) small.answer(TileKey{true, 18, i, 0});
  small.pass(paris, z);
  EXPECT_EQ(small.host.live.size(), 600u);
}

// The rule above keeps every tile of the current levels; past 700 entries the table also forgets
// tiles not drawn this frame, farthest from the view's centre first.
TEST(TileEviction, FarthestUndrawnTilesGoFirstAndDrawnOnesStay) {
  Rig r;
  const int z = 14;
  const WorldPoint c = paris;
  const double tile = 256.0 / std::ldexp(1.0, z);
  const uint32_t cx = uint32_t(c.x / tile), cy = uint32_t(c.y / tile);
  // 760 ready tiles of this level in a far band, at growing distances.
  std::vector<TileKey> band;
  for (uint32_t i = 0; i < 760; ++i) band.push_back(TileKey{false, z, cx + 40 + i / 20, cy + i % 20});
  for (const TileKey& k : band) r.answer(k);
  const TileKey ancestor{false, z - 3, cx >> 3, cy >> 3};
  r.answer(ancestor);
  r.pass(c, z);
  EXPECT_EQ(r.layer.tiles.size(), 700u + 0);
  EXPECT_TRUE(r.layer.tiles.contains(ancestor));
  // Everything still in the band is nearer than everything that went.
  double nearest_gone = 1e300, farthest_kept = 0;
  for (const TileKey& k : band) {
    const double d = std::hypot((k.x + 0.5) * tile - c.x, (k.y + 0.5) * tile - c.y);
    (r.layer.tiles.contains(k) ? farthest_kept : nearest_gone) =
        r.layer.tiles.contains(k) ? std::max(farthest_kept, d) : std::min(nearest_gone, d);
  }
  EXPECT_LE(farthest_kept, nearest_gone);
  EXPECT_EQ(r.host.live.size(), r.layer.tiles.size() - r.queued().size());
  // The holes still show the ancestor.
  EXPECT_EQ(r.drawn.size(), r.queued().size());
}

// Panning at zoom 16 across a few thousand tiles keeps the table, and the textures, near 700.
TEST(TileEviction, LongPanKeepsTheTableBounded) {
  Rig r;
  WorldPoint c = paris;
  const double zoom = 16;
  size_t largest = 0;
  for (int frame = 0; frame < 900; ++frame) {
    c.x += 256.0 / std::exp2(zoom);  // one tile per frame
    if (frame % 300 == 150) c.y += 1024.0 / std::exp2(zoom);
    r.pass(c, zoom);
    largest = std::max(largest, r.layer.tiles.size());
    r.serve_all();
  }
  EXPECT_GT(r.host.created, 3000);
  EXPECT_LE(largest, TileLayer::table_limit);
  EXPECT_LE(r.host.live.size(), TileLayer::table_limit);
  r.pass(c, zoom);
  EXPECT_TRUE(r.layer.tiles_complete);
  for (const Quad& q : r.drawn) EXPECT_EQ(q.uv1.x - q.uv0.x, 1.0f);  // own tiles, no fallbacks
}

// ---- Retries ----

TEST(TileRetry, BackOffDoublesFromThirtySecondsUpToTenMinutes) {
  const std::pair<int, double> table[] = {{1, 30},  {2, 60},  {3, 120}, {4, 240},    {5, 480},
                                          {6, 600}, {7, 600}, {40, 600}, {INT_MAX, 600}};
  for (const auto& [failures, delay] : table) EXPECT_EQ(retry_delay(failures), delay) << failures;
}

TEST(TileRetry, NoticeCountsWholeSecondsUpAndNeverBelowZero) {
  const std::pair<double, const char*> table[] = {{30, "30"}, {29.2, "30"}, {0.4, "1"}, {0, "0"}, {-3, "0"}};
  for (const auto& [seconds, shown] : table)
    EXPECT_EQ(outage_text(seconds), std::string("Carte indisponible — nouvel essai dans ") + shown + " s") << seconds;
}

std::set<std::tuple<bool, int, uint32_t, uint32_t>> key_set(const std::vector<TileKey>& keys) {
  std::set<std::tuple<bool, int, uint32_t, uint32_t>> out;
  for (const TileKey& k : keys) out.insert({k.sat, k.z, k.x, k.y});
  return out;
}

// A failed tile in view is asked for again 30 s after its failure, then 60, 120 … 600 s after each
// further one, once per retry however many frames pass, nearest first with the others; its count
// survives the queue refresh forgetting it before a worker took it. Out of view it waits.
TEST(TileRetry, FailedTilesInViewAreAskedAgainOnceEachAfterTheirBackOff) {
  Rig r;
  r.pass_at(100, paris, 13);
  const std::vector<TileKey> keys = r.take_all();
  ASSERT_GT(keys.size(), 10u);
  for (const TileKey& k : keys) r.answer(k, false);

  for (double t : {100.0, 115.0, 129.9}) {
    r.pass_at(t, paris, 13);
    EXPECT_TRUE(r.queued().empty()) << t;
    EXPECT_TRUE(r.layer.tiles_complete) << t;
  }
  // Due: every tile once, nearest at the back, as for absent ones; again once on the next frames.
  for (double t : {130.0, 130.5, 131.0}) {
    r.pass_at(t, paris, 13);
    const std::vector<TileKey> q = r.queued();
    EXPECT_EQ(q.size(), keys.size()) << t;
    EXPECT_EQ(key_set(q), key_set(keys)) << t;
    for (size_t i = 1; i < q.size(); ++i)
      EXPECT_GE(distance_to_centre(r.map, cell(r.map, paris, 13, q[i - 1])), distance_to_centre(r.map, cell(r.map, paris, 13, q[i])));
    EXPECT_FALSE(r.layer.tiles_complete);
    for (const TileKey& k : keys) EXPECT_EQ(r.layer.tiles.at(k).failures, 1);
  }

  // Each further failure doubles the wait, up to ten minutes.
  double now = 131.0;
  for (int failures = 2; failures <= 8; ++failures) {
    for (const TileKey& k : r.take_all()) r.answer(k, false);
    const double due = now + std::min(30.0 * std::exp2(failures - 1), 600.0);
    for (const TileKey& k : keys) {
      EXPECT_EQ(r.layer.tiles.at(k).failures, failures);
      EXPECT_DOUBLE_EQ(r.layer.tiles.at(k).retry_at, due);
    }
    r.pass_at(due - 0.1, paris, 13);
    EXPECT_TRUE(r.queued().empty()) << failures;
    now = due;
    r.pass_at(now, paris, 13);
    EXPECT_EQ(r.queued().size(), keys.size()) << failures;
  }

  // Out of view when due: not asked; back in view: asked.
  for (const TileKey& k : r.take_all()) r.answer(k, false);
  const WorldPoint lyon = world_from_lon_lat(4.8357, 45.764);
  r.pass_at(now + 700, lyon, 13);
  EXPECT_FALSE(r.queued().empty());
  for (const auto& k : key_set(r.queued())) EXPECT_FALSE(key_set(keys).contains(k)) << "Paris asked from Lyon";
  r.take_all();
  r.pass_at(now + 701, paris, 13);
  EXPECT_EQ(key_set(r.queued()), key_set(keys));

  // Served: Ready, the count gone, nothing more asked.
  r.serve_all();
  r.pass_at(now + 702, paris, 13);
  EXPECT_TRUE(r.layer.tiles_complete);
  EXPECT_TRUE(r.queued().empty());
  for (const TileKey& k : keys) {
    EXPECT_EQ(r.state(k), TileState::Ready);
    EXPECT_EQ(r.layer.tiles.at(k).failures, 0);
  }
}

// A download that succeeds after every download from its host failed for a while brings back at once
// every failed tile in view from that host, once each. Not an image from the disk cache, not a
// success right after a lone failure (the tile's own fault, left to its back-off), not another host.
TEST(TileRetry, ADownloadAfterAnOutageAsksAgainForEveryFailedTileOfItsHost) {
  struct Case {
    const char* what;
    bool downloaded;
    double after;  // seconds after the first failure
    bool from_imagery;
    bool revives;
  };
  const Case cases[] = {
      {"a download once the host was out a while", true, 10, false, true},
      {"a download just after the failures", true, TileLayer::outage_min / 2, false, false},
      {"an image from the disk cache", false, 10, false, false},
      {"a download from the imagery host", true, 10, true, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.pass_at(0, paris, 13);
    const std::vector<TileKey> keys = r.take_all();
    for (const TileKey& k : keys) r.answer(k, false);
    r.pass_at(c.after, paris, 13);
    ASSERT_TRUE(r.queued().empty()) << c.what;

    // A tile away from the view arrives, as after a pan.
    const TileKey elsewhere{c.from_imagery, 13, keys[0].x + 40, keys[0].y};
    r.answer(elsewhere, true, c.downloaded);
    for (double t : {c.after, c.after + 0.5}) {
      r.pass_at(t, paris, 13);
      const std::vector<TileKey> q = r.queued();
      EXPECT_EQ(q.size(), c.revives ? keys.size() : 0u) << c.what;
      EXPECT_EQ(key_set(q).size(), q.size()) << c.what;
    }
    if (!c.revives) continue;
    for (const TileKey& k : r.take_all()) r.answer(k, false);
    for (const TileKey& k : keys) EXPECT_DOUBLE_EQ(r.layer.tiles.at(k).retry_at, c.after + 0.5 + 30) << "afresh";
  }
}

// While more than half of the view failed its last fetch, the line tells when the soonest of those
// tiles is asked again; it stays through the retry and goes once the tiles are Ready.
TEST(TileRetry, NoticeWhileMostOfTheViewFailed) {
  const auto notice = [](const Rig& r) -> std::string {
    for (const std::string& t : r.ui.probe.texts)
      if (t.starts_with("Carte indisponible")) return t;
    return "";
  };
  for (bool most : {false, true}) {
    Rig r;
    r.pass_at(0, paris, 13);
    const std::vector<TileKey> keys = r.take_all();
    const size_t failing = keys.size() / 2 + (most ? 1 : 0);
    for (size_t i = 0; i < keys.size(); ++i) r.answer(keys[i], i >= failing);
    r.pass_at(0, paris, 13);
    EXPECT_EQ(notice(r).empty(), !most) << failing << " of " << keys.size();
    if (!most) continue;
    EXPECT_EQ(notice(r), "Carte indisponible — nouvel essai dans 30 s");
    EXPECT_TRUE(r.layer.tiles_complete);

    // One of them fails again later: the soonest retry is still the others'.
    r.layer.tiles.erase(keys[0]);
    r.pass_at(10, paris, 13);
    r.take_all();
    r.answer(keys[0], false);
    r.pass_at(12.5, paris, 13);
    EXPECT_EQ(notice(r), "Carte indisponible — nouvel essai dans 18 s");

    r.pass_at(30, paris, 13);  // all but keys[0] asked again
    EXPECT_EQ(notice(r), "Carte indisponible — nouvel essai dans 10 s");
    r.serve_all();
    r.pass_at(31, paris, 13);
    EXPECT_EQ(notice(r), "");
    EXPECT_FALSE(r.layer.outage_retry_in);
  }
}

// ---- Loading ----

TEST(TileSource, PathsAndAddressesOfBothLayers) {
  TileConfig cfg{"https://tiles.example/", "https://imagery.example/", "/c", {}};
  EXPECT_EQ(tile_url(cfg, TileKey{false, 14, 8297, 5634}), "https://tiles.example/14/8297/5634.png");
  EXPECT_EQ(tile_url(cfg, TileKey{true, 14, 8297, 5634}),
            "https://imagery.example/ArcGIS/rest/services/World_Imagery/MapServer/tile/14/5634/8297");
  EXPECT_EQ(tile_cache_path("/c", TileKey{false, 14, 8297, 5634}), "/c/plan/14/8297/5634.img");
  EXPECT_EQ(tile_cache_path("/c", TileKey{true, 14, 8297, 5634}), "/c/sat/14/8297/5634.img");
  EXPECT_EQ(tile_name(TileKey{true, 3, 4, 5}), "tile-sat=true,z=3,x=4,y=5");
}

TEST(TileSource, CacheRootFollowsHome) {
  const char* old = std::getenv("HOME");
  const std::string saved = old ? old : "";
  setenv("HOME", "/home/ravelune", 1);
  EXPECT_EQ(cache_root(), "/home/ravelune/Library/Caches/Ravelune");
  unsetenv("HOME");
  // A folder of the user's own, made for it.
  EXPECT_EQ(cache_root(), (fs::temp_directory_path() / ("Ravelune-" + std::to_string(::geteuid()))).string());
  if (old) setenv("HOME", saved.c_str(), 1);
}

// Only what decodes within the limits is cached; a cached file that does not, or is longer than a tile
// may be, is fetched again and replaced.
TEST(TileSource, CacheKeepsOnlyImages) {
  TileServer server;
  server.serve_one_colour(true);  // every tile is `good`, whatever its key
  const auto padded = [](std::string bytes, size_t size) { return bytes.append(size - bytes.size(), '\0'); };
  struct Case {
    const char* what;
    std::optional<std::string> cached;  // the file before
    std::optional<std::string> answer;  // the server's body, when not the tile
    TileServer::Fault fault;
    bool loads;
    size_t hits;
    bool cached_after;
  };
  const std::string good = TileServer::encode({128, 128, 128}, false);
  const Case cases[] = {
      {"absent", std::nullopt, std::nullopt, TileServer::Fault::None, true, 1, true},
      {"cached", good, std::nullopt, TileServer::Fault::NotFound, true, 0, true},
      {"corrupted", std::string("\x89PNG\r\n cut short"), std::nullopt, TileServer::Fault::None, true, 1, true},
      {"cached bomb", png_bomb(2'000'000), std::nullopt, TileServer::Fault::None, true, 1, true},
      {"cached over the limit", padded(good, max_tile_bytes + 1), std::nullopt, TileServer::Fault::None, true, 1, true},
      {"garbage answer", std::nullopt, std::nullopt, TileServer::Fault::Garbage, false, 1, false},
      {"not found", std::nullopt, std::nullopt, TileServer::Fault::NotFound, false, 1, false},
      {"answer of repeated scans", std::nullopt, jpeg_scan_bomb(1'000'000), TileServer::Fault::None, false, 1, false},
      {"answer over the limit", std::nullopt, padded(good, max_tile_bytes + 1), TileServer::Fault::None, false, 1, false},
      {"answer at the limit", std::nullopt, padded(good, max_tile_bytes), TileServer::Fault::None, true, 1, true},
  };
  uint32_t x = 517;
  for (const Case& c : cases) {
    CacheDir dir;
    const TileKey k{false, 10, ++x, 352};
    const std::string path = "/10/" + std::to_string(x) + "/352.png";
    const TileConfig cfg{server.base(), server.base(), dir.root, {}};
    const std::string file = tile_cache_path(dir.root, k);
    if (c.cached) write_all(file, *c.cached);
    if (c.answer) server.answer(path, 200, *c.answer, "image/png");
    server.fail_path(path, c.fault);
    std::optional<RgbaImage> im = load_tile(k, cfg);
    EXPECT_EQ(im.has_value(), c.loads) << c.what;
    EXPECT_EQ(server.hits(path), c.hits) << c.what;
    if (im) {
      EXPECT_EQ(im->width, 256);
      EXPECT_EQ(std::vector<uint8_t>(im->pixels.begin(), im->pixels.begin() + 4),
                (std::vector<uint8_t>{128, 128, 128, 255})) << c.what;
    }
    EXPECT_EQ(fs::exists(file), c.cached_after) << c.what;
    if (c.cached_after) {
      EXPECT_EQ(read_all(file), c.answer ? *c.answer : good) << c.what;
    }
    if (fs::exists(fs::path(file).parent_path())) {
      for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path())) {
        EXPECT_EQ(entry.path().filename(), "352.img") << "left behind: " << entry.path();
      }
    }
  }
}

// A cache that cannot be written to does not stop tiles loading: a read-only folder (which root may
// write to anyway), and a root lying under a file.
TEST(TileSource, UnwritableCacheStillLoadsFromTheNetwork) {
  TileServer server;
  CacheDir dir;
  write_all(dir.root + "/file", "not a folder");
  fs::create_directories(dir.root + "/read-only");
  fs::permissions(dir.root + "/read-only", fs::perms::owner_read | fs::perms::owner_exec);
  std::vector<std::string> roots{dir.root + "/file/cache"};
  if (::geteuid() != 0) roots.push_back(dir.root + "/read-only");
  uint32_t x = 259;
  for (const std::string& root : roots) {
    const TileConfig cfg{server.base(), server.base(), root, {}};
    const TileKey k{false, 9, ++x, 176};
    const std::string path = "/9/" + std::to_string(x) + "/176.png";
    EXPECT_TRUE(load_tile(k, cfg)) << root;
    EXPECT_TRUE(load_tile(k, cfg)) << root;
    EXPECT_EQ(server.hits(path), 2u) << root;
  }
  fs::permissions(dir.root + "/read-only", fs::perms::owner_all);
}

// ---- The whole pipeline ----

struct Pipeline : Rig {
  Receiver<Resp> rx;
  Sender<Resp> tx;
  Pipeline() { std::tie(tx, rx) = make_channel<Resp>(); }
  void start(const TileConfig& cfg) { layer.start_workers(tx, nullptr, cfg); }
  std::unordered_map<TileKey, int> answers;  // how many times each key was answered
  void frame(WorldPoint c, double zoom, bool sat = false) { frame_at(std::nullopt, c, zoom, sat); }
  void frame_at(std::optional<double> now, WorldPoint c, double zoom, bool sat = false) {
    for (Resp& resp : rx.drain()) {
      TileResp& tile = std::get<TileResp>(resp);
      ++answers[tile.key];
      layer.handle(std::move(tile), host);
    }
    draw(c, zoom, sat, now);
  }
  // Frames at one time on the retry clock until no tile is loading (false after 5 s of real time).
  bool settle_at(double now, WorldPoint c, double zoom, bool sat = false) {
    const auto end = Clock::now() + 5s;
    for (frame_at(now, c, zoom, sat);; frame_at(now, c, zoom, sat)) {
      if (std::none_of(layer.tiles.begin(), layer.tiles.end(), [](const auto& e) { return e.second.state == TileState::Loading; }))
        return true;
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
  }
  // Frames at `now` for a short real while, time for workers to take whatever was queued.
  void idle_at(double now, WorldPoint c, double zoom) {
    for (int i = 0; i < 10; ++i) {
      frame_at(now, c, zoom);
      std::this_thread::sleep_for(5ms);
    }
  }
  size_t in_state(TileState state) const {
    return static_cast<size_t>(std::count_if(layer.tiles.begin(), layer.tiles.end(), [&](const auto& e) { return e.second.state == state; }));
  }
  bool fill(WorldPoint c, double zoom, bool sat = false, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    for (frame(c, zoom, sat); !layer.tiles_complete; frame(c, zoom, sat)) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  std::vector<TileKey> visible(bool sat) {
    std::vector<TileKey> out;
    for (const auto& [k, slot] : layer.tiles)
      if (k.sat == sat && slot.state == TileState::Ready) out.push_back(k);
    return out;
  }
};

// Both layers fill from the stand-in: the right picture for each key, and a cache file for each,
// column before row even though the imagery service is asked row first.
TEST(TilePipeline, FillsTheViewAndCachesBothLayers) {
  TileServer server;
  CacheDir dir;
  Pipeline p;
  p.start(TileConfig{server.base(), server.base(), dir.root, {}});
  p.layer.start_workers(p.tx, nullptr, TileConfig{});
  EXPECT_EQ(p.layer.workers.size(), 6u);
  for (bool sat : {false, true}) {
    ASSERT_TRUE(p.fill(paris, 13, sat)) << sat;
    const std::vector<TileKey> keys = p.visible(sat);
    ASSERT_GT(keys.size(), 10u);
    for (const TileKey& k : keys) {
      const auto& tex = p.host.live.at(reinterpret_cast<intptr_t>(p.texture(k)));
      const auto want = TileServer::tile_colour(k.sat, k.z, k.x, k.y);
      EXPECT_EQ(tex.width, 256);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(tex.first[i], want[i], sat ? 6 : 0) << sat;
      const std::string file = tile_cache_path(dir.root, k);
      EXPECT_EQ(decode_image(read_all(file)).has_value(), true) << file;
      const std::string asked = sat ? "/ArcGIS/rest/services/World_Imagery/MapServer/tile/13/" + std::to_string(k.y) + "/" + std::to_string(k.x)
                                    : "/13/" + std::to_string(k.x) + "/" + std::to_string(k.y) + ".png";
      EXPECT_EQ(server.hits(asked), 1u) << asked;
    }
  }
  // Switching back shows the street tiles at once, from memory.
  p.frame(paris, 13, false);
  EXPECT_TRUE(p.layer.tiles_complete);
}

TEST(TilePipeline, TilesOnDiskNeedNoNetwork) {
  CacheDir dir;
  Pipeline p;
  p.pass(paris, 12);
  const std::vector<TileKey> keys = p.take_all();
  for (const TileKey& k : keys) write_all(tile_cache_path(dir.root, k), TileServer::encode(TileServer::tile_colour(false, k.z, k.x, k.y), false));
  p.layer.release_all(p.host);
  p.start(TileConfig{offline_services().tile, offline_services().satellite, dir.root, {}});
  ASSERT_TRUE(p.fill(paris, 12));
  EXPECT_EQ(p.visible(false).size(), keys.size());
}

// A tile answered 404, with garbage, longer than a tile may be, or not before the time-out becomes Failed,
// and its ancestor shows.
TEST(TilePipeline, FailedTilesShowTheirAncestor) {
  for (TileServer::Fault fault :
       {TileServer::Fault::NotFound, TileServer::Fault::Garbage, TileServer::Fault::Stall, TileServer::Fault::Oversized}) {
    TileServer server;
    server.fail_all(fault);
    Pipeline p;
    p.map = ScreenRect{{0, 0}, {300, 200}};
    const TileKey ancestor{false, 10, uint32_t(paris.x / 0.25), uint32_t(paris.y / 0.25)};
    p.answer(ancestor);
    const WorldPoint c{(ancestor.x + 0.5) * 0.25, (ancestor.y + 0.5) * 0.25};
    p.start(TileConfig{server.base(), server.base(), "", HttpOptions{300ms}});
    const auto start = Clock::now();
    ASSERT_TRUE(p.fill(c, 13, false, 5s));
    EXPECT_LT(Clock::now() - start, 3s);
    size_t failed = 0;
    for (const auto& [k, slot] : p.layer.tiles) failed += k.z == 13 && slot.state == TileState::Failed;
    EXPECT_GT(failed, 0u);
    EXPECT_EQ(p.drawn.size(), failed);
    for (const Quad& q : p.drawn) EXPECT_EQ(q.texture, p.texture(ancestor));
  }
}

// Six workers, a view panning for a few hundred frames over both layers: never more than two requests,
// nor two connections, open to the tile host at once.
TEST(TilePipeline, AtMostTwoDownloadsToOneHost) {
  TileServer server;
  server.set_tile_delay(3ms);
  CacheDir dir;
  Pipeline p;
  p.start(TileConfig{server.base(), server.base(), dir.root, {}});
  WorldPoint c = paris;
  for (int frame = 0; frame < 300; ++frame) {
    c.x += 30.0 / std::exp2(15.0);
    p.frame(c, 15, frame / 75 % 2 == 1);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_LE(server.max_in_flight(), 2);
  EXPECT_LE(server.max_connections(), 2);
  EXPECT_EQ(server.max_in_flight(), 2);
  EXPECT_GT(p.host.created, 40);
}

// Workers stuck in stalled downloads stop at once; only two requests ever reached the host.
TEST(TilePipeline, StopsQuicklyWhileInsideStalledRequests) {
  TileServer server;
  server.fail_all(TileServer::Fault::Stall);
  Pipeline p;
  p.start(TileConfig{server.base(), server.base(), "", {}});
  p.frame(paris, 14);
  const auto end = Clock::now() + 5s;
  while (server.requests().size() < 2 && Clock::now() < end) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server.requests().size(), 2u);
  const auto start = Clock::now();
  EXPECT_TRUE(p.layer.stop_workers(1s));
  EXPECT_LT(Clock::now() - start, 300ms);
  EXPECT_TRUE(p.layer.workers.empty());
}

// Context switches of this process's threads called `name`, voluntary or not, by thread id.
std::map<int, long> switches_of(const std::string& name) {
  std::map<int, long> out;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string called;
    if (!std::getline(comm, called) || called != name) continue;
    std::ifstream status(task.path() / "status");
    long total = 0;
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
        total += std::stol(line.substr(line.find(':') + 1));
    out[std::stoi(task.path().filename().string())] = total;
  }
  return out;
}

// With the view filled, the six workers and the host's two lanes sleep until there is work: over a
// second they are hardly ever scheduled, where waking to look every few milliseconds costs hundreds.
TEST(TilePipeline, IdleWorkersAndLanesSleep) {
  const std::map<int, long> older_workers = switches_of("tile-worker"), older_lanes = switches_of("tile-lane");
  auto mine = [](const std::string& name, const std::map<int, long>& older) {
    std::map<int, long> now = switches_of(name);
    std::erase_if(now, [&](const auto& entry) { return older.contains(entry.first); });
    return now;
  };
  TileServer server;
  Pipeline p;
  p.start(TileConfig{server.base(), server.base(), "", {}});
  ASSERT_TRUE(p.fill(paris, 13));
  p.frame(paris, 13);
  std::this_thread::sleep_for(100ms);
  const std::map<int, long> workers = mine("tile-worker", older_workers), lanes = mine("tile-lane", older_lanes);
  ASSERT_EQ(workers.size(), 6u);
  ASSERT_EQ(lanes.size(), 2u);
  std::this_thread::sleep_for(1s);
  long woken = 0;
  for (const auto& [tid, count] : mine("tile-worker", older_workers)) woken += count - workers.at(tid);
  for (const auto& [tid, count] : mine("tile-lane", older_lanes)) woken += count - lanes.at(tid);
  EXPECT_LE(woken, 8) << "context switches of the idle crew's 8 threads over 1 s";
}

// The tile host refuses connections for 40 s, then serves again. On the retry clock: the view fails
// at once, is asked again at 30 s (refused again), and at 90 s, 50 s after the host's return, every
// tile comes in. Each tile is asked for once per retry, and the host sees each exactly once.
TEST(TilePipeline, RecoversWithinAMinuteOfTheHostRefusingConnectionsFor40s) {
  TileServer server;
  server.refuse_connections();
  CacheDir dir;
  Pipeline p;
  p.start(TileConfig{server.base(), server.base(), dir.root, {}});

  ASSERT_TRUE(p.settle_at(0, paris, 13));
  const size_t view = p.layer.tiles.size();
  ASSERT_GT(view, 10u);
  EXPECT_EQ(p.in_state(TileState::Failed), view);
  EXPECT_EQ(p.layer.outage_retry_in, 30.0);
  p.idle_at(29.9, paris, 13);
  for (const auto& [k, n] : p.answers) EXPECT_EQ(n, 1);

  ASSERT_TRUE(p.settle_at(30, paris, 13));
  EXPECT_EQ(p.in_state(TileState::Failed), view);
  for (const auto& [k, n] : p.answers) EXPECT_EQ(n, 2);
  EXPECT_EQ(p.layer.outage_retry_in, 60.0);

  ASSERT_TRUE(server.serve_again());
  for (double t : {40.0, 60.0, 89.9}) p.idle_at(t, paris, 13);
  EXPECT_TRUE(server.requests().empty()) << "asked before its back-off";

  ASSERT_TRUE(p.settle_at(90, paris, 13));
  p.frame_at(90, paris, 13);
  EXPECT_TRUE(p.layer.tiles_complete);
  EXPECT_EQ(p.in_state(TileState::Ready), view);
  EXPECT_FALSE(p.layer.outage_retry_in);
  for (const auto& [k, n] : p.answers) EXPECT_EQ(n, 3);
  EXPECT_EQ(server.requests().size(), view);
  for (const TileKey& k : p.visible(false)) EXPECT_EQ(server.hits("/13/" + std::to_string(k.x) + "/" + std::to_string(k.y) + ".png"), 1u);
  EXPECT_LE(server.max_connections(), 2);
}

// After the host's return, the first new tile it serves (here one a small pan brings into view)
// brings back the failed view at once, without waiting for the back-off; the imagery shares the
// host, so its failed tiles are forgotten too. Still one request per tile.
TEST(TilePipeline, ATileFromTheReturnedHostBringsBackTheFailedViewAtOnce) {
  TileServer server;
  server.refuse_connections();
  Pipeline p;
  p.map = ScreenRect{{0, 0}, {600, 400}};
  p.start(TileConfig{server.base(), server.base(), "", {}});
  ASSERT_TRUE(p.settle_at(0, paris, 13, true));
  ASSERT_TRUE(p.settle_at(0, paris, 13));
  const size_t failed = p.in_state(TileState::Failed);
  ASSERT_GT(failed, 8u);
  ASSERT_EQ(failed, p.layer.tiles.size());

  ASSERT_TRUE(server.serve_again());
  p.idle_at(20, paris, 13);
  EXPECT_TRUE(server.requests().empty()) << "nothing was due";
  const WorldPoint panned{paris.x + 300.0 / std::exp2(13.0), paris.y};  // at least one more column
  ASSERT_TRUE(p.settle_at(20, panned, 13));
  p.frame_at(20, panned, 13);
  EXPECT_TRUE(p.layer.tiles_complete);
  EXPECT_FALSE(p.layer.outage_retry_in);
  EXPECT_EQ(p.in_state(TileState::Failed), 0u);
  const std::vector<TileKey> shown = p.visible(false);
  EXPECT_EQ(server.requests().size(), shown.size());
  for (const TileKey& k : shown) EXPECT_EQ(server.hits("/13/" + std::to_string(k.x) + "/" + std::to_string(k.y) + ".png"), 1u);
}

// ---- Memory ----

// The Ready tiles' pixels stay within the table's byte budget: past it, tiles the pass did not draw go,
// farthest first, whatever the count; the view's own stay. (600 tiles of 1024 × 1024 once held 3 GB.)
TEST(TileMemory, TheTableHoldsItsPixelsWithinItsByteBudget) {
  Rig r;
  constexpr size_t tile_bytes = 256 * 256 * 4;
  r.layer.byte_budget = 120 * tile_bytes;
  WorldPoint c = paris;
  const double zoom = 15;
  size_t largest = 0;
  for (int frame = 0; frame < 200; ++frame) {
    c.x += 256.0 / std::exp2(zoom);  // one tile per frame
    r.pass(c, zoom);
    largest = std::max(largest, r.layer.bytes_in_table());
    for (const TileKey& k : r.take_all())
      r.layer.handle(TileResp{k, flat_image(TileServer::tile_colour(k.sat, k.z, k.x, k.y), 256), true}, r.host);
  }
  EXPECT_GT(r.host.created, 500);
  EXPECT_LE(largest, r.layer.byte_budget);
  size_t ready = 0;
  for (const auto& [k, slot] : r.layer.tiles) ready += slot.state == TileState::Ready;
  EXPECT_EQ(r.layer.bytes_in_table(), ready * tile_bytes);
  r.pass(c, zoom);
  EXPECT_LE(r.host.live.size(), 120u);
  EXPECT_TRUE(r.layer.tiles_complete) << "the view's own tiles stay";
}

// A tile the disk cache does not hold (no cache, or a disk that was full) could only come back by a
// download: past the table's 700 entries it stays while the pixels are within their budget, and tiles
// the disk holds go first.
TEST(TileMemory, TilesOnlyInMemoryAreForgottenLast) {
  Rig r;
  const int z = 14;
  const double tile = 256.0 / std::ldexp(1.0, z);
  const uint32_t cx = uint32_t(paris.x / tile), cy = uint32_t(paris.y / tile);
  std::vector<TileKey> memory_only, on_disk;
  for (uint32_t i = 0; i < 500; ++i) memory_only.push_back(TileKey{false, z, cx + 40 + i / 20, cy + i % 20});
  for (uint32_t i = 0; i < 500; ++i) on_disk.push_back(TileKey{false, z, cx - 80 - i / 20, cy + i % 20});
  for (const TileKey& k : memory_only) r.layer.handle(TileResp{k, flat_image({1, 2, 3}), true, false}, r.host);
  for (const TileKey& k : on_disk) r.layer.handle(TileResp{k, flat_image({1, 2, 3}), true, true}, r.host);
  r.pass(paris, z);
  for (const TileKey& k : memory_only) EXPECT_TRUE(r.layer.tiles.contains(k));
  size_t disk_kept = 0;
  for (const TileKey& k : on_disk) disk_kept += r.layer.tiles.contains(k);
  EXPECT_LT(disk_kept, 500u);
  EXPECT_EQ(r.layer.tiles.size(), TileLayer::table_limit);
  // Over the byte budget, those go too.
  r.layer.byte_budget = 100 * 4;
  r.pass(paris, z);
  EXPECT_LE(r.layer.bytes_in_table(), r.layer.byte_budget);
}

// ---- A window nobody sees ----

// Hidden or minimised, the window's pass asks for nothing (and forgets what no worker started); shown
// again, it asks for what the view lacks, nearest first.
TEST(TileVisibility, AHiddenWindowAsksForNothingAndCatchesUpWhenShown) {
  Rig r;
  r.pass(paris, 14);
  ASSERT_FALSE(r.queued().empty());
  r.layer.set_window_shown(false);
  WorldPoint c = paris;
  for (int frame = 0; frame < 30; ++frame) {
    c.x += 64.0 / std::exp2(14.0);  // the drive goes on
    r.pass(c, 14);
    EXPECT_TRUE(r.queued().empty()) << frame;
  }
  EXPECT_TRUE(r.layer.tiles.empty()) << "nothing left loading";
  r.layer.set_window_shown(true);
  r.pass(c, 14);
  const std::vector<TileKey> q = r.queued();
  ASSERT_FALSE(q.empty());
  for (size_t i = 1; i < q.size(); ++i)
    EXPECT_GE(distance_to_centre(r.map, cell(r.map, c, 14, q[i - 1])), distance_to_centre(r.map, cell(r.map, c, 14, q[i])));
}

// The whole pipeline, its tile service slow: once the window is hidden no request starts (those already
// sent end), however the view moves; shown again, the view fills.
TEST(TilePipeline, AHiddenWindowStartsNoDownload) {
  TileServer server;
  server.set_tile_delay(150ms);
  Pipeline p;
  p.start(TileConfig{server.base(), server.base(), "", {}});
  WorldPoint c = paris;
  const auto first_request = Clock::now() + 5s;
  while (server.requests().empty() && Clock::now() < first_request) {
    p.frame(c, 15);
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_FALSE(server.requests().empty());
  p.layer.set_window_shown(false);
  p.frame(c, 15);
  const size_t at_hide = server.requests().size();
  std::this_thread::sleep_for(60ms);  // a lane that had just taken a download when the window went
  const size_t settled = server.requests().size();
  for (const auto end = Clock::now() + 3s; Clock::now() < end; std::this_thread::sleep_for(5ms)) {
    c.x += 2.0 / std::exp2(15.0);
    p.frame(c, 15);
  }
  EXPECT_LE(settled, at_hide + 2);
  EXPECT_EQ(server.requests().size(), settled) << "requests started while the window was hidden";
  p.layer.set_window_shown(true);
  EXPECT_TRUE(p.fill(c, 15, false, 20s));
  EXPECT_GT(server.requests().size(), settled);
}

// Only square tiles of 256 or 512 pixels a side are tiles; others fail, and their ancestor shows.
TEST(TilePipeline, TilesOfAnyOtherSizeAreRefused) {
  struct Case {
    int width, height;
    bool ready;
  };
  for (const Case c : {Case{256, 256, true}, Case{512, 512, true}, Case{1024, 1024, false}, Case{300, 300, false},
                       Case{256, 512, false}}) {
    TileServer server;
    server.set_tile_size(c.width, c.height);
    Pipeline p;
    p.map = ScreenRect{{0, 0}, {300, 200}};
    p.start(TileConfig{server.base(), server.base(), "", {}});
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
      p.frame(paris, 13);
      if (p.layer.tiles_complete && p.in_state(TileState::Loading) == 0) break;
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(p.in_state(TileState::Ready) > 0, c.ready) << c.width << " × " << c.height;
    EXPECT_EQ(p.in_state(TileState::Failed) > 0, !c.ready) << c.width << " × " << c.height;
  }
}

// On a full disk no tile is written, and none is downloaded twice while it is in memory: panning along
// more than 700 tiles and back brings each from the service once (the table forgot tiles not on the
// disk at 700, and downloaded them again).
TEST(TilePipeline, OnAFullDiskNoTileInMemoryIsDownloadedAgain) {
  const std::string root = testing::TempDir() + "ravelune-full-" + std::to_string(::getpid());
  fs::remove_all(root);
  fs::create_directories(root);
  if (::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64k") != 0) {
    fs::remove_all(root);
    GTEST_SKIP() << "mount is not allowed here: " << std::strerror(errno);
  }
  {
    TileServer server;
    server.serve_one_colour(true);
    Pipeline p;
    p.map = ScreenRect{{0, 0}, {512, 768}};
    p.start(TileConfig{server.base(), server.base(), root, {}});
    WorldPoint c = paris;
    const double zoom = 15, step = 256.0 / std::exp2(zoom);
    constexpr int steps = 200;  // some 850 tiles along the way, 210 MiB of pixels
    std::vector<WorldPoint> path;
    for (int i = 0; i < steps; ++i) path.push_back(c = WorldPoint{c.x + step, c.y});
    for (int i = 0; i < steps; ++i) path.push_back(path[static_cast<size_t>(steps - 1 - i)]);
    for (const WorldPoint& at : path) ASSERT_TRUE(p.fill(at, zoom, false, 10s));
    size_t twice = 0;
    std::map<std::string, size_t> asked;
    for (const TileServer::Request& q : server.requests()) twice += ++asked[q.path] == 2;
    EXPECT_GT(asked.size(), 700u);
    EXPECT_EQ(twice, 0u) << "tiles downloaded again while in memory";
  }
  ::umount2(root.c_str(), MNT_DETACH);
  fs::remove_all(root);
}

}  // namespace
