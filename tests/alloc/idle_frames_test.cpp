// SPDX-License-Identifier: GPL-3.0-or-later
// An idle frame never touches the heap: the city at rest, a drive under way, the real map with its
// tiles ready. Every malloc of the main thread is counted during the frames; Dear ImGui's own go
// through its allocator hooks and are counted apart. When a frame allocates, the stacks of the first
// allocations are printed, so the culprit is named.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/ravelune_app.h"
#include "support/headless_context.h"
#include "support/meridian_route.h"
#include "support/offline_services.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

constexpr int kStackDepth = 24;
constexpr int kStacksKept = 6;

struct Counter {
  bool on = false;          // only the main thread, only inside the counted frames
  int ours = 0;
  int imgui = 0;
  int stacks = 0;
  void* stack[kStacksKept][kStackDepth];
  int depth[kStacksKept];
};
Counter counter;
thread_local bool main_thread = false;
thread_local bool inside_imgui = false;
thread_local bool tracing = false;

void note_allocation() {
  if (!counter.on || !main_thread || tracing) return;
  if (inside_imgui) {
    ++counter.imgui;
    return;
  }
  ++counter.ours;
  if (counter.stacks < kStacksKept) {
    tracing = true;  // backtrace may allocate the first time
    counter.depth[counter.stacks] = backtrace(counter.stack[counter.stacks], kStackDepth);
    ++counter.stacks;
    tracing = false;
  }
}

void* imgui_alloc(size_t n, void*) {
  inside_imgui = true;
  void* p = std::malloc(n);
  inside_imgui = false;
  return p;
}
void imgui_free(void* p, void*) { std::free(p); }

}  // namespace

extern "C" {
void* malloc(size_t n) {
  note_allocation();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  note_allocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  note_allocation();
  return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
  note_allocation();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  note_allocation();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  note_allocation();
  void* p = __libc_memalign(alignment, n);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}

namespace {

struct Allocations {
  int ours = 0;
  int imgui = 0;
};

// `frames` frames after `warm_up` ones, counted.
Allocations count_frames(HeadlessContext& h, RaveluneApp& app, int warm_up, int frames) {
  const HeadlessContext::Frame frame = [&app](const FrameContext& f) { app.ui(f); };
  h.frames(warm_up, frame);
  counter = Counter{};
  main_thread = true;
  counter.on = true;
  h.frames(frames, frame);
  counter.on = false;
  if (counter.stacks > 0) {
    std::fprintf(stderr, "first %d of %d allocations by the app:\n", counter.stacks, counter.ours);
    for (int i = 0; i < counter.stacks; ++i) {
      std::fprintf(stderr, "-- allocation %d\n", i + 1);
      backtrace_symbols_fd(counter.stack[i], counter.depth[i], STDERR_FILENO);
    }
  }
  std::printf("%d frames: %d allocations by the app, %d by Dear ImGui\n", frames, counter.ours, counter.imgui);
  return Allocations{counter.ours, counter.imgui};
}

class IdleFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ImGui::SetAllocatorFunctions(imgui_alloc, imgui_free); }
};

constexpr int kWarmUp = 120;
constexpr int kCounted = 240;

// The counted frames allocate nothing by our code; what Dear ImGui allocated is recorded beside.
void expect_no_allocation(HeadlessContext& h, RaveluneApp& app) {
  const Allocations a = count_frames(h, app, kWarmUp, kCounted);
  EXPECT_EQ(a.ours, 0);
  ::testing::Test::RecordProperty("imgui_allocations", a.imgui);
}

TEST_F(IdleFrames, CityAtRestAllocatesNothing) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{std::string("city"), std::nullopt}, offline_services());
  expect_no_allocation(h, *app);
}

TEST_F(IdleFrames, DriveUnderWayAllocatesNothing) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::string("/dev/null"), StartupEnv{std::string("drive"), std::nullopt}, offline_services());
  app->shot.reset();  // the staged drive, without the capture
  expect_no_allocation(h, *app);
}

// The same drive heading-up: the city turned with the car.
TEST_F(IdleFrames, DriveHeadingUpAllocatesNothing) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::string("/dev/null"), StartupEnv{std::string("drive-heading"), std::nullopt},
                                 offline_services());
  app->shot.reset();
  expect_no_allocation(h, *app);
  EXPECT_TRUE(app->sim.view_turn().turned);
}

// A query typed and its results listed, the keyboard still in the field.
TEST_F(IdleFrames, CitySearchResultsAllocateNothing) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{std::string("city"), std::nullopt}, offline_services());
  app->sim.query = "rue";
  expect_no_allocation(h, *app);
  EXPECT_FALSE(app->sim.search_matches.matches(app->sim.city, app->sim.city_version, "rue").streets.empty());
}

