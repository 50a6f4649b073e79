// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/icons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/fonts.h"
#include "kit/imgui_color.h"
#include "support/headless_context.h"

namespace {

// Headless frames; anti-aliasing is off where exact geometry is checked, so every vertex lies on the shape.
class IconsTest : public ::testing::Test {
 protected:
  HeadlessContext headless{ImVec2(800, 600), HeadlessFonts::Builtin};

  ImDrawList* begin_frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({800, 600});
    ImGui::Begin("icons", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->Flags &= ~(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines |
                   ImDrawListFlags_AntiAliasedLinesUseTex);
    return dl;
  }
  void end_frame() {
    ImGui::End();
    ImGui::Render();
  }
};

std::vector<ImDrawVert> added_since(const ImDrawList* dl, int start) {
  return {dl->VtxBuffer.Data + start, dl->VtxBuffer.Data + dl->VtxBuffer.Size};
}

struct Box {
  ImVec2 min{1e30f, 1e30f}, max{-1e30f, -1e30f};
  void add(ImVec2 p) {
    min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y)};
    max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y)};
  }
};

// Consecutive vertices of one colour, with their bounds: one run per drawing step of a distinct colour.
struct ColourRun {
  ImU32 col;
  Box box;
};

std::vector<ColourRun> runs_of(const std::vector<ImDrawVert>& verts) {
  std::vector<ColourRun> runs;
  for (const ImDrawVert& v : verts) {
    if (runs.empty() || runs.back().col != v.col) runs.push_back({v.col, {}});
    runs.back().box.add(v.pos);
  }
  return runs;
}

const ImVec2 centre = {400, 300};
constexpr Rgba ink = rgb(30, 34, 44);

// The head's three corners at size 100 around (400, 300), as drawn: the tip, then the two ends of the base.
struct ArrowCase {
  Turn turn;
  ImVec2 tip, b1, b2;
};

const ArrowCase arrow_cases[] = {
    {Turn::Straight, {400, 250}, {424, 282}, {376, 282}},
    {Turn::SlightLeft, {362, 255}, {401.474304f, 261.463654f}, {366.847717f, 294.70517f}},
    {Turn::SlightRight, {438, 255}, {433.152283f, 294.70517f}, {398.525696f, 261.463654f}},
    {Turn::Left, {350, 295}, {382, 271}, {382, 319}},
    {Turn::Right, {450, 295}, {418, 319}, {418, 271}},
    {Turn::SharpLeft, {362, 330}, {365.397827f, 290.144562f}, {401.212585f, 322.102386f}},
    {Turn::SharpRight, {438, 330}, {398.787415f, 322.102386f}, {434.602173f, 290.144562f}},
    // The U-turn comes down on the left, pointing back; the roundabout's way out leaves to the upper right.
    {Turn::UTurn, {386, 338}, {362, 306}, {410, 306}},
    {Turn::Roundabout, {446, 252}, {440.343146f, 291.597980f}, {406.402020f, 257.656854f}},
};

// The head ends the drawing: a triangle from the tip, its base 0.32 size back along the last leg, 0.48 wide.
TEST_F(IconsTest, ArrowHeadSitsOnTheTipOfEveryTurn) {
  const float s = 100.0f;
  for (const ArrowCase& c : arrow_cases) {
    ImDrawList* dl = begin_frame();
    const int start = dl->VtxBuffer.Size;
    draw_turn_icon(dl, c.turn, ink, centre, s);
    const std::vector<ImDrawVert> v = added_since(dl, start);
    end_frame();
    ASSERT_GE(v.size(), 3u + 4u);
    for (const ImDrawVert& x : v) EXPECT_EQ(x.col, to_imu32(ink));

    const ImVec2 tip = v[v.size() - 3].pos, b1 = v[v.size() - 2].pos, b2 = v[v.size() - 1].pos;
    EXPECT_EQ(tip.x, c.tip.x);
    EXPECT_EQ(tip.y, c.tip.y);
    EXPECT_NEAR(b1.x, c.b1.x, 1e-3f);  // the base, across the last leg
    EXPECT_NEAR(b1.y, c.b1.y, 1e-3f);
    EXPECT_NEAR(b2.x, c.b2.x, 1e-3f);
    EXPECT_NEAR(b2.y, c.b2.y, 1e-3f);
    const ImVec2 base = {(b1.x + b2.x) / 2, (b1.y + b2.y) / 2};
    const ImVec2 back = {tip.x - base.x, tip.y - base.y};
    EXPECT_NEAR(std::hypot(back.x, back.y), 0.32f * s, 1e-3f);
    EXPECT_NEAR(std::hypot(b2.x - b1.x, b2.y - b1.y), 0.48f * s, 1e-3f);
    EXPECT_NEAR((b2.x - b1.x) * back.x + (b2.y - b1.y) * back.y, 0.0f, 1e-2f);
    // Clockwise on screen (y down), which ImGui's anti-aliased fill needs.
    EXPECT_GT((b1.x - tip.x) * (b2.y - tip.y) - (b1.y - tip.y) * (b2.x - tip.x), 0.0f);
  }
}

