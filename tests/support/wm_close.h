#pragma once
// Include after gtest and httplib: X11's macros (None, Status, Bool…) clash with their names.
#include <X11/Xlib.h>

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
