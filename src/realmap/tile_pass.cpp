// SPDX-License-Identifier: GPL-3.0-or-later
// The view's per-frame tile pass, answers from the workers, the retries of failed tiles, and the bound
// on the table.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "kit/paint.h"
#include "kit/ui_probe.h"
#include "kit/widgets.h"
#include "kit/imgui_color.h"
#include "realmap/tiles.h"
#include "services/service_pause.h"

namespace {

// A tile index from a fractional one: floored, then clamped to 0..2^32 − 1.
uint32_t tile_index(double v) {
  v = std::floor(v);
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(v);
}

constexpr double first_retry = 30.0;
constexpr double longest_retry = 600.0;

}  // namespace

double retry_delay(int failures) {
  const int doublings = std::clamp(failures - 1, 0, 16);  // 30 · 2^16 is far past the cap already
  return std::min(std::ldexp(first_retry, doublings), longest_retry);
}

std::string outage_text(double seconds) {
  const double whole = std::isnan(seconds) ? 0.0 : std::clamp(std::ceil(seconds), 0.0, 1e9);
  return "Carte indisponible — nouvel essai dans " + std::to_string(static_cast<long long>(whole)) + " s";
}

void TileLayer::release(TileSlot& slot, Host& host) {
  if (slot.state == TileState::Ready && slot.texture) host.release_texture(slot.texture);
  slot.texture = nullptr;
  bytes_ -= std::min(slot.bytes, bytes_);
  slot.bytes = 0;
}

