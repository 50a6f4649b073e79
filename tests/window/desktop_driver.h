#pragma once
// What the window tests do as a user at the desktop would: xdotool on the test's own display, and waiting
// for what the window should come to show.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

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
