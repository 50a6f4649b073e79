// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>

// A drive stops only on a second press within 3 s of the first, so that one stray click never ends it:
// the first press asks, and the stop buttons say "Appuyez encore pour arrêter" until the second comes or
// the 3 s are over.
inline constexpr double stop_confirm_seconds = 3.0;
inline constexpr char stop_again_text[] = "Appuyez encore pour arrêter";

enum class StopPress : uint8_t { Asked, Stops };

// When the stop was asked for, in interface seconds.
struct StopRequest {
  std::optional<double> asked_at;

  // Whether a press at `now` would stop: the first came less than 3 s before.
  bool asked(double now) const { return asked_at && now - *asked_at < stop_confirm_seconds; }
  // A press at `now`: the second within 3 s of the first stops, and the request is over; any other asks.
  StopPress press(double now);
  void clear() { asked_at.reset(); }
};

// A stop button's text at `now`: `idle` until asked, then stop_again_text.
const char* stop_text(const StopRequest& request, double now, const char* idle);
