#pragma once
#include <string>

// The simulated day both maps share, the time step of a frame, and what is left of a trip.

// The simulated day starts at 08:12: clock 0 is 29520 s after midnight.
inline constexpr double day_start = 29520.0;

// "HH:MM" of the simulated clock plus a duration, saturating at midnight for negative sums.
std::string clock_time(double clock, double plus_seconds);

// The computer's local time of day, in seconds since midnight.
double local_time_of_day();

// The time step of one frame: exactly 1/60 s while a screenshot is staged (fixed_step), so a staged
// scene comes out the same on every machine; otherwise the stable frame interval, at most 0.1 s.
float frame_dt(bool fixed_step, float stable_dt);

// What is left of a trip, in the map's own precision: the simulated city counts in 32-bit floats
// (Remaining<float>), the real map in 64-bit (Remaining<double>).
template <class Real>
struct Remaining {
  Real distance = 0;  // m
  Real time = 0;      // s
};
