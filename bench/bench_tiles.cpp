// SPDX-License-Identifier: GPL-3.0-or-later
// Tiles: decoding from the disk cache through load_tile against the bare decoders over the same files;
// the decoders against stb_image, which the app used before, on aerial JPEGs and street-map PNGs; the
// bombs of tests/support/tile_bombs.h; and the per-frame tile pass of a full 1360 × 840 view.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <spng.h>
#include <stb_image.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/xorshift.h"
#include "realmap/tiles.h"
#include "support/headless_context.h"
#include "support/offline_services.h"
#include "support/tile_bombs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A street-map-like tile as the street service sends it: a 256-colour palette PNG of blocks of flat
// colour, roads, and a little noise, so that it compresses like a real tile.
std::string make_png(uint64_t seed) {
  std::vector<uint8_t> index(256 * 256);
  Xorshift64 rng{seed * 0x9E3779B97F4A7C15ull + 1};
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const bool road = (x % 64) < 6 || (y % 48) < 5 || std::abs(x - y) < 4;
      const int base = road ? 0 : 1 + (x / 64 + y / 48) % 3;
      const int noise = (rng.next() & 15) == 0 ? static_cast<int>(rng.next() & 7) : 0;
      index[y * 256 + x] = static_cast<uint8_t>(base * 8 + noise);
    }
  spng_plte palette{};
  palette.n_entries = 256;
  for (int i = 0; i < 256; ++i) {
    const int base = i / 8 == 0 ? 255 : 220 + (i / 8 - 1) * 8;
    palette.entries[i] = {static_cast<uint8_t>(base - i % 8), static_cast<uint8_t>(base - 4 - i % 8),
                          static_cast<uint8_t>(base - 12), 255};
  }
  spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{256, 256, 8, SPNG_COLOR_TYPE_INDEXED, 0, 0, 0};
  spng_set_ihdr(enc, &ihdr);
  spng_set_plte(enc, &palette);
  spng_encode_image(enc, index.data(), index.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  size_t size = 0;
  int error = 0;
  void* png = spng_get_png_buffer(enc, &size, &error);
  std::string out(static_cast<const char*>(png), size);
  free(png);
  spng_ctx_free(enc);
  return out;
}

// An aerial-like tile as the imagery service sends it: fields, a road grid and grain, JPEG at
// quality 85 with 4:2:0 chroma.
std::string make_jpeg(uint64_t seed) {
  std::vector<uint8_t> px(256 * 256 * 3);
  Xorshift64 rng{seed * 0x9E3779B97F4A7C15ull + 7};
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = &px[(y * 256 + x) * 3];
      const bool road = (x + static_cast<int>(seed)) % 90 < 3 || (y * 3 + x) % 130 < 3;
      const double field = 40 * std::sin(static_cast<double>(x + seed * 13) * 0.05) * std::cos(y * 0.04);
      const int grain = static_cast<int>(rng.next() % 24);
      const int g = road ? 170 : 90 + static_cast<int>(field) + grain;
      p[0] = static_cast<uint8_t>(std::clamp(g - 20, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g + 5, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(g - 35, 0, 255));
    }
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, px.data(), 256, 0, 256, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85, 0);
  std::string out(reinterpret_cast<char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(tj);
  return out;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The libraries called straight, with their defaults: what decode_image adds to them is its limits.
bool bare_png(const std::string& bytes, std::vector<uint8_t>& out) {
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, bytes.data(), bytes.size());
  size_t size = 0;
  bool ok = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
  if (ok) {
    out.resize(size);
    ok = spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
  }
  spng_ctx_free(ctx);
  return ok;
}

