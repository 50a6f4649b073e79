// The view's per-frame tile pass, answers from the workers, and the bound on the table.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "realmap/tiles.h"

namespace {

// A tile index from a fractional one: floored, then clamped to 0..2^32 − 1.
uint32_t tile_index(double v) {
  v = std::floor(v);
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(v);
}

}  // namespace

void TileLayer::release(TileSlot& slot, Host& host) {
  if (slot.state == TileState::Ready && slot.texture) host.release_texture(slot.texture);
  slot.texture = nullptr;
}

void TileLayer::handle(TileResp resp, Host& host) {
  TileSlot& slot = tiles[resp.key];
  release(slot, host);
  const RgbaImage* image = resp.image ? &*resp.image : nullptr;
  ImTextureID texture = nullptr;
  if (image && image->width > 0 && image->height > 0 &&
      image->pixels.size() == static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
    texture = host.create_texture(image->pixels.data(), image->width, image->height);
  slot = texture ? TileSlot{TileState::Ready, texture} : TileSlot{TileState::Failed, nullptr};
}

void TileLayer::release_all(Host& host) {
  for (auto& [key, slot] : tiles) release(slot, host);
  tiles.clear();
  tiles_complete = false;
  std::lock_guard lock(queue->mutex);
  queue->keys.clear();
}

void TileLayer::draw_tiles(ImDrawList* dl, ScreenRect map, WorldPoint centre, double zoom, bool satellite, Host& host) {
  // 1. Level and scale.
  const int z = static_cast<int>(std::clamp(std::isnan(zoom) ? 2.0 : std::round(zoom), 2.0, 19.0));
  const double n = std::ldexp(1.0, z);
  const double s = std::exp2(zoom - z);  // screen points per tile pixel

  // 2. Visible range.
  const double hx = map.width() / 2.0, hy = map.height() / 2.0;
  const uint32_t last = static_cast<uint32_t>(n) - 1;
  const uint32_t x0 = tile_index((centre.x * n - hx / s) / 256.0);
  const uint32_t x1 = std::min(tile_index((centre.x * n + hx / s) / 256.0), last);
  const uint32_t y0 = tile_index((centre.y * n - hy / s) / 256.0);
  const uint32_t y1 = std::min(tile_index((centre.y * n + hy / s) / 256.0), last);

  // 3. Draw what is there, fall back to an ancestor elsewhere, note what is missing.
  const double cx = (static_cast<double>(map.min.x) + map.max.x) / 2.0;
  const double cy = (static_cast<double>(map.min.y) + map.max.y) / 2.0;
  const double side = 256.0 * s + 1.0;  // half a point beyond the cell on each side: neighbours overlap
  bool complete = true;
  cells_.clear();
  wanted_.clear();
  shown_.clear();
  for (uint64_t y = y0; y <= y1; ++y) {
    const double top = cy + (256.0 * static_cast<double>(y) - centre.y * n) * s - 0.5;
    for (uint64_t x = x0; x <= x1; ++x) {
      const double left = cx + (256.0 * static_cast<double>(x) - centre.x * n) * s - 0.5;
      const ImVec2 p0(static_cast<float>(left), static_cast<float>(top));
      const ImVec2 p1(static_cast<float>(left + side), static_cast<float>(top + side));
      const TileKey key{satellite, static_cast<uint8_t>(z), static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
      const float distance = static_cast<float>(std::hypot(left + side / 2 - cx, top + side / 2 - cy));
      auto it = tiles.find(key);
      const bool absent = it == tiles.end();
      cells_.push_back(Cell{key, distance, absent});
      if (!absent && it->second.state == TileState::Ready) {
        dl->AddImage(it->second.texture, p0, p1);
        continue;
      }
      if (absent || it->second.state == TileState::Loading) complete = false;
      if (absent) wanted_.emplace_back(distance, key);
      for (int l = 1; l <= ancestor_levels && z - l >= 0; ++l) {
        const TileKey up{satellite, static_cast<uint8_t>(z - l), key.x >> l, key.y >> l};
        auto a = tiles.find(up);
        if (a == tiles.end() || a->second.state != TileState::Ready) continue;
        const float part = 1.0f / static_cast<float>(1u << l);
        const uint32_t mask = (1u << l) - 1;
        const ImVec2 uv0(static_cast<float>(key.x & mask) * part, static_cast<float>(key.y & mask) * part);
        dl->AddImage(a->second.texture, p0, p1, uv0, ImVec2(uv0.x + part, uv0.y + part));
        shown_.insert(up);
        break;
      }
    }
  }
  // 4.
  tiles_complete = complete;

  {
    std::lock_guard lock(queue->mutex);
    // 5. Keys no worker has taken yet are forgotten; those still visible are asked for again below.
    for (const TileKey& key : queue->keys) {
      auto it = tiles.find(key);
      if (it != tiles.end() && it->second.state == TileState::Loading) tiles.erase(it);
    }
    queue->keys.clear();
    // 6.
    for (const Cell& c : cells_)
      if (!c.wanted && !tiles.contains(c.key)) wanted_.emplace_back(c.distance, c.key);
    // 7. Farthest first, so that the nearest ends at the back, where workers take from.
    std::stable_sort(wanted_.begin(), wanted_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // 8.
    for (const auto& [distance, key] : wanted_) {
      tiles[key] = TileSlot{TileState::Loading, nullptr};
      queue->keys.push_back(key);
    }
  }  // 9.

  // 10.
  bound_table(z, centre, satellite, host);
}

void TileLayer::bound_table(int z, WorldPoint centre, bool satellite, Host& host) {
  if (tiles.size() <= table_limit) return;
  for (auto it = tiles.begin(); it != tiles.end();) {
    const TileKey& k = it->first;
    if (it->second.state != TileState::Loading && (k.z > z || k.z + 5 < z || k.sat != satellite)) {
      release(it->second, host);
      it = tiles.erase(it);
    } else {
      ++it;
    }
  }
  if (tiles.size() <= table_limit) return;

  // The rule above keeps every tile of the last six levels, so panning at one zoom would grow the table
  // without bound. Past the limit, also forget what this pass did not draw, farthest from the view's
  // centre first; the screen does not change, and a forgotten tile comes back from the disk cache.
  for (const Cell& c : cells_) shown_.insert(c.key);
  spare_.clear();
  for (const auto& [k, slot] : tiles) {
    if (slot.state == TileState::Loading || shown_.contains(k)) continue;
    const double size = 256.0 / static_cast<double>(uint64_t{1} << k.z);
    const double dx = (k.x + 0.5) * size - centre.x, dy = (k.y + 0.5) * size - centre.y;
    spare_.emplace_back(dx * dx + dy * dy, k);
  }
  const size_t excess = std::min(tiles.size() - table_limit, spare_.size());
  auto farther = [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return std::tie(a.second.z, a.second.x, a.second.y) < std::tie(b.second.z, b.second.x, b.second.y);
  };
  std::nth_element(spare_.begin(), spare_.begin() + static_cast<std::ptrdiff_t>(excess), spare_.end(), farther);
  for (size_t i = 0; i < excess; ++i) {
    auto it = tiles.find(spare_[i].second);
    release(it->second, host);
    tiles.erase(it);
  }
}
