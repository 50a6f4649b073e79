// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>

// After a press that changed what a panel shows, the controls that now stand where the pressed one was
// take no click until a double click is over, so that its second click lands on nothing.

// The window system does not tell its double-click time, and the toolkit's own is shorter than many.
inline constexpr double least_double_click_seconds = 0.5;

// How long the controls wait after a change: the toolkit's double-click time, at least 0.5 s.
double double_click_seconds(double toolkit_seconds);

// The time of the last press that changed the panel, in interface seconds.
struct PressGuard {
  std::optional<double> changed_at;

  // A press changed the panel at `now`.
  void changed(double now) { changed_at = now; }
  // Whether the controls that came with the change still take no click at `now`, `wait` seconds on.
  bool holds(double now, double wait) const { return changed_at && now - *changed_at < wait; }
};

// The interface time of this frame, which presses and their guard are counted on (the toolkit's clock,
// the sum of the frames' steps).
double interface_time();

// Whether the guard holds in this frame, for the toolkit's double-click time.
bool guard_holds(const PressGuard& guard);

// The controls laid out between these take no click while `holds`; they look as they always do.
void begin_guarded(bool holds);
void end_guarded();