TEST_F(IconsTest, StraightArrowBounds) {
  ImDrawList* dl = begin_frame();
  const int start = dl->VtxBuffer.Size;
  draw_turn_icon(dl, Turn::Straight, ink, centre, 100.0f);
  Box box;
  for (const ImDrawVert& v : added_since(dl, start)) box.add(v.pos);
  end_frame();
  // Shaft 16 wide from y + 48 up to the head's base; head 48 wide up to the tip at y − 50.
  EXPECT_NEAR(box.min.x, centre.x - 24, 1e-3f);
  EXPECT_NEAR(box.max.x, centre.x + 24, 1e-3f);
  EXPECT_NEAR(box.min.y, centre.y - 50, 1e-3f);
  EXPECT_NEAR(box.max.y, centre.y + 48, 1e-3f);
}

TEST_F(IconsTest, ArriveIsAFlagWithDarkSquares) {
  const float s = 100.0f;
  ImDrawList* dl = begin_frame();
  const int start = dl->VtxBuffer.Size;
  draw_turn_icon(dl, Turn::Arrive, ink, centre, s);
  const std::vector<ImDrawVert> v = added_since(dl, start);
  const std::vector<ColourRun> runs = runs_of(v);
  end_frame();
  ASSERT_EQ(runs.size(), 2u);  // pole and cloth, then the three squares
  EXPECT_EQ(runs[0].col, to_imu32(ink));
  EXPECT_EQ(runs[1].col, IM_COL32(0, 0, 0, 90));
  const Box& flag = runs[0].box;
  EXPECT_NEAR(flag.min.x, centre.x - 30, 1e-3f);
  EXPECT_NEAR(flag.max.x, centre.x + 35, 1e-3f);
  EXPECT_NEAR(flag.min.y, centre.y - 50, 1e-3f);
  EXPECT_NEAR(flag.max.y, centre.y + 50, 1e-3f);

  // Plain rectangles: four vertices each, top-left first and bottom-right third.
  const ImVec2 top_left[] = {{-0.25f, -0.5f}, {-0.05f, -0.275f}, {0.15f, -0.5f}};
  ASSERT_EQ(v.size() % 4, 0u);
  const size_t first = v.size() - 12;
  for (size_t k = 0; k < 3; ++k) {
    const ImVec2 tl = v[first + 4 * k].pos, br = v[first + 4 * k + 2].pos;
    EXPECT_NEAR(tl.x, centre.x + top_left[k].x * s, 1e-3f) << k;
    EXPECT_NEAR(tl.y, centre.y + top_left[k].y * s, 1e-3f) << k;
    EXPECT_NEAR(br.x - tl.x, 0.2f * s, 1e-3f) << k;
    EXPECT_NEAR(br.y - tl.y, 0.225f * s, 1e-3f) << k;
  }
}

// A zero size collapses every icon onto its centre, anti-aliased or not, without a NaN.
TEST_F(IconsTest, ZeroSizeIsDegenerateButClean) {
  const Turn turns[] = {Turn::Straight,  Turn::SlightLeft, Turn::SlightRight, Turn::Left,  Turn::Right,
                        Turn::SharpLeft, Turn::SharpRight, Turn::Arrive,      Turn::UTurn, Turn::Roundabout};
  for (bool aa : {false, true}) {
    for (Turn t : turns) {
      ImDrawList* dl = begin_frame();
      if (aa) dl->Flags |= ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines;
      const int start = dl->VtxBuffer.Size;
      draw_turn_icon(dl, t, ink, centre, 0.0f);
      const std::vector<ImDrawVert> v = added_since(dl, start);
      end_frame();
      EXPECT_FALSE(v.empty());
      for (const ImDrawVert& x : v) {
        EXPECT_TRUE(std::isfinite(x.pos.x) && std::isfinite(x.pos.y)) << static_cast<int>(t);
        if (!aa) {
          EXPECT_TRUE(x.pos.x == centre.x && x.pos.y == centre.y) << static_cast<int>(t);
        }
      }
    }
  }
}

