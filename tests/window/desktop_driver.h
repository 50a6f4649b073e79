// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window tests do as a user at the desktop would: xdotool on the test's own display, and waiting
// for what the window should come to show.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "kit/ui_probe.h"

// xdotool with these arguments; true when it ran.
inline bool xdo(const std::string& args) {
  return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Polls `done` every 50 ms until it holds or `limit` has passed.
inline bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    if (done()) return true;
  return false;
}

// Where the widgets lie, found by laying the same steps out headless: the centre of what the probe
// recorded under `text`, kept as `as`.
struct ClickPoints {
  std::map<std::string, ImVec2> at;

  void take(const UiProbe& probe, const std::string& text, const std::string& as) {
    auto it = probe.items.find(text);
    EXPECT_NE(it, probe.items.end()) << text;
    if (it != probe.items.end())
      at[as] = ImVec2((it->second.min.x + it->second.max.x) / 2, (it->second.min.y + it->second.max.y) / 2);
  }
};
