// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "kit/fonts.h"
#include "support/headless_context.h"

namespace {

// A context whose fonts each test loads itself.
struct Context : HeadlessContext {
  Context() : HeadlessContext(ImVec2(1360, 840), HeadlessFonts::None) {}
};

TEST(Fonts, EveryBakedSizeHasEveryGlyphTheInterfaceWrites) {
  Context c;
  FontLoad load = load_fonts(ImGui::GetIO(), 2.0f);
  ASSERT_TRUE(load.fonts) << load.error;
  EXPECT_NE(load.fonts->regular_path.find("DejaVuSans"), std::string::npos) << load.fonts->regular_path;
  const char16_t needed[] = u"éèêëàâäçîïôöùûüÉÀÇœŒ«»—–·…−×©°’";
  for (const FontSet::Entry& e : load.fonts->entries) {
    for (ImFont* f : {e.regular, e.bold}) {
      if (!f) continue;  // a weight the interface draws at no such size
      // Baked at twice the size for a HiDPI framebuffer, laid out at the size in points.
      EXPECT_FLOAT_EQ(f->FontSize, e.size * 2.0f);
      EXPECT_FLOAT_EQ(f->FontSize * f->Scale, e.size);
      for (const char16_t* p = needed; *p; ++p)
        EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(*p)), nullptr)
            << "U+" << std::hex << static_cast<int>(*p) << " at " << e.size;
    }
  }
  EXPECT_EQ(ImGui::GetIO().FontDefault, load.fonts->nearest(14, false));
}

TEST(Fonts, NearestBakedSizeServesAnySize) {
  Context c;
  FontLoad load = load_fonts(ImGui::GetIO(), 1.0f);
  ASSERT_TRUE(load.fonts) << load.error;
  EXPECT_FLOAT_EQ(font_at(11.5f)->FontSize, 11.5f);
  EXPECT_FLOAT_EQ(font_at(28, true)->FontSize, 28.0f);
  EXPECT_FLOAT_EQ(font_at(54, true)->FontSize, 28.0f);
  EXPECT_FLOAT_EQ(font_at(3)->FontSize, 11.0f);
  EXPECT_NE(font_at(16, true), font_at(16, false));
}

// Only the pairs the interface draws are baked; any other comes from the nearest face of its weight.
TEST(Fonts, APairNotBakedTakesTheNearestFaceOfItsWeight) {
  Context c;
  FontLoad load = load_fonts(ImGui::GetIO(), 1.0f);
  ASSERT_TRUE(load.fonts) << load.error;
  struct Case {
    float asked;
    bool strong;
    float served;
  } cases[] = {
      {14, false, 14},    {14, true, 14},     {12.5f, false, 12.5f}, {22, false, 22},
      {28, false, 22},    {24, false, 22},    {23, false, 22},       {40, false, 22},
      {13, true, 12.5f},  {13.5f, true, 14},  {13.25f, true, 12.5f}, {14.5f, true, 14},
      {10.2f, false, 11}, {22.1f, false, 22}, {26, true, 24},        {26.5f, true, 28},
  };
  for (const Case& k : cases) {
    ImFont* f = font_at(k.asked, k.strong);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->FontSize, k.served) << k.asked << (k.strong ? " bold" : " regular");
    // The weight holds: a bold request is served by a bold face and a regular one by a regular face.
    bool is_bold = false;
    for (const FontSet::Entry& e : load.fonts->entries) is_bold = is_bold || e.bold == f;
    EXPECT_EQ(is_bold, k.strong) << k.asked;
  }
  for (const BakedSize& b : baked_font_sizes())
    EXPECT_TRUE(b.regular || b.bold) << b.size;
}

TEST(Fonts, AnUnreadableFontIsAnErrorNotACrash) {
  Context c;
  FontLoad missing = load_fonts_from_files(ImGui::GetIO(), 1.0f, "/nonexistent/font.ttf", "");
  EXPECT_FALSE(missing.fonts);
  EXPECT_NE(missing.error.find("/nonexistent/font.ttf"), std::string::npos);

  std::string junk = testing::TempDir() + "junk.ttf";
  FILE* f = fopen(junk.c_str(), "wb");
  fputs("not a font at all", f);
  fclose(f);
  FontLoad bad = load_fonts_from_files(ImGui::GetIO(), 1.0f, junk, "");
  EXPECT_FALSE(bad.fonts);
  EXPECT_FALSE(bad.error.empty());
}

}  // namespace
