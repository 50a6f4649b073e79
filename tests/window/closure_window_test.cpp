// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary under the X server, driven by xdotool as a user would: during a drive the user reports
// a closed road ahead from the map's menu; its alert card shows and the car stops short of it. Where to
// click comes from the same steps laid out headless; what the window shows is read back from its pixels.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "services/route_geometry.h"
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
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char* const title = "Ravelune — navigation communautaire";
constexpr double reported_ahead_m = 300.0;  // where the closure is reported, ahead of the car

// Where the widgets lie, found by laying out the same steps headless (same size, same fonts).
struct Layout : ClickPoints {
  ImVec2 map_centre;  // where the followed car is drawn
  ScreenRect alert;   // the alert card once the closure is reported
};

Layout real_map_layout() {
  ServiceStubs stubs;
  stubs.set_route_durations({900});
  ServiceUrls urls = stubs.urls();
  urls.tile = urls.satellite = offline_services().tile;
  HeadlessUi ui;
  std::unique_ptr<RaveluneApp> app = RaveluneApp::create(std::nullopt, StartupEnv{}, urls);
  RealMap& rm = app->realmap;
  HeadlessUi::Frame frame = [&](const FrameContext& f) { app->ui(f); };
  Layout layout;
  ui.frames(3, frame);
  layout.take(ui.probe, "real-query", "query");
  layout.take(ui.probe, "Rechercher", "search");
  rm.query = "Louvre";
  rm.do_search();
  EXPECT_TRUE(ui.frames_until([&] { return rm.hits.size() == 3; }, frame));
  ui.frames(2, frame);
  layout.take(ui.probe, "Musée du Louvre", "result 1");
  if (rm.hits.size() != 3) return layout;
  rm.select_place(rm.hits[0]);
  ui.frames(2, frame);
  layout.take(ui.probe, "Itinéraire", "route");
  ui.click("Itinéraire", frame);
  EXPECT_TRUE(ui.frames_until([&] { return rm.routes().size() == 1; }, frame));
  ui.frames(2, frame);
  layout.take(ui.probe, "Démarrer", "start");
  ui.click("Démarrer", frame);
  ui.frames(2, frame);
  if (!rm.nav) {
    ADD_FAILURE() << "no drive";
    return layout;
  }

  // The screen point some way ahead of the car along its itinerary, once the view has come onto the car.
  const ScreenRect m = rm.map_rect;
  layout.map_centre = ImVec2((m.min.x + m.max.x) / 2, (m.min.y + m.max.y) / 2);
  const double k = std::exp2(rm.zoom);
  // (The view trails a moving car by a few points.)
  EXPECT_TRUE(ui.frames_until(
      [&] {
        const WorldPoint car = point_at(rm.nav->route, rm.nav->progress).pos;
        return std::hypot(rm.view_center.x - car.x, rm.view_center.y - car.y) * k < 6;
      },
      frame));
  const WorldPoint car = point_at(rm.nav->route, rm.nav->progress).pos;
  const WorldPoint ahead = point_at(rm.nav->route, rm.nav->progress + reported_ahead_m).pos;
  const ImVec2 report_at(layout.map_centre.x + static_cast<float>((ahead.x - car.x) * k),
                         layout.map_centre.y + static_cast<float>((ahead.y - car.y) * k));
  layout.at["ahead"] = report_at;

  // The map's menu opens under the pointer: its entries lie where they will in the window.
  ui.click_at(report_at, frame, 1);
  ui.frames(2, frame);
  layout.take(ui.probe, "Route fermée", "closed");
  ui.click("Route fermée", frame);
  ui.frames(2, frame);
  if (ImGuiWindow* card = ImGui::FindWindowByName("real-alert"); card && window_shown("real-alert"))
    layout.alert = ScreenRect{card->Pos, ImVec2(card->Pos.x + card->Size.x, card->Pos.y + card->Size.y)};
  else
    ADD_FAILURE() << "no alert card for the closure";
  return layout;
}


std::string at_text(ImVec2 p) {
  return std::to_string(static_cast<int>(std::lround(p.x))) + " " + std::to_string(static_cast<int>(std::lround(p.y)));
}

void move_to(Window w, ImVec2 p) {
  ASSERT_TRUE(xdo("mousemove --window " + std::to_string(w) + " " + at_text(p)));
  std::this_thread::sleep_for(150ms);
}

