// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// One 256 × 256 raster tile of the Web-Mercator tiling; equality and hashing use all four fields.
struct TileKey {
  bool sat = false;  // true: satellite imagery; false: street map
  uint8_t z = 0;     // level
  uint32_t x = 0;    // column, 0 at longitude −180°, growing eastwards
  uint32_t y = 0;    // row, 0 at the northern edge, growing southwards
  friend constexpr bool operator==(const TileKey&, const TileKey&) = default;
};

struct TileKeyHash {
  size_t operator()(const TileKey& k) const noexcept {
    // splitmix64 finaliser over the packed fields: neighbouring tiles land far apart.
    uint64_t h = (uint64_t{k.x} << 32 | k.y) ^ (uint64_t{k.z} << 1 | (k.sat ? 1u : 0u)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return static_cast<size_t>(h);
  }
};

template <>
struct std::hash<TileKey> : TileKeyHash {};

// The texture's debug name, e.g. "tile-sat=false,z=14,x=8297,y=5634".
std::string tile_name(const TileKey& key);
