// Tile bytes as a worker takes them, downloaded or read from the cache: decoded to straight RGBA, then
// handed to the frame loop, which makes a texture of them.
#include "fuzz_support.h"
#include "realmap/tiles.h"
#include "support/null_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<RgbaImage> image = decode_image(std::string_view(reinterpret_cast<const char*>(data), size));
  const bool decoded = image.has_value();
  if (image) {
    FUZZ_CHECK(image->width > 0 && image->height > 0);
    FUZZ_CHECK(image->pixels.size() == static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4);
  }
  NullHost host;
  TileLayer layer;
  const TileKey key{false, 13, 4150, 2818};
  layer.handle(TileResp{key, std::move(image)}, host);
  FUZZ_CHECK(layer.tiles.at(key).state == (decoded ? TileState::Ready : TileState::Failed));
  return 0;
}
