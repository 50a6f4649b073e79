// SPDX-License-Identifier: GPL-3.0-or-later
// Closes the app's window the way a window manager would, after it has been shown for a while:
//   ravelune_close_window PID SECONDS [WAIT_SECONDS]
// waits (at most WAIT_SECONDS, default 600) for a window of process PID or of one it started
// (_NET_WM_PID; PID may be a wrapper such as timeout) or, failing that, one titled "Ravelune…", keeps
// it open SECONDS more, then sends it WM_DELETE_WINDOW.
// Exits 0 once sent, 1 when no window appeared or the process ended first.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "support/x11_window.h"
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::optional<unsigned long> cardinal(Display* d, Window w, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      !data)
    return std::nullopt;
  std::optional<unsigned long> value;
  if (format == 32 && count == 1) value = *reinterpret_cast<unsigned long*>(data);
  XFree(data);
  return value;
}

// Whether process `p` is `ancestor` or was started by it, directly or not.
bool descends(unsigned long p, unsigned long ancestor) {
  for (int depth = 0; p > 1 && depth < 16; ++depth) {
    if (p == ancestor) return true;
    std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return false;
    std::istringstream rest(line.substr(line.rfind(')') + 2));  // after "pid (name) "
    char state = 0;
    rest >> state >> p;
  }
  return false;
}

// Depth-first search of the window tree: the window of `pid`, else the first titled "Ravelune…".
Window find_window(Display* d, Window w, unsigned long pid, Window& by_title) {
  if (std::optional<unsigned long> owner = cardinal(d, w, XInternAtom(d, "_NET_WM_PID", False));
      owner && descends(*owner, pid))
    return w;
  if (!by_title)
    if (std::optional<std::string> name = utf8_name(d, w); name && name->rfind("Ravelune", 0) == 0) by_title = w;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find_window(d, children[i], pid, by_title);
  if (children) XFree(children);
  return found;
}

bool alive(pid_t pid) { return kill(pid, 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PID SECONDS [WAIT_SECONDS]\n", argv[0]);
    return 2;
  }
  const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
  const auto shown_for = std::chrono::duration<double>(std::atof(argv[2]));
  const auto wait_limit = std::chrono::duration<double>(argc > 3 ? std::atof(argv[3]) : 600.0);

  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "%s: no X display\n", argv[0]);
    return 1;
  }
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + wait_limit;
  Window w = 0;
  while (!w && alive(pid) && clock::now() < deadline) {
    Window by_title = 0;
    w = find_window(d, DefaultRootWindow(d), static_cast<unsigned long>(pid), by_title);
    if (!w) w = by_title;
    if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  if (!w) {
    std::fprintf(stderr, "%s: no window of process %d appeared\n", argv[0], static_cast<int>(pid));
    XCloseDisplay(d);
    return 1;
  }
  std::this_thread::sleep_for(shown_for);
  if (!alive(pid)) {
    std::fprintf(stderr, "%s: process %d ended before it was closed\n", argv[0], static_cast<int>(pid));
    XCloseDisplay(d);
    return 1;
  }

  send_wm_delete(d, w);
  XCloseDisplay(d);
  return 0;
}
