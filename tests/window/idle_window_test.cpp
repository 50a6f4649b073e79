// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary left alone under the X server: it draws when its picture changes, not before, and a
// click or a tile's arrival is drawn at once. Frames are counted through the frame log the window keeps
// when RAVELUNE_FRAME_LOG names it.
#include <gtest/gtest.h>

#include "platform/frame_log.h"
#include "support/service_stubs.h"
#include "support/tile_server.h"
// X11 after GoogleTest and the stand-ins: its macros (None, Bool, Status) would break gtest's templates.
#include <X11/Xlib.h>
#include "support/x11_window.h"
#include "window/child_process.h"
#include "window/desktop_driver.h"
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const title = "Ravelune — navigation communautaire";

struct Watched {
  Display* display = nullptr;
  Window window = 0;
  Child child;
  std::string home;
  std::string log_path;
  FrameLog log;

  Watched(const std::string& binary, std::vector<std::string> env, const std::string& name) {
    display = XOpenDisplay(nullptr);
    home = testing::TempDir() + "idle-home-" + name + "-" + std::to_string(::getpid());
    fs::remove_all(home);
    fs::create_directories(home);
    log_path = home + "/frames";
    env.push_back("HOME=" + home);
    env.push_back(std::string(frame_log_variable) + "=" + log_path);
    child = start_binary(binary, {}, env);
    for (auto end = Clock::now() + 30s; display && !window && Clock::now() < end; std::this_thread::sleep_for(50ms))
      window = find_window(display, DefaultRootWindow(display), title);
    if (window) wait_for([&] { return static_cast<bool>(log = FrameLog::open_existing(log_path.c_str())); }, 5s);
  }
  ~Watched() {
    if (window) send_wm_delete(display, window);
    wait_exit(child, 20s);
    if (display) XCloseDisplay(display);
    fs::remove_all(home);
  }
  // The frames presented over the next `span`, the window left alone.
  FrameSpan frames_over(std::chrono::milliseconds span) const {
    const int64_t from = frame_log_now();
    std::this_thread::sleep_for(span);
    return frames_between(*log.record(), from, frame_log_now());
  }
};

// Every second of `span` after a quiet moment: at most two frames, whatever the map.
void expect_at_rest(const Watched& w, const std::string& what) {
  const FrameSpan rest = w.frames_over(6s);
  EXPECT_LE(rest.presented, 12u) << what << ": frames in 6 s at rest";
  std::cout << "[ measured ] " << what << ": " << rest.presented << " frames in 6 s at rest\n";
}

TEST(IdleWindow, TheRealMapAtRestDrawsNothingAndAClickIsDrawnWithin20Ms) {
  TileServer tiles;
  ServiceStubs services;
  Watched w(RAVELUNE_LOOPBACK_BINARY,
            {"RAVELUNE_DEMO", "RAVELUNE_LOOPBACK_TILES=" + tiles.base(),
             "RAVELUNE_LOOPBACK_SERVICES=" + services.urls().geocoder},
            "real");
  ASSERT_NE(w.window, 0u) << read_all(w.child.stderr_path);
  ASSERT_TRUE(w.log) << "no frame log";
  std::this_thread::sleep_for(4s);  // the view's tiles come from the stand-in
  expect_at_rest(w, "real map");

  // The pointer onto the map, left to settle; then a click on it, which shows the place's card. One
  // xdotool reads its commands as they come, so that a command is sent the moment it is written.
  FILE* xdotool = popen("xdotool - >/dev/null 2>&1", "w");
  ASSERT_NE(xdotool, nullptr);
  std::fprintf(xdotool, "mousemove --window %lu 900 500\n", w.window);
  std::fflush(xdotool);
  std::this_thread::sleep_for(1500ms);
  // Five clicks, each after the window came to rest again; the median, which a loaded machine moves less.
  std::vector<double> latencies;
  for (int i = 0; i < 5; ++i) {
    std::fprintf(xdotool, "mousemove --window %lu %d 500\n", w.window, 800 + 60 * i);
    std::fflush(xdotool);
    std::this_thread::sleep_for(1s);
    const int64_t sent = frame_log_now();
    std::fputs("click 1\n", xdotool);
    std::fflush(xdotool);
    std::this_thread::sleep_for(500ms);
    const uint64_t total = w.log.record()->presented.load();
    const FrameSpan after = frames_between(*w.log.record(), sent, frame_log_now());
    ASSERT_GT(after.presented, 0u) << "no frame after click " << i;
    const int64_t first = w.log.record()->stamps[(total - after.presented) % frame_log_stamps].load();
    latencies.push_back(static_cast<double>(first - sent) / 1e6);
  }
  pclose(xdotool);
  std::sort(latencies.begin(), latencies.end());
  EXPECT_LE(latencies[2], 20.0) << "the clicks' frames came late";
  std::cout << "[ measured ] each click's first frame on screen after it was sent, ms:";
  for (double l : latencies) std::cout << " " << l;
  std::cout << "\n";
}