void TileLayer::handle(TileResp resp, Host& host) {
  TileSlot& slot = tiles[resp.key];
  const int failures = slot.failures;
  release(slot, host);
  const RgbaImage* image = resp.image ? &*resp.image : nullptr;
  ImTextureID texture = nullptr;
  if (image && image->width > 0 && image->height > 0 &&
      image->pixels.size() == static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
    texture = host.create_texture(image->pixels.data(), image->width, image->height);
  if (texture) {
    const size_t bytes = image->pixels.size();
    slot = TileSlot{TileState::Ready, texture, 0, 0, bytes, resp.on_disk};
    bytes_ += bytes;
  } else {
    const int n = std::min(failures + 1, 1000);
    slot = TileSlot{TileState::Failed, nullptr, n, now_ + retry_delay(n)};
  }

  // Every answer without an image went to the host (a cache hit never fails); only a download that
  // brought an image says the host answers again.
  const int h = host_of(resp.key);
  std::optional<double>& down = down_since_[h];
  if (!image) {
    if (!down) down = now_;
  } else if (resp.downloaded) {
    const bool was_out = down && now_ - *down >= outage_min;
    down.reset();
    // The host is back: what failed while it was out is forgotten, so the pass asks for whatever of it
    // is visible at once, by distance with the rest, and a later failure starts the back-off afresh.
    if (was_out)
      std::erase_if(tiles, [&](const auto& entry) {
        return entry.second.state == TileState::Failed && host_of(entry.first) == h;
      });
  }
}

void TileLayer::release_all(Host& host) {
  for (auto& [key, slot] : tiles) release(slot, host);
  tiles.clear();
  tiles_complete = false;
  std::lock_guard lock(queue->mutex);
  queue->keys.clear();
}

void TileLayer::draw_tiles(ImDrawList* dl, ScreenRect map, WorldPoint centre, double zoom, bool satellite, Host& host,
                           double now, const MapTurn& turn) {
  now_ = now;
  note_pauses();
  // Level and scale.
  const int z = static_cast<int>(std::clamp(std::isnan(zoom) ? 2.0 : std::round(zoom), 2.0, 19.0));
  const double n = std::ldexp(1.0, z);
  const double s = std::exp2(zoom - z);  // screen points per tile pixel

  // Visible range: of a turned map, the upright box around it in the unturned picture.
  const double cx = (static_cast<double>(map.min.x) + map.max.x) / 2.0;
  const double cy = (static_cast<double>(map.min.y) + map.max.y) / 2.0;
  const double hx = map.width() / 2.0, hy = map.height() / 2.0;
  const PictureBox shown = shown_box(turn, map);
  const double left_of = turn.turned ? cx - shown.x0 : hx, right_of = turn.turned ? shown.x1 - cx : hx;
  const double above = turn.turned ? cy - shown.y0 : hy, below = turn.turned ? shown.y1 - cy : hy;
  const uint32_t last = static_cast<uint32_t>(n) - 1;
  const uint32_t x0 = tile_index((centre.x * n - left_of / s) / 256.0);
  const uint32_t x1 = std::min(tile_index((centre.x * n + right_of / s) / 256.0), last);
  const uint32_t y0 = tile_index((centre.y * n - above / s) / 256.0);
  const uint32_t y1 = std::min(tile_index((centre.y * n + below / s) / 256.0), last);

  // Draw what is there, fall back to an ancestor elsewhere, note what is missing. Distances count from
  // the picture's point at the map's centre.
  const TurnPoint seen = turn.turned ? turn.offset_of(cx, cy) : TurnPoint{};
  const double side = 256.0 * s + 1.0;  // half a point beyond the cell on each side: neighbours overlap
  const auto put = [&](ImTextureID texture, double left, double top, ImVec2 p0, ImVec2 p1, ImVec2 uv0, ImVec2 uv1) {
    if (!turn.turned) {
      dl->AddImage(texture, p0, p1, uv0, uv1);
      return;
    }
    const auto at = [&](double x, double y) {
      const TurnPoint q = turn.screen_of(x - cx, y - cy);
      return ImVec2(static_cast<float>(q.x), static_cast<float>(q.y));
    };
    dl->AddImageQuad(texture, at(left, top), at(left + side, top), at(left + side, top + side), at(left, top + side),
                     uv0, ImVec2(uv1.x, uv0.y), uv1, ImVec2(uv0.x, uv1.y));
  };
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
      if (turn.turned && !meets_map(turn, map, PictureBox{left, top, left + side, top + side})) continue;
      const TileKey key{satellite, static_cast<uint8_t>(z), static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
      const float distance =
          static_cast<float>(std::hypot(left + side / 2 - cx - seen.x, top + side / 2 - cy - seen.y));
      auto it = tiles.find(key);
      const bool absent = it == tiles.end();
      if (!absent && it->second.state == TileState::Ready) {
        cells_.push_back(Cell{key, distance, false});
        put(it->second.texture, left, top, p0, p1, ImVec2(0, 0), ImVec2(1, 1));
        continue;
      }
      // A Failed tile whose retry time has come is asked for like an absent one.
      const bool wanted = absent || (it->second.state == TileState::Failed && it->second.retry_at <= now);
      cells_.push_back(Cell{key, distance, wanted});
      if (wanted || it->second.state == TileState::Loading) complete = false;
      if (wanted) wanted_.emplace_back(distance, key);
      for (int l = 1; l <= ancestor_levels && z - l >= 0; ++l) {
        const TileKey up{satellite, static_cast<uint8_t>(z - l), key.x >> l, key.y >> l};
        auto a = tiles.find(up);
        if (a == tiles.end() || a->second.state != TileState::Ready) continue;
        const float part = 1.0f / static_cast<float>(1u << l);
        const uint32_t mask = (1u << l) - 1;
        const ImVec2 uv0(static_cast<float>(key.x & mask) * part, static_cast<float>(key.y & mask) * part);
        put(a->second.texture, left, top, p0, p1, uv0, ImVec2(uv0.x + part, uv0.y + part));
        shown_.insert(up);
        break;
      }
    }
  }
  // Whether the view has every tile it needs.
  tiles_complete = complete;

  {
    std::lock_guard lock(queue->mutex);
    // The queue rewritten: keys no worker has taken yet are forgotten, or go back to Failed with their count and due
    // time when asked for again after a failure; those still visible are asked for again below.
    for (const TileKey& key : queue->keys) {
      auto it = tiles.find(key);
      if (it == tiles.end() || it->second.state != TileState::Loading) continue;
      if (it->second.failures > 0)
        it->second.state = TileState::Failed;
      else
        tiles.erase(it);
    }
    queue->keys.clear();
    // Tiles drawn from an ancestor or not at all, still to ask for.
    for (const Cell& c : cells_) {
      if (c.asked_while_drawing) continue;
      auto it = tiles.find(c.key);
      if (it == tiles.end() || (it->second.state == TileState::Failed && it->second.retry_at <= now))
        wanted_.emplace_back(c.distance, c.key);
    }
    // Nothing is asked for a window nobody sees: the tiles still wanted when it is seen again are then.
    if (!window_shown_) wanted_.clear();
    // Farthest first, so that the nearest ends at the back, where workers take from.
    std::stable_sort(wanted_.begin(), wanted_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Queued, each marked Loading.
    for (const auto& [distance, key] : wanted_) {
      tiles[key].state = TileState::Loading;  // a failed tile keeps its count and due time
      queue->keys.push_back(key);
    }
  }

  note_outage();
  // The host of the layer shown is paused: its line, while the view lacks a tile.
  const std::optional<double>& pause = host_pause_left_[satellite && !shared_host_ ? 1 : 0];
  const bool lacking = pause && std::any_of(cells_.begin(), cells_.end(), [this](const Cell& c) {
                         auto it = tiles.find(c.key);
                         return it == tiles.end() || it->second.state != TileState::Ready;
                       });
  saturated_retry_in = lacking ? pause : std::nullopt;
  // Tiles far from the view leave the table.
  bound_table(z, centre, satellite, host);
}

// Each host's pause; one that ended since the last pass has what failed meanwhile asked for again at once,
// by distance with the rest, its back-off started afresh.
void TileLayer::note_pauses() {
  const HostPauses::Clock::time_point now = HostPauses::Clock::now();
  for (int h = 0; h < 2; ++h) {
    if (host_names_[h].empty()) continue;
    const std::optional<HostPauses::Clock::duration> left = host_pauses().left(host_names_[h], now);
    if (host_pause_left_[h] && !left)
      std::erase_if(tiles, [&](const auto& entry) {
        return entry.second.state == TileState::Failed && host_of(entry.first) == h;
      });
    host_pause_left_[h] = left ? std::optional<double>(std::chrono::duration<double>(*left).count()) : std::nullopt;
  }
}

// Whether most of the view failed its last fetch, and when the soonest of those tiles is asked again.
void TileLayer::note_outage() {
  size_t failed = 0;
  double soonest = std::numeric_limits<double>::infinity();
  for (const Cell& c : cells_) {
    auto it = tiles.find(c.key);
    if (it == tiles.end()) continue;
    const TileSlot& slot = it->second;
    if (slot.state == TileState::Failed) {
      ++failed;
      soonest = std::min(soonest, slot.retry_at);
    } else if (slot.state == TileState::Loading && slot.failures > 0) {
      ++failed;
    }
  }
  if (2 * failed > cells_.size())
    outage_retry_in = std::isinf(soonest) ? 0.0 : std::max(soonest - now_, 0.0);
  else
    outage_retry_in.reset();
}

void TileLayer::draw_outage_notice(ImDrawList* dl, ScreenRect map, const Palette& pal) const {
  if (!saturated_retry_in && !outage_retry_in) return;
  const std::string text = saturated_retry_in ? saturated_line(PausedService::Tiles, *saturated_retry_in)
                                              : outage_text(*outage_retry_in);
  constexpr float size = 12.5f;
  const ImVec2 ts = text_size(text, size);
  const ImVec2 b0(std::floor((map.min.x + map.max.x) / 2 - ts.x / 2 - 10), map.min.y + 16);
  const ImVec2 b1 = b0 + ts + ImVec2(20, 10);
  dl->AddRectFilled(b0 + ImVec2(0, 2), b1 + ImVec2(0, 2), IM_COL32(0, 0, 0, 40), 8);
  dl->AddRectFilled(b0, b1, to_imu32(pal.panel_fill), 8);
  dl->AddRect(b0, b1, to_imu32(with_opacity(pal.panel_muted, 50)), 8, 0, 1);
  paint_text(dl, b0 + ImVec2(10, 5), size, pal.panel_text, text);
  probe_text(text);
}

void TileLayer::set_window_shown(bool shown) {
  if (shown == window_shown_) return;
  window_shown_ = shown;
  hold_downloads(!shown);
}

// Past the table's limit, tiles far from the view go: those of the other layer and of levels far from z,
// then those this pass did not draw, farthest from the view's centre first. Either way only tiles that
// the disk cache holds, which come back without a download. Past the byte budget, tiles the pass did not
// draw go whatever they are, far ones first.
void TileLayer::bound_table(int z, WorldPoint centre, bool satellite, Host& host) {
  if (tiles.size() <= table_limit && bytes_ <= byte_budget) return;
  const auto far = [&](const TileKey& k) { return k.z > z || k.z + ancestor_levels < z || k.sat != satellite; };
  const auto readable = [](const TileSlot& slot) { return slot.state != TileState::Ready || slot.on_disk; };
  if (tiles.size() > table_limit)
    for (auto it = tiles.begin(); it != tiles.end();) {
      if (it->second.state != TileState::Loading && far(it->first) && readable(it->second)) {
        release(it->second, host);
        it = tiles.erase(it);
      } else {
        ++it;
      }
    }

  // The rule above keeps every tile of the last six levels, so panning at one zoom would grow the table
  // without bound. Past the limit, also forget what this pass did not draw, farthest from the view's
  // centre first; the screen does not change, and a forgotten tile comes back from the disk cache.
  for (const Cell& c : cells_) shown_.insert(c.key);
  const auto spare = [&](bool any) {
    spare_.clear();
    for (const auto& [k, slot] : tiles) {
      if (slot.state == TileState::Loading || shown_.contains(k) || !(any || readable(slot))) continue;
      if (any && slot.state != TileState::Ready) continue;
      const double size = 256.0 / static_cast<double>(uint64_t{1} << k.z);
      const double dx = (k.x + 0.5) * size - centre.x, dy = (k.y + 0.5) * size - centre.y;
      // Under the byte budget, tiles of far levels and of the other layer go before any other.
      spare_.emplace_back(dx * dx + dy * dy + (any && far(k) ? 1e12 : 0.0), k);
    }
  };
  if (tiles.size() > table_limit) {
    spare(false);
    forget_spare(std::min(tiles.size() - table_limit, spare_.size()), host);
  }
  if (bytes_ > byte_budget) {
    spare(true);
    auto farther = [](const auto& a, const auto& b) { return a.first > b.first; };
    std::sort(spare_.begin(), spare_.end(), farther);
    for (const auto& [distance, k] : spare_) {
      if (bytes_ <= byte_budget) break;
      auto it = tiles.find(k);
      release(it->second, host);
      tiles.erase(it);
    }
  }
}

// Forgets the `count` farthest keys of spare_.
void TileLayer::forget_spare(size_t count, Host& host) {
  auto farther = [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return std::tie(a.second.z, a.second.x, a.second.y) < std::tie(b.second.z, b.second.x, b.second.y);
  };
  std::nth_element(spare_.begin(), spare_.begin() + static_cast<std::ptrdiff_t>(count), spare_.end(), farther);
  for (size_t i = 0; i < count; ++i) {
    auto it = tiles.find(spare_[i].second);
    release(it->second, host);
    tiles.erase(it);
  }
}
