// SPDX-License-Identifier: GPL-3.0-or-later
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
// scene comes out the same on every machine; otherwise the stable frame interval, whose hitches count
// at most 0.1 s, and the part of it the loop chose to wait (`waited`, nothing being due) in full.
float frame_dt(bool fixed_step, float stable_dt, double waited = 0);

// One step of a simulation that advances by fixed steps, the step of a 60 Hz frame.
inline constexpr float sim_step = 1.0f / 60.0f;
// Steps taken in one frame at most; what is owed beyond them is taken by the frames that follow.
inline constexpr int max_catch_up_steps = 600;

// Turns the time frames take into whole fixed steps: after any sequence of frames and waits, as many
// steps as a loop stepping once every 1/60 s would have taken by then (to the nearest), so the same
// sequence of steps, whenever they are taken.
struct FixedSteps {
  double owed = 0;  // seconds not stepped yet, within half a step of 0 unless the catch-up was capped

  // Counts `elapsed` seconds and returns the steps to take now (at most max_catch_up_steps).
  int take(double elapsed);
  // Steps are still owed: the next frame has some to take at once.
  bool behind() const { return owed >= static_cast<double>(sim_step) / 2; }
};

// What is left of a trip, in the map's own precision: the simulated city counts in 32-bit floats
// (Remaining<float>), the real map in 64-bit (Remaining<double>).
template <class Real>
struct Remaining {
  Real distance = 0;  // m
  Real time = 0;      // s
};
