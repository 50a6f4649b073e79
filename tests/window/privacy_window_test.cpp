// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary under the X server as a user runs it: a window nobody sees asks for no tile, and a
// cache in a temporary directory that another local user can write to opens no door to them.
#include <gtest/gtest.h>

#include "support/service_stubs.h"
#include "support/tile_server.h"
// X11 after GoogleTest and the stand-ins: its macros (None, Bool, Status) would break gtest's templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/x11_window.h"
#include "window/child_process.h"
#include "window/desktop_driver.h"
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const title = "Ravelune — navigation communautaire";


// Whether the window is iconified (WM_STATE says so, as a window manager sets it) or not mapped at all.
bool out_of_sight(Display* d, Window w) {
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(d, w, &attrs) && attrs.map_state != IsViewable) return true;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom wm_state = XInternAtom(d, "WM_STATE", False);
  bool iconic = false;
  if (XGetWindowProperty(d, w, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after, &data) == Success && data) {
    iconic = count > 0 && reinterpret_cast<long*>(data)[0] == IconicState;
    XFree(data);
  }
  return iconic;
}

Window wait_for_window(Display* d, std::chrono::seconds limit) {
  Window w = 0;
  for (auto end = Clock::now() + limit; !w && Clock::now() < end; std::this_thread::sleep_for(50ms))
    w = find_window(d, DefaultRootWindow(d), title);
  return w;
}

size_t tile_requests(const TileServer& tiles) {
  size_t n = 0;
  for (const TileServer::Request& r : tiles.requests()) n += r.path.ends_with(".png");
  return n;
}

// Minimised (or, where no window manager can minimise it, unmapped), the window asks for no tile for
// 30 s; shown again, the tiles it lacks come.
TEST(HiddenWindow, AsksForNoTileUntilItIsShownAgain) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display: run under xvfb-run";
  TileServer tiles;
  tiles.set_tile_delay(400ms);  // the view takes many seconds to fill
  ServiceStubs services;
  const std::string home = testing::TempDir() + "hidden-home-" + std::to_string(::getpid());
  fs::remove_all(home);
  Child child = start_binary(RAVELUNE_LOOPBACK_BINARY, {},
                             {"RAVELUNE_DEMO", "HOME=" + home, "RAVELUNE_LOOPBACK_TILES=" + tiles.base(),
                              "RAVELUNE_LOOPBACK_SERVICES=" + services.urls().geocoder});
  const Window w = wait_for_window(d, 30s);
  ASSERT_NE(w, 0u) << read_all(child.stderr_path);
  for (auto end = Clock::now() + 20s; tile_requests(tiles) == 0 && Clock::now() < end;) std::this_thread::sleep_for(20ms);
  ASSERT_GT(tile_requests(tiles), 0u);

  const std::string id = std::to_string(w);
  xdo("windowminimize " + id);
  std::this_thread::sleep_for(1s);
  const bool minimised = out_of_sight(d, w);
  if (!minimised) {
    std::cout << "[ note ] no window manager minimises windows under this X server: the window is unmapped instead\n";
    ASSERT_TRUE(xdo("windowunmap " + id));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(out_of_sight(d, w));
  }
  std::this_thread::sleep_for(1s);  // the downloads already sent end
  const size_t hidden_at = tile_requests(tiles);
  std::this_thread::sleep_for(30s);
  EXPECT_EQ(tile_requests(tiles), hidden_at) << "tile requests while the window was out of sight";

  ASSERT_TRUE(xdo(minimised ? "windowactivate " + id : "windowmap " + id));
  for (auto end = Clock::now() + 20s; tile_requests(tiles) <= hidden_at && Clock::now() < end;)
    std::this_thread::sleep_for(50ms);
  EXPECT_GT(tile_requests(tiles), hidden_at) << "no tile once shown again";
  std::cout << "[ measured ] " << hidden_at << " tile requests before hiding, none in 30 s hidden, "
            << tile_requests(tiles) - hidden_at << " within seconds of showing again\n";
  send_wm_delete(d, w);
  EXPECT_EQ(wait_exit(child, 20s), 0) << read_all(child.stderr_path);
  XCloseDisplay(d);
  fs::remove_all(home);
}

