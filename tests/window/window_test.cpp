// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the real binary under the X server this test runs in and looks at its window through X11.
#include <gtest/gtest.h>

#include "support/service_stubs.h"
#include "support/tile_server.h"
// X11 after GoogleTest and the stand-ins: its macros (None, Bool, Status) would break gtest's templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/x11_window.h"
#include "window/child_process.h"
#include <fcntl.h>
#include <stb_image.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const title = "Ravelune — navigation communautaire";

Child start(const std::vector<std::string>& args, const std::vector<std::string>& env_changes) {
  return start_binary(RAVELUNE_BINARY, args, env_changes);
}

TEST(Window, HasItsTitleSizeAndMinimumSizeAndClosesCleanly) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display: run under xvfb-run";
  Child child = start({}, {"RAVELUNE_DEMO=city"});

  Window w = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!w && std::chrono::steady_clock::now() < deadline) {
    w = find_window(d, DefaultRootWindow(d), title);
    if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(w, 0u) << read_all(child.stderr_path);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  XWindowAttributes attrs{};
  ASSERT_TRUE(XGetWindowAttributes(d, w, &attrs));
  EXPECT_EQ(attrs.width, 1360);
  EXPECT_EQ(attrs.height, 840);

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(d, w, &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 960);
  EXPECT_EQ(hints.min_height, 620);

  // Close it as a window manager would.
  send_wm_delete(d, w);
  EXPECT_EQ(wait_exit(child, std::chrono::seconds(20)), 0) << read_all(child.stderr_path);
  XCloseDisplay(d);
}

// Ctrl+Q through the real keyboard path (XTEST → GLFW → the letter the layout prints): the window closes
// as the window manager's close does. Each key is held over several frames, as a hand holds it.
TEST(Window, CtrlQClosesTheWindow) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display: run under xvfb-run";
  Child child = start({}, {"RAVELUNE_DEMO=city"});
  Window w = 0;
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !w && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    w = find_window(d, DefaultRootWindow(d), title);
  ASSERT_NE(w, 0u) << read_all(child.stderr_path);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const std::string id = std::to_string(w);
  auto xdo = [](const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; };
  ASSERT_TRUE(xdo("mousemove --window " + id + " 700 400 windowfocus " + id));
  auto chord = [&](const char* letter) {
    EXPECT_TRUE(xdo("keydown ctrl sleep 0.1 keydown " + std::string(letter) + " sleep 0.2 keyup " + letter +
                    " sleep 0.1 keyup ctrl"));
  };
  chord("a");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int status = 0;
  EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "Ctrl+A closed the window";
  chord("q");
  EXPECT_EQ(wait_exit(child, std::chrono::seconds(20)), 0) << read_all(child.stderr_path);
  XCloseDisplay(d);
}

TEST(Window, WithoutADisplayReportsTheErrorAndExitsWithOne) {
  Child child = start({}, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(wait_exit(child, std::chrono::seconds(20)), 1);
  std::string err = read_all(child.stderr_path);
  EXPECT_EQ(err.rfind("Error: ", 0), 0u) << err;
  EXPECT_EQ(err.back(), '\n');
}

TEST(Window, WithoutAUsableFontReportsTheErrorAndExitsWithOne) {
  std::string conf = testing::TempDir() + "no-fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  std::string cache = testing::TempDir() + "no-fonts-cache";
  std::string home = testing::TempDir() + "no-fonts-home";  // with no atlas kept from an earlier start
  std::filesystem::remove_all(home);
  Child child = start({}, {"RAVELUNE_DEMO=city", "FONTCONFIG_FILE=" + conf, "XDG_CACHE_HOME=" + cache,
                           "HOME=" + home});
  EXPECT_EQ(wait_exit(child, std::chrono::seconds(20)), 1);
  std::string err = read_all(child.stderr_path);
  EXPECT_NE(err.find("Error: "), std::string::npos) << err;
}

// The first start bakes the font atlas and keeps it in the cache folder; the next reads it, and draws the
// same pixels. Should fontconfig stop naming those fonts, the start after it still reads the file (fontconfig
// is asked only once the first frame is up) and then removes it, so that the one after bakes again.
TEST(Window, TheAtlasKeptByTheFirstStartDrawsTheSamePixels) {
  const std::string home = testing::TempDir() + "atlas-home";
  std::filesystem::remove_all(home);
  const std::string atlas = home + "/Library/Caches/Ravelune/fonts/atlas-1.bin";
  std::string shot[2];
  for (int run = 0; run < 2; ++run) {
    shot[run] = testing::TempDir() + "atlas-shot-" + std::to_string(run) + ".png";
    Child child = start({"--screenshot", shot[run]}, {"RAVELUNE_DEMO=city", "HOME=" + home});
    ASSERT_EQ(wait_exit(child, std::chrono::seconds(60)), 0) << read_all(child.stderr_path);
    EXPECT_TRUE(std::filesystem::exists(atlas)) << run;
  }
  const std::string baked = read_all(shot[0]);
  ASSERT_GT(baked.size(), 1000u);
  EXPECT_TRUE(baked == read_all(shot[1])) << "the picture drawn with the atlas read differs from the baked one's";

  const std::string conf = testing::TempDir() + "atlas-no-fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  const std::string third = testing::TempDir() + "atlas-shot-2.png";
  Child child = start({"--screenshot", third},
                      {"RAVELUNE_DEMO=city", "HOME=" + home, "FONTCONFIG_FILE=" + conf,
                       "XDG_CACHE_HOME=" + testing::TempDir() + "atlas-no-fonts-cache"});
  ASSERT_EQ(wait_exit(child, std::chrono::seconds(60)), 0) << read_all(child.stderr_path);
  EXPECT_TRUE(baked == read_all(third));
  EXPECT_FALSE(std::filesystem::exists(atlas)) << "fontconfig names other fonts now: the file should be gone";
}

TEST(Window, ScreenshotRunSavesAPngOfTheWindow) {
  std::string path = testing::TempDir() + "window-shot/nested/city.jpg";
  std::filesystem::remove_all(testing::TempDir() + "window-shot");
  Child child = start({"--screenshot", path}, {"RAVELUNE_DEMO=city"});
  EXPECT_EQ(wait_exit(child, std::chrono::seconds(60)), 0);
  EXPECT_EQ(read_all(child.stderr_path), "screenshot saved to " + path + "\n");
  std::string png = read_all(path);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 1360u);
  EXPECT_EQ(be32(20), 840u);
}

