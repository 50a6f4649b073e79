#pragma once
#include <optional>
#include <string_view>

#include "services/tile_source.h"

// The PNG and JPEG decoders (libspng, libjpeg-turbo) live in a library of their own, libravelune-images.so,
// loaded by the first tile decoded (module_loader.h): the program starts without them, and they stay out of
// the symbol search of the libraries loaded after them, the GL driver's among them. This is what the two
// sides share; both are built from this tree in one build, so C++ types cross the boundary as they are.
struct ImageDecoders {
  static constexpr int current_version = 1;
  int version = current_version;
  // decode_image's work (tile_source.h).
  std::optional<RgbaImage> (*decode)(std::string_view bytes);
};

// The library's one entry point, looked up by name once it is loaded.
extern "C" const ImageDecoders* ravelune_image_decoders();
inline constexpr const char* image_decoders_entry = "ravelune_image_decoders";
inline constexpr const char* image_decoders_file = "libravelune-images.so";
