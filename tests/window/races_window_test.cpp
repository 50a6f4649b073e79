// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary under the X server, driven by xdotool as a user would, against stand-ins that hold an
// itinerary back while the user picks another place. Where to click comes from the same layout run
// headless; what the window shows is read back from its pixels.
#include <gtest/gtest.h>

#include "shell/ravelune_app.h"
#include "support/headless_ui.h"
#include "support/offline_services.h"
#include "support/service_stubs.h"
// X11 after GoogleTest and the stand-ins: its macros (None, Bool, Status) would break gtest's templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/x11_window.h"
#include "window/child_process.h"
#include "window/desktop_driver.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

const char* const title = "Ravelune — navigation communautaire";

// Where the widgets of the real map's panel lie, found by laying out the same steps headless.
using Layout = ClickPoints;

Layout real_map_layout() {
  ServiceStubs stubs;
  ServiceUrls urls = stubs.urls();
  urls.tile = urls.satellite = offline_services().tile;
  HeadlessUi ui;
  std::unique_ptr<RaveluneApp> app = RaveluneApp::create(std::nullopt, StartupEnv{}, urls);
  HeadlessUi::Frame frame = [&](const FrameContext& f) { app->ui(f); };
  Layout layout;
  ui.frames(3, frame);
  layout.take(ui.probe, "real-query", "query");
  layout.take(ui.probe, "Rechercher", "search");
  app->realmap.query = "Louvre";
  app->realmap.do_search();
  for (int i = 0; i < 2000 && app->realmap.hits.size() != 3; ++i) {
    ui.frame(frame);
    std::this_thread::sleep_for(2ms);
  }
  ui.frames(2, frame);
  layout.take(ui.probe, "Musée du Louvre", "result 1");
  layout.take(ui.probe, "Jardin du Luxembourg", "result 3");
  app->realmap.select_place(app->realmap.hits[2]);
  ui.frames(2, frame);
  layout.take(ui.probe, "Itinéraire", "route to 3");
  app->realmap.select_place(app->realmap.hits[0]);
  ui.frames(2, frame);
  layout.take(ui.probe, "Itinéraire", "route to 1");
  return layout;
}


void click(Window w, ImVec2 p) {
  const std::string id = std::to_string(w);
  ASSERT_TRUE(xdo("mousemove --window " + id + " " + std::to_string(static_cast<int>(p.x)) + " " +
                  std::to_string(static_cast<int>(p.y))));
  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(xdo("click 1"));
  std::this_thread::sleep_for(250ms);
}

// Pixels of the window in a colour, within a rectangle.
int count_colour(Display* d, Window w, int x0, int y0, int x1, int y1, int r, int g, int b) {
  XImage* img = XGetImage(d, w, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0), AllPlanes,
                          ZPixmap);
  if (!img) return -1;
  int n = 0;
  for (int y = 0; y < y1 - y0; ++y)
    for (int x = 0; x < x1 - x0; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      const int pr = static_cast<int>((p >> 16) & 0xff), pg = static_cast<int>((p >> 8) & 0xff),
                pb = static_cast<int>(p & 0xff);
      n += std::abs(pr - r) <= 3 && std::abs(pg - g) <= 3 && std::abs(pb - b) <= 3;
    }
  XDestroyImage(img);
  return n;
}


TEST(WindowRaces, AnItineraryHeldBackNeverLandsUnderAnotherPlace) {
  const Layout layout = real_map_layout();
  ASSERT_EQ(layout.at.size(), 6u);

  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display: run under xvfb-run";
  ServiceStubs services;
  const std::string home = testing::TempDir() + "races-home";
  std::filesystem::remove_all(home);
  // No tile service: the map stays its plain fill, so an itinerary's blue stands out.
  Child child = start_binary(RAVELUNE_LOOPBACK_BINARY, {},
                             {"RAVELUNE_DEMO", "HOME=" + home, "RAVELUNE_LOOPBACK_TILES",
                              "RAVELUNE_LOOPBACK_SERVICES=" + services.urls().geocoder});
  Window w = 0;
  ASSERT_TRUE(wait_for([&] { return (w = find_window(d, DefaultRootWindow(d), title)) != 0; }, 30s))
      << read_all(child.stderr_path);
  std::this_thread::sleep_for(800ms);

  const int route_blue[] = {38, 120, 245}, start_green[] = {20, 160, 100}, pin_red[] = {219, 68, 55};
  auto on_map = [&](const int* c) { return count_colour(d, w, 370, 0, 1360, 840, c[0], c[1], c[2]); };
  auto on_panel = [&](const int* c) { return count_colour(d, w, 0, 0, 360, 840, c[0], c[1], c[2]); };

  click(w, layout.at.at("query"));
  ASSERT_TRUE(xdo("type --delay 40 Louvre"));
  click(w, layout.at.at("search"));
  ASSERT_TRUE(wait_for([&] { return on_map(pin_red) > 300; }, 10s)) << "the three result pins";

  services.hold_routes(true);
  click(w, layout.at.at("result 3"));
  click(w, layout.at.at("route to 3"));
  ASSERT_TRUE(wait_for([&] { return services.requests_to("/routed-car").size() == 1; }, 10s));
  click(w, layout.at.at("result 1"));
  services.hold_routes(false);
  std::this_thread::sleep_for(2s);  // the held itinerary has long arrived; it must have been dropped
  EXPECT_LT(on_map(route_blue), 50) << "an itinerary to result 3 under result 1's card";
  EXPECT_LT(on_panel(start_green), 50) << "\"Démarrer\" offered for a trip nobody asked for";

  // Asked again for the place on screen, the itinerary comes.
  click(w, layout.at.at("route to 1"));
  EXPECT_TRUE(wait_for([&] { return on_map(route_blue) > 300; }, 10s)) << "the itinerary to result 1";
  EXPECT_GT(on_panel(start_green), 300) << "\"Démarrer\"";

  send_wm_delete(d, w);
  EXPECT_EQ(wait_exit(child, 20s), 0) << read_all(child.stderr_path);
  XCloseDisplay(d);
}

}  // namespace