// The staged plan: the options towards a destination listed, not yet started.
TEST_F(IdleFrames, CityPlanAllocatesNothing) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::string("/dev/null"), StartupEnv{std::string("plan"), std::nullopt}, offline_services());
  app->shot.reset();
  expect_no_allocation(h, *app);
  EXPECT_FALSE(app->sim.options.empty());
}

// Every tile of the view around `centre` ready, at the two zooms next to `zoom`, without workers.
void fill_tiles(RealMap& rm, WorldPoint centre, double zoom, NullHost& host) {
  rm.tiles.workers_started = true;
  RgbaImage image{256, 256, std::vector<uint8_t>(256 * 256 * 4, 200)};
  for (int z : {static_cast<int>(std::floor(zoom)), static_cast<int>(std::ceil(zoom))}) {
    const double n = std::exp2(z);
    const int cx = static_cast<int>(centre.x * n / 256), cy = static_cast<int>(centre.y * n / 256);
    for (int x = cx - 5; x <= cx + 5; ++x)
      for (int y = cy - 4; y <= cy + 4; ++y)
        rm.tiles.handle(TileResp{TileKey{false, static_cast<uint8_t>(z), static_cast<uint32_t>(x),
                                         static_cast<uint32_t>(y)},
                                 image},
                        host);
  }
}

TEST_F(IdleFrames, RealMapWithTilesReadyAllocatesNothing) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
  fill_tiles(app->realmap, app->realmap.view_center, app->realmap.zoom, h.host);
  expect_no_allocation(h, *app);
}

// Itineraries listed before "Démarrer", with the reports on each counted.
TEST_F(IdleFrames, RealMapItinerariesListedAllocateNothing) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
  RealMap& rm = app->realmap;
  RouteInfo first = meridian_route(12000);
  first.summary = "Boulevard de Sébastopol, Rue de Rivoli";
  rm.set_routes({first, shifted_east(meridian_route(12500, 700), 400)});
  rm.set_place(PlaceHit{"Gare du Nord", "18 Rue de Dunkerque, Paris", "Gare", rm.routes()[0].points.back()});
  for (int i = 0; i < 6; ++i) rm.push_report(ReportKind::Jam, point_at(rm.routes()[0], 900.0 + 1000 * i).pos, "Karim", 0);
  rm.next_report = 1e18;
  fill_tiles(rm, rm.view_center, rm.zoom, h.host);
  expect_no_allocation(h, *app);
}

// The real map's own drive: an itinerary with reports along it, the alert card up for the first.
TEST_F(IdleFrames, RealMapDriveAllocatesNothing) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
  RealMap& rm = app->realmap;
  rm.set_routes({meridian_route(12000), shifted_east(meridian_route(12500), 400)});
  rm.dest = PlaceHit{"Gare du Nord, Paris, Île-de-France, France métropolitaine, 75010, France", "", "",
                     rm.routes()[0].points.back()};
  rm.start_nav();
  rm.nav->progress = 500;
  for (int i = 0; i < 10; ++i)
    rm.push_report(i % 2 ? ReportKind::Police : ReportKind::Jam, point_at(rm.nav->route, 900.0 + 1000 * i).pos,
                   "Karim", -20.0 * i);
  rm.next_report = 1e18;  // no new report, and none old enough to expire
  rm.sim_speed = 1;
  fill_tiles(rm, rm.car_position(), 16.5, h.host);
  expect_no_allocation(h, *app);
  EXPECT_TRUE(rm.navigating());
}

// The same drive heading-up: the map turned with the car, its tiles as turned quads.
TEST_F(IdleFrames, RealMapHeadingUpDriveAllocatesNothing) {
  HeadlessContext h;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
  RealMap& rm = app->realmap;
  rm.set_routes({meridian_route(12000)});
  rm.dest = PlaceHit{"Gare du Nord", "", "", rm.routes()[0].points.back()};
  rm.start_nav();
  rm.nav->progress = 500;
  rm.orientation = MapOrientation::HeadingUp;
  for (int i = 0; i < 10; ++i) rm.push_report(ReportKind::Jam, point_at(rm.nav->route, 900.0 + 1000 * i).pos, "Karim", 0);
  rm.next_report = 1e18;
  rm.sim_speed = 1;
  fill_tiles(rm, rm.car_position(), 16.5, h.host);
  expect_no_allocation(h, *app);
  EXPECT_TRUE(rm.view_turn().turned);
}

}  // namespace
