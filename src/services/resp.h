// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "services/image.h"
#include "services/place_hit.h"
#include "services/result.h"
#include "services/route_info.h"
#include "services/tile_key.h"

// A tile worker's answer: no image when fetching or decoding failed. Tile answers carry no number.
struct TileResp {
  TileKey key;
  std::optional<RgbaImage> image;
  bool downloaded = false;  // the image came from the tile service just now, not from the disk cache
  bool on_disk = true;      // the disk cache holds it: forgotten, it comes back without a download
};

// Answers carrying the request number `seq` current when the request started; used only while it is
// still the current one.
struct SearchResp {
  Result<std::vector<PlaceHit>> result;
  uint64_t seq = 0;
};

struct ReverseResp {
  std::optional<std::string> label;  // absent when the request failed or the answer had no address
  uint64_t seq = 0;
};

struct RoutesResp {
  Result<std::vector<RouteInfo>> result;
  uint64_t seq = 0;
};

// The one message type background threads post to the frame loop.
using Resp = std::variant<TileResp, SearchResp, ReverseResp, RoutesResp>;
