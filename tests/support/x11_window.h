// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Include after gtest and httplib: X11's macros (None, Status, Bool…) clash with their names.
#include <X11/Xlib.h>

#include <optional>
#include <string>

// The window's UTF-8 title (_NET_WM_NAME), if it has one.
inline std::optional<std::string> utf8_name(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data) != Success ||
      !data)
    return std::nullopt;
  std::string name(reinterpret_cast<char*>(data), count);
  XFree(data);
  return name;
}

// Depth-first search of the window tree for the window titled `wanted`.
inline Window find_window(Display* d, Window root, const std::string& wanted) {
  if (std::optional<std::string> name = utf8_name(d, root); name && *name == wanted) return root;
  Window r = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, root, &r, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find_window(d, children[i], wanted);
  if (children) XFree(children);
  return found;
}

// Asks a window to close as a window manager would: WM_PROTOCOLS carrying WM_DELETE_WINDOW.
inline void send_wm_delete(Display* d, Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XFlush(d);
}