// The app's former decoding, less the guards it kept in front of stb_image: the header's sides first,
// then the picture, copied into the image the app keeps.
std::optional<RgbaImage> stb_former(const std::string& bytes) {
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &n) || w > max_tile_side || h > max_tile_side) return std::nullopt;
  stbi_uc* px = stbi_load_from_memory(data, length, &w, &h, &n, 4);
  if (!px) return std::nullopt;
  std::optional<RgbaImage> image = RgbaImage{w, h, std::vector<uint8_t>(px, px + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(px);
  return image;
}

// stb_image alone: its own picture, freed at once.
bool stb_bare(const std::string& bytes) {
  int w, h, n;
  stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                      &w, &h, &n, 4);
  benchmark::DoNotOptimize(px);
  stbi_image_free(px);
  return px != nullptr;
}

struct DiskCache {
  std::string root = (fs::temp_directory_path() / ("ravelune-bench-" + std::to_string(::getpid()))).string();
  std::vector<TileKey> keys;
  std::vector<std::string> paths;
  DiskCache() {
    for (uint32_t i = 0; i < 48; ++i) {
      TileKey k{false, 15, 16600 + i % 8, 11270 + i / 8};
      std::string path = tile_cache_path(root, k);
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path, std::ios::binary) << make_png(i);
      keys.push_back(k);
      paths.push_back(path);
    }
  }
  ~DiskCache() { fs::remove_all(root); }
};

DiskCache& cache() {
  static DiskCache c;
  return c;
}

TileConfig offline(const DiskCache& c) { return TileConfig{offline_services().tile, offline_services().satellite, c.root, {}}; }

// Two loops alternately in each iteration, so that they meet the same machine state: the time of each
// per tile, and `ratio`, the first one's rate over the second's.
void side_by_side(benchmark::State& state, size_t tiles, const std::function<void()>& first,
                  const std::function<void()>& second) {
  double a = 0, b = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    first();
    const auto t1 = Clock::now();
    second();
    const auto t2 = Clock::now();
    a += std::chrono::duration<double>(t1 - t0).count();
    b += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations() * tiles);
  state.counters["first_us"] = a / n * 1e6;
  state.counters["second_us"] = b / n * 1e6;
  state.counters["ratio"] = b / a;
}

// Cached street tiles through load_tile (file read, limits, decoding) against reading the same files
// and calling libspng bare (goal ≥ 0.9).
void BM_TilesFromDiskCache_LoadTileOverBare(benchmark::State& state) {
  const DiskCache& c = cache();
  const TileConfig cfg = offline(c);
  std::vector<uint8_t> out;
  side_by_side(
      state, c.keys.size(), [&] { for (const TileKey& k : c.keys) benchmark::DoNotOptimize(load_tile(k, cfg)); },
      [&] { for (const std::string& p : c.paths) benchmark::DoNotOptimize(bare_png(read_bytes(p), out)); });
}
BENCHMARK(BM_TilesFromDiskCache_LoadTileOverBare)->Unit(benchmark::kMillisecond);

// decode_image against stb_image, from memory to RGBA, on aerial JPEGs (goal ≥ 1.4) and street PNGs:
// against the app's former path (`former` 1), and against stb_image's call alone (0).
void BM_DecodeOverStb(benchmark::State& state) {
  const bool jpeg = state.range(0) != 0;
  const bool former = state.range(1) != 0;
  static const std::vector<std::string> tiles[2] = {
      [] { std::vector<std::string> v; for (uint64_t i = 0; i < 48; ++i) v.push_back(make_png(i)); return v; }(),
      [] { std::vector<std::string> v; for (uint64_t i = 0; i < 48; ++i) v.push_back(make_jpeg(i)); return v; }(),
  };
  const std::vector<std::string>& set = tiles[jpeg];
  for (const std::string& t : set)
    if (!decode_image(t) || !stb_former(t) || !stb_bare(t)) state.SkipWithError("a tile does not decode");
  side_by_side(
      state, set.size(), [&] { for (const std::string& t : set) benchmark::DoNotOptimize(decode_image(t)); },
      [&] {
        for (const std::string& t : set) {
          if (former)
            benchmark::DoNotOptimize(stb_former(t));
          else
            benchmark::DoNotOptimize(stb_bare(t));
        }
      });
  state.SetLabel(std::string(jpeg ? "aerial JPEG" : "street palette PNG") + (former ? ", former path" : ", stb alone"));
}
BENCHMARK(BM_DecodeOverStb)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMillisecond);

