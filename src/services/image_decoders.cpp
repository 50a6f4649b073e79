// SPDX-License-Identifier: GPL-3.0-or-later
// The tiles' decoders: PNG through libspng, JPEG through libjpeg-turbo, as straight RGBA.
#include <spng.h>
#include <turbojpeg.h>

#include <memory>

#include "services/tile_source.h"

namespace {

// Both decoders refuse a header of any size but a tile's before they set anything aside, so what a tile
// can cost is bounded by the largest tile, whatever its body claims or holds.

bool is_png(std::string_view bytes) { return bytes.starts_with(std::string_view("\x89PNG\r\n\x1A\n", 8)); }
bool is_jpeg(std::string_view bytes) { return bytes.starts_with("\xFF\xD8"); }

// A picture of width × height with room for its RGBA pixels; nothing unless it is a tile's size.
std::optional<RgbaImage> blank(int width, int height) {
  if (!is_tile_size(width, height)) return std::nullopt;
  RgbaImage image{width, height, {}};
  image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return image;
}

// libjpeg-turbo through TurboJPEG, which reports errors (and warnings: a cut scan, stray data) as return
// values. Accurate DCT; a progressive file of unreasonably many scans is refused.
std::optional<RgbaImage> decode_jpeg(std::string_view bytes) {
  const auto handle = std::unique_ptr<void, int (*)(tjhandle)>(tjInitDecompress(), tjDestroy);
  if (!handle) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, bytes.size(), &w, &h, &subsampling, &colorspace) != 0)
    return std::nullopt;
  std::optional<RgbaImage> image = blank(w, h);
  if (!image) return std::nullopt;
  const int flags = TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  if (tjDecompress2(handle.get(), data, bytes.size(), image->pixels.data(), w, w * 4, h, TJPF_RGBA, flags) != 0)
    return std::nullopt;
  return image;
}

// libspng, whose inflate stops at the rows the header allows: a body that inflates past them costs
// no memory. Ancillary chunks are kept small; transparency (tRNS) becomes alpha, as the format means.
std::optional<RgbaImage> decode_png(std::string_view bytes) {
  const auto ctx = std::unique_ptr<spng_ctx, void (*)(spng_ctx*)>(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return std::nullopt;
  constexpr size_t chunk_limit = 256 * 1024;
  spng_ihdr header{};
  size_t size = 0;
  if (spng_set_image_limits(ctx.get(), max_tile_side, max_tile_side) != 0 ||
      spng_set_chunk_limits(ctx.get(), chunk_limit, 2 * chunk_limit) != 0 ||
      spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0 || spng_get_ihdr(ctx.get(), &header) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0)
    return std::nullopt;
  std::optional<RgbaImage> image = blank(static_cast<int>(header.width), static_cast<int>(header.height));
  if (!image || size != image->pixels.size()) return std::nullopt;
  if (spng_decode_image(ctx.get(), image->pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
    return std::nullopt;
  return image;
}

}  // namespace

std::optional<RgbaImage> decode_image(std::string_view bytes) {
  if (is_png(bytes)) return decode_png(bytes);
  if (is_jpeg(bytes)) return decode_jpeg(bytes);
  return std::nullopt;
}