// The U-turn bends over a half circle above its two legs, the right one up and the left one down.
TEST_F(IconsTest, UTurnBendsOverAHalfCircle) {
  const float s = 100.0f;
  ImDrawList* dl = begin_frame();
  const int start = dl->VtxBuffer.Size;
  draw_turn_icon(dl, Turn::UTurn, ink, centre, s);
  const std::vector<ImDrawVert> v = added_since(dl, start);
  end_frame();
  Box box;
  for (const ImDrawVert& x : v) box.add(x.pos);
  // The right leg from y + 48, 16 wide about x + 30; the bend's top 22 above y − 12, plus half the stroke;
  // the head 48 wide about x − 14.
  EXPECT_NEAR(box.max.x, centre.x + 38, 1e-3f);
  EXPECT_NEAR(box.min.x, centre.x - 38, 1e-3f);
  EXPECT_NEAR(box.max.y, centre.y + 48, 1e-3f);
  EXPECT_NEAR(box.min.y, centre.y - 42, 0.5f);
  // The shaft passes over the bend's top, in the middle between the legs.
  bool over_the_top = false;
  for (const ImDrawVert& x : v)
    if (std::fabs(x.pos.x - (centre.x + 8)) < 2 && x.pos.y < centre.y - 30) over_the_top = true;
  EXPECT_TRUE(over_the_top);
}

// A roundabout: its ring, the way in from below, then the arrow out of it, all in the icon's colour.
TEST_F(IconsTest, RoundaboutIsARingWithAWayInAndAWayOut) {
  const float s = 100.0f;
  ImDrawList* dl = begin_frame();
  const int start = dl->VtxBuffer.Size;
  draw_turn_icon(dl, Turn::Roundabout, ink, centre, s);
  const std::vector<ImDrawVert> v = added_since(dl, start);
  end_frame();
  const ImVec2 ring = {centre.x, centre.y - 2};
  int on_ring = 0, below = 0;
  for (const ImDrawVert& x : v) {
    EXPECT_EQ(x.col, to_imu32(ink));
    const float r = std::hypot(x.pos.x - ring.x, x.pos.y - ring.y);
    if (r > 13.0f && r < 27.0f) ++on_ring;
    if (x.pos.y > centre.y + 30 && std::fabs(x.pos.x - centre.x) <= 8.001f) ++below;
  }
  EXPECT_GE(on_ring, 24);  // a ring of many segments, 12 wide about its radius of 20
  EXPECT_GE(below, 2);     // the way in reaches y + 48
}

// Every turn has a drawing of its own.
TEST_F(IconsTest, EveryTurnDrawsItsOwnIcon) {
  const Turn turns[] = {Turn::Straight,  Turn::SlightLeft, Turn::SlightRight, Turn::Left,  Turn::Right,
                        Turn::SharpLeft, Turn::SharpRight, Turn::Arrive,      Turn::UTurn, Turn::Roundabout};
  std::vector<std::vector<ImVec2>> drawn;
  for (Turn t : turns) {
    ImDrawList* dl = begin_frame();
    const int start = dl->VtxBuffer.Size;
    draw_turn_icon(dl, t, ink, centre, 100.0f);
    std::vector<ImVec2> points;
    for (const ImDrawVert& x : added_since(dl, start)) {
      points.push_back(x.pos);
      EXPECT_LE(std::fabs(x.pos.x - centre.x), 55.0f) << static_cast<int>(t);
      EXPECT_LE(std::fabs(x.pos.y - centre.y), 55.0f) << static_cast<int>(t);
    }
    end_frame();
    drawn.push_back(std::move(points));
  }
  auto same = [](const std::vector<ImVec2>& a, const std::vector<ImVec2>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
  };
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) EXPECT_FALSE(same(drawn[i], drawn[j])) << i << " and " << j;
}

