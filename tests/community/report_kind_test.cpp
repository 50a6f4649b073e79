// SPDX-License-Identifier: GPL-3.0-or-later
#include "community/report.h"

#include <gtest/gtest.h>

namespace {

struct KindCase {
  ReportKind kind;
  const char* label;
  const char* description;
  Rgba color;
};

const KindCase kind_cases[] = {
    {ReportKind::Jam, "Embouteillage", "Circulation très ralentie", rgb(214, 48, 49)},
    {ReportKind::Accident, "Accident", "Véhicules arrêtés sur la voie", rgb(232, 112, 20)},
    {ReportKind::Police, "Police", "Présence policière signalée", rgb(38, 92, 200)},
    {ReportKind::Danger, "Danger", "Objet ou obstacle sur la route", rgb(230, 170, 0)},
    {ReportKind::Closed, "Route fermée", "Passage impossible", rgb(150, 30, 40)},
};

TEST(ReportKindTest, KindsInMenuOrderWithTextsAndColours) {
  ASSERT_EQ(all_report_kinds.size(), std::size(kind_cases));
  for (size_t i = 0; i < all_report_kinds.size(); ++i) {
    const KindCase& c = kind_cases[i];
    EXPECT_EQ(all_report_kinds[i], c.kind);
    EXPECT_EQ(static_cast<size_t>(c.kind), i);
    EXPECT_EQ(label(c.kind), c.label);
    EXPECT_EQ(description(c.kind), c.description);
    EXPECT_EQ(kind_color(c.kind), c.color) << c.label;
    EXPECT_EQ(label(c.kind).data()[label(c.kind).size()], '\0');  // usable as a C string
  }
}

TEST(ReportKindTest, DriverNames) {
  const char* expected[] = {"Lucie", "Karim", "Sophie", "Thomas", "Inès", "Marc", "Chloé", "Hugo", "Nadia", "Paul"};
  ASSERT_EQ(driver_names.size(), std::size(expected));
  for (size_t i = 0; i < driver_names.size(); ++i) EXPECT_EQ(driver_names[i], expected[i]);
}

struct PointCase {
  Vec2 a, b;
  float t;
  Vec2 expected;
};

// City-like coordinates: metres on a jittered 170 m grid.
const PointCase point_cases[] = {
    {{340.25f, 1190.5f}, {512.75f, 1021.125f}, 0.0f, {340.25f, 1190.5f}},
    {{340.25f, 1190.5f}, {512.75f, 1021.125f}, 1.0f, {512.75f, 1021.125f}},
    {{0.0f, 0.0f}, {170.0f, -340.0f}, 0.5f, {85.0f, -170.0f}},
    {{1700.0f, 850.0f}, {1700.0f, 1020.0f}, 0.25f, {1700.0f, 892.5f}},
};

TEST(ReportKindTest, ReportPointInterpolatesAlongTheEdge) {
  for (const PointCase& c : point_cases) {
    const Vec2 p = report_point(c.a, c.b, c.t);
    EXPECT_EQ(p.x, c.expected.x) << "t = " << c.t;
    EXPECT_EQ(p.y, c.expected.y) << "t = " << c.t;
  }
}

TEST(ReportKindTest, ReportDefaults) {
  const Report r;
  EXPECT_EQ(r.kind, ReportKind::Jam);
  EXPECT_EQ(r.thanks, 0u);
  EXPECT_EQ(r.confirmations, 0u);
  static_assert(sizeof(ReportKind) == 1);
}

}  // namespace
