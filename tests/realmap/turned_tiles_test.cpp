// SPDX-License-Identifier: GPL-3.0-or-later
// The tile pass of a map shown turned: every tile as a turned quad, every point of the map covered, no
// tile drawn that the turned map does not meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "realmap/tiles.h"
#include "support/headless_context.h"

namespace {

constexpr double degree = 3.141592653589793 / 180;

struct Triangle {
  ImVec2 a, b, c;
};

// The textured triangles of a draw list.
std::vector<Triangle> triangles_of(const ImDrawList* dl) {
  std::vector<Triangle> out;
  for (const ImDrawCmd& cmd : dl->CmdBuffer)
    for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
      const auto vertex = [&](unsigned k) { return dl->VtxBuffer[dl->IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)]].pos; };
      out.push_back(Triangle{vertex(0), vertex(1), vertex(2)});
    }
  return out;
}

float cross(ImVec2 o, ImVec2 a, ImVec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool covers(const Triangle& t, ImVec2 p) {
  const float d1 = cross(t.a, t.b, p), d2 = cross(t.b, t.c, p), d3 = cross(t.c, t.a, p);
  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// The map of a wide window turned by 37°, the car's point low on it, at a fractional zoom, every tile
// of the level around the view Ready.
TEST(TurnedTiles, CoverEveryPixelOfTheMapAt37Degrees) {
  HeadlessContext h(ImVec2(1360, 840), HeadlessFonts::Builtin);
  TileLayer layer;
  const ScreenRect map{{360, 0}, {1360, 840}};
  const WorldPoint centre = world_from_lon_lat(2.3522, 48.8566);
  const double zoom = 15.4;
  const int z = 15;
  const double n = std::exp2(z);
  const int cx = static_cast<int>(centre.x * n / 256), cy = static_cast<int>(centre.y * n / 256);
  const uint8_t grey[4] = {200, 200, 200, 255};
  for (int x = cx - 8; x <= cx + 8; ++x)
    for (int y = cy - 8; y <= cy + 8; ++y) {
      const TileKey key{false, static_cast<uint8_t>(z), static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
      layer.tiles[key] = TileSlot{TileState::Ready, h.host.create_texture(grey, 1, 1)};
    }
  const MapTurn turn = map_turn(map, 37 * degree, 1);
  std::vector<Triangle> drawn;
  h.frame([&](const FrameContext&) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    layer.draw_tiles(dl, map, centre, zoom, false, h.host, 0.0, turn);
    drawn = triangles_of(dl);
  });
  EXPECT_TRUE(layer.tiles_complete);
  // Two triangles a tile, each tile a turned quad: fewer than the upright box around the map would take.
  const PictureBox box = shown_box(turn, map);
  const double side = 256 * std::exp2(zoom - z);
  const double boxed = std::ceil((box.x1 - box.x0) / side + 1) * std::ceil((box.y1 - box.y0) / side + 1);
  ASSERT_FALSE(drawn.empty());
  EXPECT_LT(static_cast<double>(drawn.size() / 2), boxed);
  // Every tile drawn reaches into the map, and every pixel's centre lies in some tile.
  for (size_t i = 0; i + 1 < drawn.size(); i += 2) {
    const Triangle& t = drawn[i];
    const Triangle& u = drawn[i + 1];
    EXPECT_TRUE(std::max({t.a.x, t.b.x, t.c.x, u.c.x}) > map.min.x && std::min({t.a.x, t.b.x, t.c.x, u.c.x}) < map.max.x &&
                std::max({t.a.y, t.b.y, t.c.y, u.c.y}) > map.min.y && std::min({t.a.y, t.b.y, t.c.y, u.c.y}) < map.max.y)
        << "a tile drawn off the map";
  }
  std::vector<bool> hit(static_cast<size_t>(map.width() * map.height()), false);
  for (const Triangle& t : drawn) {
    const float x0 = std::max(map.min.x, std::floor(std::min({t.a.x, t.b.x, t.c.x})));
    const float x1 = std::min(map.max.x, std::ceil(std::max({t.a.x, t.b.x, t.c.x})));
    const float y0 = std::max(map.min.y, std::floor(std::min({t.a.y, t.b.y, t.c.y})));
    const float y1 = std::min(map.max.y, std::ceil(std::max({t.a.y, t.b.y, t.c.y})));
    for (float y = y0; y < y1; ++y)
      for (float x = x0; x < x1; ++x)
        if (covers(t, ImVec2(x + 0.5f, y + 0.5f)))
          hit[static_cast<size_t>((y - map.min.y) * map.width() + (x - map.min.x))] = true;
  }
  const size_t missing = static_cast<size_t>(std::count(hit.begin(), hit.end(), false));
  EXPECT_EQ(missing, 0u);
  layer.release_all(h.host);
}

}  // namespace
