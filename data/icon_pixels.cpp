// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: reads the icon's PNG renderings and writes the C++ source that holds their pixels, so that
// the program hands them to the window without decoding anything at start.
//   icon_pixels OUTPUT.cpp PNG...
#include <spng.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Image {
  unsigned size = 0;
  std::vector<unsigned char> rgba;
};

bool read_png(const char* path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto ctx = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>(spng_ctx_new(0), spng_ctx_free);
  spng_ihdr header{};
  size_t length = 0;
  if (bytes.empty() || !ctx || spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0 ||
      spng_get_ihdr(ctx.get(), &header) != 0 || header.width != header.height ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &length) != 0)
    return false;
  image.size = header.width;
  image.rgba.resize(length);
  return spng_decode_image(ctx.get(), image.rgba.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: icon_pixels OUTPUT.cpp PNG...\n");
    return 2;
  }
  std::vector<Image> images(static_cast<size_t>(argc - 2));
  for (size_t i = 0; i < images.size(); ++i)
    if (!read_png(argv[i + 2], images[i])) {
      std::fprintf(stderr, "icon_pixels: cannot read %s as a square PNG\n", argv[i + 2]);
      return 1;
    }

  std::string out = "// Written by icon_pixels from the icon's renderings.\n#include \"platform/window_icon.h\"\n\n";
  out += "namespace {\n\n";
  char escape[8];
  for (size_t i = 0; i < images.size(); ++i) {
    out += "const char pixels_" + std::to_string(i) + "[] =\n    \"";
    const std::vector<unsigned char>& rgba = images[i].rgba;
    for (size_t b = 0; b < rgba.size(); ++b) {
      if (b > 0 && b % 32 == 0) out += "\"\n    \"";
      std::snprintf(escape, sizeof escape, "\\%03o", rgba[b]);
      out += escape;
    }
    out += "\";\n\n";
  }
  out += "const IconImage images[] = {\n";
  for (size_t i = 0; i < images.size(); ++i)
    out += "    {" + std::to_string(images[i].size) + ", reinterpret_cast<const unsigned char*>(pixels_" +
           std::to_string(i) + ")},\n";
  out += "};\n\n}  // namespace\n\nstd::span<const IconImage> window_icon_images() { return images; }\n";

  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out;
  file.close();
  if (!file) {
    std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
