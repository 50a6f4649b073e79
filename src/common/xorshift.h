// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// The program's one random generator. Every draw advances the state first; a state of 0 stays 0.
struct Xorshift64 {
  uint64_t state;

  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }

  // (x >> 40) as a 32-bit float times 2^-24: a value in [0, 1).
  float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
};
