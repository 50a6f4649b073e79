// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tile_key.h"

std::string tile_name(const TileKey& key) {
  return "tile-sat=" + std::string(key.sat ? "true" : "false") + ",z=" + std::to_string(key.z) +
         ",x=" + std::to_string(key.x) + ",y=" + std::to_string(key.y);
}