struct ReportCase {
  ReportKind kind;
  int colour_steps;  // shadow, disc, white ring and glyph, then the glyph's own detail in the kind colour
};

const ReportCase report_cases[] = {
    {ReportKind::Jam, 3}, {ReportKind::Accident, 3}, {ReportKind::Police, 4},
    {ReportKind::Danger, 4}, {ReportKind::Closed, 3},
};

TEST_F(IconsTest, ReportIconLayers) {
  const float r = 20.0f;
  for (const ReportCase& c : report_cases) {
    ImDrawList* dl = begin_frame();
    const int start = dl->VtxBuffer.Size;
    draw_report_icon(dl, c.kind, centre, r);
    const std::vector<ColourRun> runs = runs_of(added_since(dl, start));
    end_frame();
    const ImU32 kind_col = to_imu32(kind_color(c.kind));
    ASSERT_EQ(static_cast<int>(runs.size()), c.colour_steps) << label(c.kind);
    EXPECT_EQ(runs[0].col, IM_COL32(0, 0, 0, 60));
    EXPECT_NEAR(runs[0].box.max.y, centre.y + r + 3.0f, 1e-3f);  // shadow: 1.5 lower, 1.5 larger
    EXPECT_NEAR(runs[0].box.min.y, centre.y - r, 1e-3f);
    EXPECT_EQ(runs[1].col, kind_col);
    EXPECT_NEAR(runs[1].box.min.x, centre.x - r, 1e-3f);
    EXPECT_NEAR(runs[1].box.max.x, centre.x + r, 1e-3f);
    EXPECT_NEAR(runs[1].box.min.y, centre.y - r, 1e-3f);
    EXPECT_NEAR(runs[1].box.max.y, centre.y + r, 1e-3f);
    EXPECT_EQ(runs[2].col, IM_COL32_WHITE);
    if (c.colour_steps == 4) {
      EXPECT_EQ(runs[3].col, kind_col);
      EXPECT_GT(runs[3].box.min.x, centre.x - 0.6f * r);
      EXPECT_LT(runs[3].box.max.x, centre.x + 0.6f * r);
    }
    if (c.kind == ReportKind::Danger) {
      // The "!" glyph lies inside its text box, centred on (x, y + 0.08 r).
      const float size = 0.85f * r;
      const ImVec2 ext = font_at(size)->CalcTextSizeA(size, 1e30f, 0.0f, "!");
      const ImVec2 mid = {centre.x, centre.y + 0.08f * r};
      EXPECT_GE(runs[3].box.min.x, mid.x - ext.x / 2 - 1e-3f);
      EXPECT_LE(runs[3].box.max.x, mid.x + ext.x / 2 + 1e-3f);
      EXPECT_GE(runs[3].box.min.y, mid.y - ext.y / 2 - 1e-3f);
      EXPECT_LE(runs[3].box.max.y, mid.y + ext.y / 2 + 1e-3f);
      EXPECT_NEAR((runs[3].box.min.x + runs[3].box.max.x) / 2, mid.x, 1.0f);
    }
  }
}

TEST_F(IconsTest, BigButtonSizeAndClick) {
  struct Case {
    const char* label;
    float width;
    bool grows;
  };
  const Case cases[] = {{"Partir", 200.0f, false}, {"Arrêter la navigation", 10.0f, true}};
  for (const Case& c : cases) {
    begin_frame();
    big_button(c.label, c.width, colors::success_green);
    const ImVec2 size = ImGui::GetItemRectSize();
    end_frame();
    EXPECT_EQ(size.y, 40.0f);
    if (c.grows) {
      EXPECT_GT(size.x, c.width);
    } else {
      EXPECT_EQ(size.x, c.width);
    }
  }

  // Hover, press, release: only the release reports the click.
  ImGuiIO& io = ImGui::GetIO();
  const bool down[] = {false, true, false};
  const bool clicked[] = {false, false, true};
  for (int i = 0; i < 3; ++i) {
    io.MousePos = {150, 120};
    io.MouseDown[0] = down[i];
    begin_frame();
    ImGui::SetCursorScreenPos({100, 100});
    const bool got = big_button("Démarrer", 200.0f, colors::success_green);
    end_frame();
    EXPECT_EQ(got, clicked[i]) << "frame " << i;
  }
}

}  // namespace