TEST(IdleWindow, TheSimulatedCityAtRestDrawsAtMostTwoFramesASecond) {
  Watched w(RAVELUNE_BINARY, {"RAVELUNE_DEMO=city"}, "city");
  ASSERT_NE(w.window, 0u) << read_all(w.child.stderr_path);
  ASSERT_TRUE(w.log) << "no frame log";
  std::this_thread::sleep_for(2s);
  expect_at_rest(w, "simulated city");
}

// Out of sight (unmapped: no window manager runs under the tests' X server), the window lays out one frame,
// which tells the maps, and draws none; mapped again, it is drawn at once.
TEST(IdleWindow, AWindowOutOfSightDrawsNothing) {
  Watched w(RAVELUNE_BINARY, {"RAVELUNE_DEMO=city"}, "hidden");
  ASSERT_NE(w.window, 0u) << read_all(w.child.stderr_path);
  ASSERT_TRUE(w.log) << "no frame log";
  std::this_thread::sleep_for(2s);
  const std::string id = std::to_string(w.window);
  ASSERT_TRUE(xdo("windowunmap " + id));
  std::this_thread::sleep_for(500ms);
  const uint64_t laid_out = w.log.record()->laid_out.load();
  const FrameSpan hidden = w.frames_over(5s);
  EXPECT_EQ(hidden.presented, 0u) << "frames drawn out of sight";
  EXPECT_EQ(w.log.record()->laid_out.load(), laid_out) << "frames laid out out of sight";
  const int64_t mapped = frame_log_now();
  ASSERT_TRUE(xdo("windowmap " + id));
  EXPECT_TRUE(wait_for([&] { return frames_between(*w.log.record(), mapped, frame_log_now()).presented > 0; }, 2s))
      << "not drawn again once shown";
}

// Tiles come one by one, slowly, while nobody touches the window: each is drawn as it comes, and the
// window draws little else.
TEST(IdleWindow, ATileArrivingIsDrawnWithoutInput) {
  TileServer tiles;
  tiles.set_tile_delay(700ms);
  ServiceStubs services;
  Watched w(RAVELUNE_LOOPBACK_BINARY,
            {"RAVELUNE_DEMO", "RAVELUNE_LOOPBACK_TILES=" + tiles.base(),
             "RAVELUNE_LOOPBACK_SERVICES=" + services.urls().geocoder},
            "tiles");
  ASSERT_NE(w.window, 0u) << read_all(w.child.stderr_path);
  ASSERT_TRUE(w.log) << "no frame log";
  std::this_thread::sleep_for(1s);
  const size_t served_before = tiles.requests().size();
  const FrameSpan arriving = w.frames_over(5s);
  const size_t served = tiles.requests().size() - served_before;
  ASSERT_GE(served, 4u) << "the stand-in served too few tiles to tell";
  EXPECT_GE(arriving.presented, 3u) << "tiles arrived without being drawn";
  EXPECT_LE(arriving.presented, 2 * served + 4) << "frames beyond the tiles' own";
  EXPECT_LT(arriving.longest_gap_ms, 2500.0) << "a tile waited to be drawn";
  std::cout << "[ measured ] " << served << " tiles served in 5 s, " << arriving.presented
            << " frames presented, at most " << arriving.longest_gap_ms << " ms apart\n";
}

}  // namespace