// One bomb a decode: its time, and the rise of peak memory of one decode measured apart.
void BM_DecodeBomb(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string bytes = which == 0 ? png_bomb(2'000'000) : which == 1 ? png_bomb(4'000'000) : jpeg_scan_bomb(1'000'000);
  const DecodeCost cost = decode_cost(bytes);
  for (auto _ : state) benchmark::DoNotOptimize(decode_image(bytes));
  state.counters["peak_kB"] = static_cast<double>(cost.grown_kb);
  state.counters["decoded"] = cost.decoded;
  state.SetLabel(which == 0 ? "PNG, 2 MB" : which == 1 ? "PNG, 4 MB" : "JPEG, 80,000 scans");
}
BENCHMARK(BM_DecodeBomb)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The tile pass alone (manual time), for a full 1360 × 840 view at a fractional zoom; `holes` in
// every ten tiles are missing and show their ancestor two levels up. With `outage`, every tile of the
// view failed instead, none due again yet: the pass counts them for the "Carte indisponible" line.
// A map `turn`ed draws its tiles as turned quads.
void tile_pass_full_view(benchmark::State& state, int holes, bool outage, const MapTurn& turn) {
  HeadlessContext headless(ImVec2(1360, 840), HeadlessFonts::Builtin);
  NullHost& host = headless.host;
  TileLayer layer;
  const ScreenRect map{{0, 0}, {1360, 840}};
  const WorldPoint centre = world_from_lon_lat(2.3522, 48.8566);
  const double zoom = 14.51;  // level 15 drawn at 0.71 ×: the most tiles a view can show
  // First pass asks for every visible tile; answer them, all but the holes, and the ancestors.
  ImGui::NewFrame();
  layer.draw_tiles(ImGui::GetBackgroundDrawList(), map, centre, zoom, false, host, turn);
  ImGui::Render();
  std::vector<TileKey> keys(layer.queue->keys.begin(), layer.queue->keys.end());
  layer.queue->keys.clear();
  RgbaImage one{1, 1, {255, 255, 255, 255}};
  int i = 0;
  for (const TileKey& k : keys) {
    if (outage) {
      layer.handle(TileResp{k, std::nullopt}, host);
      continue;
    }
    if (i++ % 10 < holes) {
      layer.handle(TileResp{TileKey{false, 13, k.x >> 2, k.y >> 2}, one}, host);
      layer.tiles.erase(k);
      continue;
    }
    layer.handle(TileResp{k, one}, host);
  }
  int drawn = 0;
  for (auto _ : state) {
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    auto t0 = Clock::now();
    layer.draw_tiles(dl, map, centre, zoom, false, host, 1.0, turn);  // no failed tile comes due
    auto t1 = Clock::now();
    drawn = dl->CmdBuffer.Size;
    ImGui::Render();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["tiles"] = static_cast<double>(keys.size());
  state.counters["draw_commands"] = drawn;
  state.counters["outage_line"] = layer.outage_retry_in.has_value();
  layer.release_all(host);
}
void BM_TilePassFullView(benchmark::State& state) {
  tile_pass_full_view(state, static_cast<int>(state.range(0)), state.range(1) != 0, MapTurn{});
}
BENCHMARK(BM_TilePassFullView)->Args({0, 0})->Args({2, 0})->Args({0, 1})->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same full view heading-up, turned by 37° about a pivot lifted to 70 % of its height.
void BM_TilePassFullViewTurned(benchmark::State& state) {
  tile_pass_full_view(state, 0, false, map_turn(ScreenRect{{0, 0}, {1360, 840}}, 37 * 3.141592653589793 / 180, 1));
}
BENCHMARK(BM_TilePassFullViewTurned)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
