#include <gtest/gtest.h>

#include "app/kit/fonts.h"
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
  EXPECT_FLOAT_EQ(font_at(28)->FontSize, 28.0f);
  EXPECT_FLOAT_EQ(font_at(54)->FontSize, 28.0f);
  EXPECT_FLOAT_EQ(font_at(3)->FontSize, 11.0f);
  EXPECT_NE(font_at(16, true), font_at(16, false));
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