// Runs a shell command as the user nobody.
bool as_nobody(const std::string& script) {
  return std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c '" + script + "'").c_str()) == 0;
}

std::string listing(const std::string& dir) {
  std::string out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out += e.path().string() + "\n";
  return out;
}

// Without HOME the cache goes to the temporary directory. Another local user plants, there, links at
// every name the program could write: the shared folder of old and the user's own, its font atlas and
// the temporary names of its writes (a pid each, 399 of them), its tile folder, and the screenshot's path.
// Nothing they point to changes; the folder they made is refused, the run still ends with its picture
// of the real map; and without such a folder the program makes its own, 0700.
TEST(TemporaryCache, LinksPlantedByAnotherUserChangeNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user (nobody, through setpriv) needs root";
  const std::string tmp = testing::TempDir() + "shared-tmp-" + std::to_string(::getpid());
  const std::string victim = testing::TempDir() + "victim-" + std::to_string(::getpid());
  fs::remove_all(tmp);
  fs::remove_all(victim);
  fs::create_directories(tmp);
  ::chmod(tmp.c_str(), 01777);
  fs::create_directories(victim + "/plan");
  std::ofstream(victim + "/notes") << "28 bytes of the victim's own";
  std::ofstream(victim + "/picture") << "the victim's picture";
  const std::string before = listing(victim);

  std::ifstream pid_file("/proc/sys/kernel/ns_last_pid");
  int last_pid = 0;
  pid_file >> last_pid;
  std::string plant;
  for (const std::string folder : {"Ravelune", "Ravelune-0"}) {
    const std::string root = tmp + "/" + folder;
    plant += "mkdir -p " + root + "/fonts && ln -s " + victim + "/notes " + root + "/fonts/atlas-1.bin && ln -s " +
             victim + "/plan " + root + "/plan && ln -s " + victim + " " + root + "/sat && ";
    plant += "for p in $(seq " + std::to_string(last_pid + 1) + " " + std::to_string(last_pid + 399) + "); do ln -s " +
             victim + "/notes " + root + "/fonts/atlas-1.bin.part-$p; done && ";
  }
  plant += "ln -s " + victim + "/picture " + tmp + "/shot.png";
  ASSERT_TRUE(as_nobody(plant)) << "could not plant the links as nobody";
  const std::string planted = listing(tmp + "/Ravelune-0");

  TileServer tiles;
  ServiceStubs services;
  auto shoot = [&](const std::string& path) {
    Child child = start_binary(RAVELUNE_LOOPBACK_BINARY, {"--screenshot", path},
                               {"HOME", "RAVELUNE_DEMO", "TMPDIR=" + tmp, "RAVELUNE_LOOPBACK_TILES=" + tiles.base(),
                                "RAVELUNE_LOOPBACK_SERVICES=" + services.urls().geocoder});
    EXPECT_EQ(wait_exit(child, 120s), 0) << read_all(child.stderr_path);
    EXPECT_EQ(read_all(child.stderr_path), "screenshot saved to " + path + "\n");
  };
  shoot(tmp + "/shot.png");
  EXPECT_EQ(read_all(victim + "/notes"), "28 bytes of the victim's own");
  EXPECT_EQ(read_all(victim + "/picture"), "the victim's picture");
  EXPECT_EQ(listing(victim), before) << "files appeared outside the cache";
  EXPECT_EQ(listing(tmp + "/Ravelune-0"), planted) << "the folder another user made was written to";
  struct stat st {};
  ASSERT_EQ(::lstat((tmp + "/shot.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link at the screenshot's path is replaced by the picture";
  EXPECT_GT(tile_requests(tiles), 0u) << "the map works without a cache";

  // Without the planted folder the program makes its own, for its own use only.
  fs::remove_all(tmp + "/Ravelune-0");
  shoot(tmp + "/shot-2.png");
  ASSERT_EQ(::lstat((tmp + "/Ravelune-0").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_TRUE(fs::exists(tmp + "/Ravelune-0/fonts/atlas-1.bin"));
  EXPECT_TRUE(fs::exists(tmp + "/Ravelune-0/plan"));
  EXPECT_EQ(read_all(victim + "/notes"), "28 bytes of the victim's own");
  EXPECT_EQ(listing(victim), before);
  fs::remove_all(tmp);
  fs::remove_all(victim);
}

}  // namespace
