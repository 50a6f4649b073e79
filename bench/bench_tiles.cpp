// Tiles: decoding from the disk cache through load_tile against a bare stb_image loop over the same
// files, and the per-frame tile pass of a full 1360 × 840 view.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/xorshift.h"
#include "realmap/tiles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A street-map-like picture: blocks of flat colour, roads, and a little noise, so that it compresses
// like a real tile.
std::string make_png(uint64_t seed) {
  std::vector<uint8_t> px(256 * 256 * 3);
  Xorshift64 rng{seed * 0x9E3779B97F4A7C15ull + 1};
  auto next = [&rng] { return rng.next(); };
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = &px[(y * 256 + x) * 3];
      const bool road = (x % 64) < 6 || (y % 48) < 5 || std::abs(x - y) < 4;
      const uint8_t base = road ? 255 : static_cast<uint8_t>(220 + ((x / 64 + y / 48) % 3) * 8);
      const uint8_t noise = (next() & 15) == 0 ? static_cast<uint8_t>(next() & 7) : 0;
      p[0] = static_cast<uint8_t>(base - noise);
      p[1] = static_cast<uint8_t>(base - 4 - noise);
      p[2] = static_cast<uint8_t>(base - 12);
    }
  std::string out;
  stbi_write_png_to_func([](void* c, void* d, int n) { static_cast<std::string*>(c)->append(static_cast<char*>(d), n); },
                         &out, 256, 256, 3, px.data(), 256 * 3);
  return out;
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

TileConfig offline(const DiskCache& c) { return TileConfig{"http://127.0.0.1:1/", "http://127.0.0.1:1/", c.root, {}}; }

void BM_TilesFromDiskCache_LoadTile(benchmark::State& state) {
  const DiskCache& c = cache();
  const TileConfig cfg = offline(c);
  for (auto _ : state)
    for (const TileKey& k : c.keys) benchmark::DoNotOptimize(load_tile(k, cfg));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.keys.size()));
}
BENCHMARK(BM_TilesFromDiskCache_LoadTile)->Unit(benchmark::kMillisecond);

void BM_TilesFromDiskCache_BareStbImage(benchmark::State& state) {
  const DiskCache& c = cache();
  for (auto _ : state)
    for (const std::string& p : c.paths) {
      int w, h, n;
      stbi_uc* px = stbi_load(p.c_str(), &w, &h, &n, 4);
      benchmark::DoNotOptimize(px);
      stbi_image_free(px);
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.paths.size()));
}
BENCHMARK(BM_TilesFromDiskCache_BareStbImage)->Unit(benchmark::kMillisecond);

// Both loops alternately in each iteration, so that they meet the same machine state; the counter
// is load_tile's rate over the bare loop's (goal ≥ 0.9).
void BM_TilesFromDiskCache_Ratio(benchmark::State& state) {
  const DiskCache& c = cache();
  const TileConfig cfg = offline(c);
  double bare = 0, ours = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const std::string& p : c.paths) {
      int w, h, n;
      stbi_uc* px = stbi_load(p.c_str(), &w, &h, &n, 4);
      benchmark::DoNotOptimize(px);
      stbi_image_free(px);
    }
    auto t1 = Clock::now();
    for (const TileKey& k : c.keys) benchmark::DoNotOptimize(load_tile(k, cfg));
    auto t2 = Clock::now();
    bare += std::chrono::duration<double>(t1 - t0).count();
    ours += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["load_tile_over_bare"] = bare / ours;
}
BENCHMARK(BM_TilesFromDiskCache_Ratio)->Unit(benchmark::kMillisecond);

class BenchHost final : public Host {
 public:
  intptr_t next = 1;
  void paint_while_hidden() override {}
  void request_screenshot(CaptureCallback) override {}
  void close() override {}
  void request_repaint() override {}
  std::function<void()> repaint_handle() override { return [] {}; }
  ImTextureID create_texture(const uint8_t*, int, int) override { return reinterpret_cast<ImTextureID>(next++); }
  void release_texture(ImTextureID) override {}
};

// The tile pass alone (manual time), for a full 1360 × 840 view at a fractional zoom; `holes` in
// every ten tiles are missing and show their ancestor two levels up. With `outage`, every tile of the
// view failed instead, none due again yet: the pass counts them for the "Carte indisponible" line.
void BM_TilePassFullView(benchmark::State& state) {
  const int holes = static_cast<int>(state.range(0));
  const bool outage = state.range(1) != 0;
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1360, 840);
  io.DeltaTime = 1.0f / 60.0f;
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);

  BenchHost host;
  TileLayer layer;
  const ScreenRect map{{0, 0}, {1360, 840}};
  const WorldPoint centre = world_from_lon_lat(2.3522, 48.8566);
  const double zoom = 14.51;  // level 15 drawn at 0.71 ×: the most tiles a view can show
  // First pass asks for every visible tile; answer them, all but the holes, and the ancestors.
  ImGui::NewFrame();
  layer.draw_tiles(ImGui::GetBackgroundDrawList(), map, centre, zoom, false, host);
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
    layer.draw_tiles(dl, map, centre, zoom, false, host, 1.0);  // no failed tile comes due
    auto t1 = Clock::now();
    drawn = dl->CmdBuffer.Size;
    ImGui::Render();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["tiles"] = static_cast<double>(keys.size());
  state.counters["draw_commands"] = drawn;
  state.counters["outage_line"] = layer.outage_retry_in.has_value();
  layer.release_all(host);
  ImGui::DestroyContext(ctx);
}
BENCHMARK(BM_TilePassFullView)->Args({0, 0})->Args({2, 0})->Args({0, 1})->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
