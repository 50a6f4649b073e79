// SPDX-License-Identifier: GPL-3.0-or-later
// The font atlas file's description of its faces, as a start reads it from the cache folder once the file's
// key and checksums hold: refused whole, or an atlas whose every face lays text out and draws it.
#include <imgui.h>

#include <cstring>
#include <string>

#include "kit/atlas_file.h"
#include "kit/fonts.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(800, 600);
  io.DeltaTime = 1.0f / 60.0f;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImGuiIO& io = ImGui::GetIO();
  io.FontDefault = nullptr;  // the atlas's faces go with the next input
  // The pixels its first two numbers ask for, zeros, when that is a size a fuzzer can afford.
  int32_t width = 0, height = 0;
  if (size >= 8) {
    std::memcpy(&width, data, 4);
    std::memcpy(&height, data + 4, 4);
  }
  const bool affordable = width > 0 && height > 0 && width <= 2048 && height <= 2048;
  static std::string pixels;
  pixels.assign(affordable ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0, '\0');

  FontSet set;
  ImFontAtlas& atlas = *io.Fonts;
  if (!atlas_from_parts(std::string_view(reinterpret_cast<const char*>(data), size), pixels, atlas, set)) {
    FUZZ_CHECK(atlas.Fonts.Size == 0 && set.entries.empty());
    return 0;
  }
  FUZZ_CHECK(atlas.TexReady && atlas.TexPixelsAlpha8 && atlas.TexWidth == width && atlas.TexHeight == height);
  for (const FontSet::Entry& e : set.entries)
    for (const ImFont* face : {e.regular, e.bold})
      FUZZ_CHECK(!face || face->ContainerAtlas == &atlas);

  io.FontDefault = atlas.Fonts[0];
  ImGui::NewFrame();
  ImGui::Begin("faces");
  for (ImFont* face : atlas.Fonts) {
    FUZZ_CHECK(face->FallbackGlyph != nullptr);
    ImGui::PushFont(face);
    ImGui::TextUnformatted("Où allez-vous ? « Rue de l'Église » —\t12 min · 3,4 km…");
    ImGui::TextWrapped("Tournez à gauche sur Boulevard de Sébastopol, puis continuez tout droit");
    ImGui::GetWindowDrawList()->AddText(face, face->FontSize, ImVec2(10, 10), 0xFFFFFFFF, "Signaler ici :",
                                        nullptr, 40.0f);
    ImGui::PopFont();
  }
  ImGui::End();
  ImGui::Render();
  return 0;
}
