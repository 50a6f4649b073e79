// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/null_host.h"

#include <algorithm>
#include <cstddef>

ImTextureID NullHost::create_texture(const uint8_t* rgba, int width, int height) {
  Texture& t = live[++created];
  t.width = width;
  t.height = height;
  const size_t bytes = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4 : 0;
  if (rgba && bytes > 0) std::copy(rgba, rgba + 4, t.first.begin());
  if (keep_pixels && rgba) t.pixels.assign(rgba, rgba + bytes);
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(created));
}

void NullHost::release_texture(ImTextureID texture) {
  ++released;
  if (live.erase(reinterpret_cast<intptr_t>(texture)) == 0) ++stray_releases;
}