struct Png {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  bool near(int x, int y, int r, int g, int b, int tolerance = 6) const {
    const unsigned char* p = at(x, y);
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
  }
};

std::optional<Png> load_png(const std::string& path) {
  Png png;
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &png.width, &png.height, &n, 4);
  if (!data) return std::nullopt;
  png.rgba.assign(data, data + static_cast<size_t>(png.width) * png.height * 4);
  stbi_image_free(data);
  return png;
}

TEST(Window, EachSceneShowsThePanelTheMapAndTheCarWhereTheyBelong) {
  for (const char* scene : {"city", "plan", "drive"}) {
    std::string path = testing::TempDir() + "scene-" + scene + ".png";
    Child child = start({"--screenshot", path}, {std::string("RAVELUNE_DEMO=") + scene});
    ASSERT_EQ(wait_exit(child, std::chrono::seconds(60)), 0) << scene;
    std::optional<Png> png = load_png(path);
    ASSERT_TRUE(png) << scene;
    ASSERT_EQ(png->width, 1360) << scene;
    ASSERT_EQ(png->height, 840) << scene;
    EXPECT_TRUE(png->near(4, 836, 255, 255, 255)) << scene << ": side panel fill";
    EXPECT_EQ(png->at(4, 836)[3], 255);
    // The car's blue arrow near the middle of the map when followed, its white disc at least.
    if (std::string(scene) == "drive") {
      bool blue = false;
      for (int y = 380; y < 460 && !blue; ++y)
        for (int x = 810; x < 890 && !blue; ++x) blue = png->near(x, y, 34, 110, 230, 10);
      EXPECT_TRUE(blue) << "the car near the map's centre";
    } else if (std::string(scene) == "city") {
      EXPECT_TRUE(png->near(345, 5, 238, 235, 228)) << "map background around the city";
    } else {
      int route = 0;  // the fastest option in free-traffic blue
      for (int y = 0; y < 840; y += 2)
        for (int x = 340; x < 1360; x += 2) route += png->near(x, y, 38, 120, 245, 4);
      EXPECT_GT(route, 200) << "the planned route";
    }
  }
}

// A screenshot that could not be saved is a failed run: its line, then status 1 once the window closed.
TEST(Window, AnUnwritablePathIsReportedAndTheRunExitsWithOne) {
  Child child = start({"--screenshot", "/proc/ravelune/out.png"}, {"RAVELUNE_DEMO=city"});
  EXPECT_EQ(wait_exit(child, std::chrono::seconds(60)), 1);
  std::string err = read_all(child.stderr_path);
  EXPECT_EQ(err.rfind("screenshot failed: ", 0), 0u) << err;
}