void click(Window w, ImVec2 p, int button = 1) {
  move_to(w, p);
  ASSERT_TRUE(xdo("click " + std::to_string(button)));
  std::this_thread::sleep_for(250ms);
}

// The window's pixels within a rectangle, row by row; empty when they could not be read.
std::vector<uint32_t> capture(Display* d, Window w, int x0, int y0, int x1, int y1) {
  XImage* img = XGetImage(d, w, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0), AllPlanes,
                          ZPixmap);
  if (!img) return {};
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>((x1 - x0) * (y1 - y0)));
  for (int y = 0; y < y1 - y0; ++y)
    for (int x = 0; x < x1 - x0; ++x) out.push_back(static_cast<uint32_t>(XGetPixel(img, x, y) & 0xffffff));
  XDestroyImage(img);
  return out;
}

// Pixels of the window in a colour, within a rectangle.
int count_colour(Display* d, Window w, int x0, int y0, int x1, int y1, const int* c) {
  const std::vector<uint32_t> px = capture(d, w, x0, y0, x1, y1);
  if (px.empty()) return -1;
  int n = 0;
  for (uint32_t p : px) {
    const int r = static_cast<int>((p >> 16) & 0xff), g = static_cast<int>((p >> 8) & 0xff),
              b = static_cast<int>(p & 0xff);
    n += std::abs(r - c[0]) <= 3 && std::abs(g - c[1]) <= 3 && std::abs(b - c[2]) <= 3;
  }
  return n;
}

// While it lives, an X request that fails (reading a window not yet shown) is ignored, not fatal.
struct QuietXErrors {
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  QuietXErrors() = default;
  QuietXErrors(const QuietXErrors&) = delete;
  QuietXErrors& operator=(const QuietXErrors&) = delete;
  ~QuietXErrors() { XSetErrorHandler(previous); }
};

// Ends the program if the test stops before it has closed it.
struct EndsWithTest {
  const Child& child;
  bool reaped = false;
  ~EndsWithTest() {
    if (reaped || child.pid <= 0) return;
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
  }
};


