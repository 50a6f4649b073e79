// SPDX-License-Identifier: GPL-3.0-or-later
// Street names beside their own street: the label's centre at the written offset from the segment's
// middle, the text along the segment and never upside down, whatever way the street runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim/street_label.h"

namespace {

constexpr float pi = 3.14159265f;

// Distance from p to the segment a–b.
float to_segment(ImVec2 p, ImVec2 a, ImVec2 b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float u = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

TEST(StreetLabel, TheCentreLiesAtTheOffsetFromItsOwnSegmentAlongIt) {
  struct Case {
    const char* way;
    ImVec2 a, b;
  } cases[] = {
      {"east", {100, 300}, {400, 300}},       {"west", {400, 300}, {100, 300}},
      {"south", {250, 100}, {250, 400}},      {"north", {250, 400}, {250, 100}},
      {"south-east", {100, 100}, {300, 300}}, {"north-west", {300, 300}, {100, 100}},
      {"north-east", {100, 300}, {300, 100}}, {"south-west", {300, 100}, {100, 300}},
      {"nearly north", {250, 400}, {252, 100}},
  };
  const ImVec2 size(96, 14);  // a name as long as a street's
  const float offset = 12;
  for (const Case& c : cases) {
    const StreetLabel l = street_label(c.a, c.b, size, offset);
    EXPECT_LE(to_segment(l.centre, c.a, c.b), offset + 0.01f) << c.way;
    EXPECT_NEAR(to_segment(l.centre, c.a, c.b), offset, 0.01f) << c.way;
    EXPECT_NEAR(l.top_left.x + size.x / 2, l.centre.x, 1e-3f) << c.way;
    EXPECT_NEAR(l.top_left.y + size.y / 2, l.centre.y, 1e-3f) << c.way;
    // Along the street, reading left to right.
    EXPECT_LE(std::fabs(l.angle), pi / 2 + 1e-6f) << c.way;
    const float along = std::cos(l.angle) * (c.b.y - c.a.y) - std::sin(l.angle) * (c.b.x - c.a.x);
    EXPECT_NEAR(along, 0, 1e-2f * std::hypot(c.b.x - c.a.x, c.b.y - c.a.y)) << c.way;
  }
}

}  // namespace