// "-" is no file path (nor is the empty text): refused with status 1 before any window, here before
// the missing display is even noticed.
TEST(Window, AScreenshotPathOfStandardOutputIsRefusedBeforeAnyWindow) {
  for (const char* path : {"-", ""}) {
    Child child = start({"--screenshot", path}, {"RAVELUNE_DEMO=city", "DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(wait_exit(child, std::chrono::seconds(20)), 1) << path;
    const std::string err = read_all(child.stderr_path);
    EXPECT_EQ(err.rfind("screenshot failed: ", 0), 0u) << err;
    EXPECT_EQ(err.find("Error: "), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// As many `yes > /dev/null` as the machine has cores, until dropped.
struct BusyMachine {
  std::vector<pid_t> spinners;
  BusyMachine() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {  // yes > /dev/null
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execlp("yes", "yes", static_cast<char*>(nullptr));
        _exit(127);
      }
      spinners.push_back(pid);
    }
  }
  ~BusyMachine() {
    for (pid_t pid : spinners) kill(pid, SIGKILL);
    for (pid_t pid : spinners) waitpid(pid, nullptr, 0);
  }
};

// A staged scene times its toasts by its frames, not by the clock: each simulated scene gives the same
// bytes alone and then, all three at once, on a machine whose every core is taken (where 120 frames
// last longer than the start toast's 5 s).
TEST(Window, StagedScenesComeOutTheSameOnABusyMachine) {
  const std::vector<std::string> scenes = {"city", "plan", "drive"};
  auto path_of = [](const std::string& scene, const char* run) { return testing::TempDir() + "same-" + scene + "-" + run + ".png"; };
  for (const std::string& scene : scenes) {
    Child child = start({"--screenshot", path_of(scene, "alone")}, {"RAVELUNE_DEMO=" + scene});
    ASSERT_EQ(wait_exit(child, std::chrono::seconds(60)), 0) << scene;
  }
  {
    BusyMachine busy;
    std::vector<Child> children;
    for (const std::string& scene : scenes)
      children.push_back(start({"--screenshot", path_of(scene, "busy")}, {"RAVELUNE_DEMO=" + scene}));
    for (size_t i = 0; i < scenes.size(); ++i)
      ASSERT_EQ(wait_exit(children[i], std::chrono::seconds(120)), 0) << scenes[i] << " on a busy machine";
  }
  for (const std::string& scene : scenes) {
    const std::string alone = read_all(path_of(scene, "alone")), busy = read_all(path_of(scene, "busy"));
    ASSERT_FALSE(alone.empty()) << scene;
    EXPECT_TRUE(alone == busy) << scene << ": the picture depends on the machine's load";
  }
}

// The whole app against loopback stand-ins: with RAVELUNE_DEMO unset the picture is the real map with
// the demonstration drive running, its tiles the stand-in's. Each frame of the staged scene waits for the
// tiles it asked for, so the picture is the same again on a machine whose every core is taken.
TEST(Window, RealMapScreenshotShowsTheDemonstrationDrive) {
  TileServer tiles;
  ServiceStubs services;
  const std::string home = testing::TempDir() + "loopback-home";
  auto shoot = [&](const std::string& path) {
    std::filesystem::remove_all(home);
    Child child = start_binary(RAVELUNE_LOOPBACK_BINARY, {"--screenshot", path},
                               {"RAVELUNE_DEMO", "HOME=" + home, "RAVELUNE_LOOPBACK_TILES=" + tiles.base(),
                                "RAVELUNE_LOOPBACK_SERVICES=" + services.urls().geocoder});
    EXPECT_EQ(wait_exit(child, std::chrono::seconds(120)), 0) << read_all(child.stderr_path);
    EXPECT_EQ(read_all(child.stderr_path), "screenshot saved to " + path + "\n");
  };
  const std::string path = testing::TempDir() + "real-map.png";
  shoot(path);
  std::optional<Png> png = load_png(path);
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width, 1360);
  EXPECT_TRUE(png->near(350, 836, 255, 255, 255)) << "the real map's side panel is 360 wide";
  int green = 0;  // the step banner of a running drive
  for (int y = 16; y < 150; y += 2)
    for (int x = 376; x < 900; x += 2) green += png->near(x, y, 15, 107, 67, 3);
  EXPECT_GT(green, 1000) << "the banner of the drive";
  EXPECT_TRUE(std::filesystem::exists(home + "/Library/Caches/Ravelune/plan")) << "tiles were cached under HOME";

  const std::string busy_path = testing::TempDir() + "real-map-busy.png";
  {
    BusyMachine busy;
    shoot(busy_path);
  }
  const std::string alone = read_all(path);
  EXPECT_TRUE(alone == read_all(busy_path)) << "the real map's picture depends on the machine's load";
}

}  // namespace
