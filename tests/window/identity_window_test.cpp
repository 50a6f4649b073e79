// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop reads to match the window to its menu entry and to draw it in a taskbar, read as the
// desktop's own tools read it: xprop's WM_CLASS and _NET_WM_ICON.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include "support/x11_window.h"
#include "window/child_process.h"
#include "window/desktop_driver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST(WindowIdentity, ItsClassIsTheProgramsNameAndItsIconTheProgramsOwn) {
  ASSERT_EQ(std::system("command -v xprop >/dev/null"), 0) << "xprop missing (x11-utils: run scripts/bootstrap)";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display: run under xvfb-run";
  const std::string home = testing::TempDir() + "identity-home";
  std::filesystem::remove_all(home);
  Child child = start_binary(RAVELUNE_BINARY, {}, {"RAVELUNE_DEMO=city", "HOME=" + home});
  Window w = 0;
  wait_for([&] { return (w = find_window(d, DefaultRootWindow(d), "Ravelune — navigation communautaire")) != 0; },
           std::chrono::seconds(30));
  ASSERT_NE(w, 0u) << read_all(child.stderr_path);
  const std::string xprop = "xprop -len 4000000 -id " + std::to_string(w) + " -notype ";

  // Instance and class, as StartupWMClass names the class.
  std::string wm_class;
  wait_for([&] { return (wm_class = output_of(xprop + "WM_CLASS 2>&1")).find(" = ") != std::string::npos; },
           std::chrono::seconds(10));
  EXPECT_EQ(wm_class, "WM_CLASS = \"ravelune\", \"Ravelune\"\n");

  // _NET_WM_ICON: width, height, then that many ARGB pixels, for each size in turn.
  std::string icon;
  auto listed = [&] { return icon.rfind("_NET_WM_ICON ", 0) == 0; };  // else "_NET_WM_ICON:  not found."
  wait_for([&] { return icon = output_of(xprop + "-f _NET_WM_ICON 32c ' $0+\\n' _NET_WM_ICON 2>&1"), listed(); },
           std::chrono::seconds(10));
  std::vector<unsigned long> values;
  if (listed()) {
    std::istringstream in(icon.substr(icon.find(' ')));
    for (std::string field; std::getline(in, field, ',');) values.push_back(std::stoul(field));
  }
  ASSERT_FALSE(values.empty()) << "no _NET_WM_ICON on the window";
  std::map<unsigned long, std::vector<unsigned long>> icons;  // side → pixels
  for (size_t at = 0; at + 2 <= values.size();) {
    const unsigned long width = values[at], height = values[at + 1];
    ASSERT_EQ(width, height);
    ASSERT_LE(at + 2 + width * height, values.size()) << "a " << width << " px icon cut short";
    const auto first = values.begin() + static_cast<long>(at + 2);
    icons[width].assign(first, first + static_cast<long>(width * height));
    at += 2 + width * height;
  }
  std::vector<unsigned long> sides;
  for (const auto& [side, pixels] : icons) sides.push_back(side);
  EXPECT_EQ(sides, (std::vector<unsigned long>{16, 32, 48, 64, 128, 256}));
  // The icon's drawing: a transparent corner, the brand's blue disc, its white arrow across the centre.
  for (const auto& [side, pixels] : icons) {
    // The pixel at tenths x and y of the side.
    auto at = [&pixels, s = side](unsigned long x, unsigned long y) { return pixels[y * s / 10 * s + x * s / 10]; };
    EXPECT_EQ(at(0, 0) >> 24, 0u) << side << " px: the corner is not transparent";
    EXPECT_EQ(at(5, 1), 0xff226ee6u) << side << " px: the top of the disc is not the brand blue";
    EXPECT_EQ(at(5, 5), 0xffffffffu) << side << " px: the centre is not the arrow's white";
  }

  send_wm_delete(d, w);
  EXPECT_EQ(wait_exit(child, std::chrono::seconds(20)), 0) << read_all(child.stderr_path);
  XCloseDisplay(d);
  std::filesystem::remove_all(home);
}

}  // namespace
