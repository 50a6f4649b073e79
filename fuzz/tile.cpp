// SPDX-License-Identifier: GPL-3.0-or-later
// Tile bytes as a worker takes them: decoded to straight RGBA, the same picture every time, then fetched
// as a download (no disk cache) that brings them. What the frame loop makes of the picture is fuzz_answers'.
#include "fuzz_support.h"
#include "services/tile_source.h"

namespace {

bool same_picture(const std::optional<RgbaImage>& a, const std::optional<RgbaImage>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->width == b->width && a->height == b->height && a->pixels == b->pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<RgbaImage> image = decode_image(bytes);
  if (image) {
    FUZZ_CHECK(image->width > 0 && image->height > 0);
    FUZZ_CHECK(image->width <= max_tile_side && image->height <= max_tile_side);
    FUZZ_CHECK(image->pixels.size() == static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4);
  }

  const TileConfig config{"http://tiles.invalid/", "http://imagery.invalid/", "", {}};
  const TileKey key{false, 13, 4150, 2818};
  int fetches = 0;
  const TileResp resp = fetch_tile(key, config, [&](const std::string& url) -> Result<std::string> {
    ++fetches;
    FUZZ_CHECK(url == tile_url(config, key));
    return bytes;
  });
  FUZZ_CHECK(fetches == 1);
  FUZZ_CHECK(resp.key == key);
  FUZZ_CHECK(resp.downloaded == resp.image.has_value());
  // Decoding does not depend on what was decoded before: the download decodes as the bytes did.
  FUZZ_CHECK(same_picture(resp.image, size > max_tile_bytes ? std::nullopt : image));
  return 0;
}