TEST(WindowClosure, AClosureReportedAheadShowsItsCardAndTheCarStopsBeforeIt) {
  const Layout layout = real_map_layout();
  ASSERT_EQ(layout.at.size(), 7u);
  ASSERT_GT(layout.alert.width(), 100);
  // The report lies ahead on the route's first, westward leg, on the car's row.
  const ImVec2 c = layout.map_centre, ahead = layout.at.at("ahead");
  ASSERT_LT(ahead.x, c.x - 200);
  ASSERT_NEAR(ahead.y, c.y, 2);

  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display: run under xvfb-run";
  ServiceStubs services;
  services.set_route_durations({900});  // one itinerary: no reroute can go round the closure
  const std::string home = testing::TempDir() + "closure-home";
  std::filesystem::remove_all(home);
  // No tile service: the map stays its plain fill, so the route, the car and the pins are all it shows.
  Child child = start_binary(RAVELUNE_LOOPBACK_BINARY, {},
                             {"RAVELUNE_DEMO", "HOME=" + home, "RAVELUNE_LOOPBACK_TILES",
                              "RAVELUNE_LOOPBACK_SERVICES=" + services.urls().geocoder});
  EndsWithTest ends{child};
  Window w = 0;
  ASSERT_TRUE(wait_for([&] { return (w = find_window(d, DefaultRootWindow(d), title)) != 0; }, 30s))
      << read_all(child.stderr_path);
  // Its pixels can be read once it is on screen at its size; a read that comes too soon fails quietly
  // rather than ending the test through Xlib's default handler.
  const QuietXErrors quiet;
  ASSERT_TRUE(wait_for(
      [&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width == 1360 && a.height == 840;
      },
      30s))
      << "the window is not shown at 1360×840";

  const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
  const int map_fill[] = {230, 228, 222}, pin_red[] = {219, 68, 55}, start_green[] = {20, 160, 100},
            car_blue[] = {34, 110, 230}, closed[] = {150, 30, 40};
  auto on_map = [&](const int* col) { return count_colour(d, w, 370, 0, 1360, 840, col); };
  // The alert card's area, under the banner at the map's top left.
  const int a0x = static_cast<int>(layout.alert.min.x), a0y = static_cast<int>(layout.alert.min.y),
            a1x = static_cast<int>(layout.alert.max.x), a1y = static_cast<int>(layout.alert.max.y);
  auto in_card = [&](const int* col) { return count_colour(d, w, a0x, a0y, a1x, a1y, col); };
  // A band of the map along the car's row, clear of every card: the route, the car and the pins on it.
  const int b0x = 380, b0y = cy - 60, b1x = 1350, b1y = cy + 40;
  auto band = [&] { return capture(d, w, b0x, b0y, b1x, b1y); };
  // Where the closure's pin stands when the car waits at its stop line: just west of the car, on its row.
  auto closure_pin_by_car = [&] { return count_colour(d, w, cx - 70, cy - 40, cx - 16, cy + 2, closed); };

  ASSERT_TRUE(wait_for([&] { return on_map(map_fill) > 500000; }, 30s)) << "the map is drawn";
  click(w, layout.at.at("query"));
  ASSERT_TRUE(xdo("type --delay 40 Louvre"));
  click(w, layout.at.at("search"));
  ASSERT_TRUE(wait_for([&] { return on_map(pin_red) > 300; }, 15s)) << "the three result pins";
  click(w, layout.at.at("result 1"));
  click(w, layout.at.at("route"));
  ASSERT_TRUE(wait_for([&] { return count_colour(d, w, 0, 0, 360, 840, start_green) > 300; }, 15s))
      << "\"Démarrer\"";
  ASSERT_EQ(services.requests_to("/routed-car").size(), 1u);
  click(w, layout.at.at("start"));
  const auto started = std::chrono::steady_clock::now();
  // The view has come onto the car once its arrow sits at the map's centre.
  ASSERT_TRUE(wait_for([&] { return count_colour(d, w, cx - 20, cy - 20, cx + 20, cy + 20, car_blue) > 80; }, 15s))
      << "the view follows the car";
  EXPECT_LT(in_card(closed), 20) << "a closed road's card before any was reported";

  // The closure, reported from the map's menu on the road ahead.
  click(w, ahead, 3);
  click(w, layout.at.at("closed"));
  move_to(w, ImVec2(1300, 560));  // the pointer off the road, so that no pin passing under it shows its card
  EXPECT_TRUE(wait_for([&] { return in_card(closed) > 150; }, 10s)) << "the closure's alert card";

  // The one reroute asked for it, which finds no way round.
  EXPECT_TRUE(wait_for([&] { return services.requests_to("/routed-car").size() >= 2; }, 10s)) << "a reroute";
  EXPECT_EQ(services.requests_to("/routed-car").size(), 2u);

  // On its way, the car moves the route under the view.
  const std::vector<uint32_t> approach = band();
  std::this_thread::sleep_for(1500ms);
  EXPECT_NE(approach, band()) << "the car does not move towards the closure";

  // It comes to a halt at its stop line, short of the closure, and stays there: two looks 1.5 s apart
  // see the same pixels, the closure's pin just ahead of the car. A drive report may change the band
  // once in a while, so a few pairs are allowed; the closure reopens 5 simulated minutes (100 s at ×3)
  // after it was reported.
  const auto reported = std::chrono::steady_clock::now();
  int pin_seen = 0;
  const bool stopped = wait_for(
      [&] {
        const std::vector<uint32_t> before = band();
        std::this_thread::sleep_for(1500ms);
        pin_seen = closure_pin_by_car();
        return !before.empty() && before == band() && pin_seen > 40;
      },
      70s);
  EXPECT_TRUE(stopped) << "the car did not stop before the closure (pixels of its pin by the car: " << pin_seen
                       << ")";
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - reported).count();
  EXPECT_GT(waited, 3.0) << "stopped at once: the closure was not ahead";
  if (stopped) std::cout << "stopped " << waited << " s after the report\n";
  EXPECT_GT(in_card(closed), 150) << "the card stays while the car waits";

  // No reroute asked again for the same closure: beyond the one for it, only the drive's own reports
  // (one every 35 simulated seconds at most, at ×3) may each have asked one.
  const double driven = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LE(services.requests_to("/routed-car").size(), 2u + static_cast<size_t>(3.0 * driven / 35.0) + 1u);

  send_wm_delete(d, w);
  EXPECT_EQ(wait_exit(child, 20s), 0) << read_all(child.stderr_path);
  ends.reaped = true;
  XCloseDisplay(d);
}

}  // namespace
