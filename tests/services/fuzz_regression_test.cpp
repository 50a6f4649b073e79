// SPDX-License-Identifier: GPL-3.0-or-later
// Faults the fuzzers (fuzz/) brought to light, each with the smallest input that shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "services/route_geometry.h"
#include "services/route_service.h"
#include "realmap/tiles.h"
#include "support/tile_bombs.h"
#include "support/tile_server.h"

namespace {

// The JPEG with its frame header claiming another size.
std::string claiming(std::string jpeg, int width, int height) {
  const size_t frame = jpeg.find("\xFF\xC0");
  if (frame == std::string::npos || frame + 9 > jpeg.size()) return {};
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height & 0xFF);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

// The segment of type `marker` (0xFF, marker, two bytes of length, then `body`).
std::string segment(char marker, const std::string& body) {
  const size_t length = 2 + body.size();
  return std::string("\xFF") + marker + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + body;
}

// The JPEG without its Huffman table segments.
std::string without_tables(std::string jpeg) {
  for (size_t at; (at = jpeg.find("\xFF\xC4")) != std::string::npos && at + 4 <= jpeg.size();)
    jpeg.erase(at, 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3])));
  return jpeg;
}

constexpr long decode_bound_kb = 16 * 1024;

// Whether decoding `bytes` was measured and held at most decode_bound_kb.
bool decodes_within_bound(const std::string& bytes) {
  const long grown = decode_cost(bytes).grown_kb;
  return grown >= 0 && grown <= decode_bound_kb;
}

// A JPEG's header may claim any size. The old decoder filled a picture of the claimed size from whatever
// data there was, so a few hundred bytes could ask for gigabytes and seconds of decoding. Only the sizes
// of a tile, square of 256 or 512 a side, are decoded, and any other is refused before anything is set
// aside (1024 × 1024 tiles were once taken, 600 of them holding 3 GB); a 256-pixel tile claiming a larger
// size than its data covers ends early, a cut file, and is refused too.
TEST(FuzzRegressionTile, SizesNoTileCanHaveAreRefusedBeforeDecoding) {
  const std::string tile = TileServer::encode({40, 80, 120}, true, 256, 256);
  struct Case {
    std::string bytes;
    int side;  // of the picture, when it decodes
  } cases[] = {
      {tile, 256},
      {TileServer::encode({40, 80, 120}, true, max_tile_side, max_tile_side), max_tile_side},
      {TileServer::encode({40, 80, 120}, false, 512, 512), 512},
      {TileServer::encode({40, 80, 120}, true, 1024, 1024), 0},
      {TileServer::encode({40, 80, 120}, false, 1024, 1024), 0},
      {TileServer::encode({40, 80, 120}, false, 300, 300), 0},
      {TileServer::encode({40, 80, 120}, true, 256, 512), 0},
      {TileServer::encode({40, 80, 120}, false, 512, 256), 0},
      {TileServer::encode({40, 80, 120}, false, 16, 16), 0},
      {claiming(tile, max_tile_side, max_tile_side), 0},
      {claiming(tile, max_tile_side + 1, 256), 0},
      {claiming(tile, 256, max_tile_side + 1), 0},
      {claiming(tile, 65535, 65535), 0},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty());
    const std::optional<RgbaImage> image = decode_image(c.bytes);
    EXPECT_EQ(image.has_value(), c.side > 0) << "case " << &c - cases;
    if (image) {
      EXPECT_EQ(image->width, c.side) << "case " << &c - cases;
      EXPECT_EQ(image->pixels.size(), static_cast<size_t>(c.side) * c.side * 4);
    }
  }
  EXPECT_TRUE(decodes_within_bound(claiming(tile, 65535, 65535)));
  EXPECT_TRUE(decodes_within_bound(TileServer::encode({40, 80, 120}, false, 1024, 1024)));
}

// A JPEG whose scans use Huffman tables it never defines. The old decoder took them from its own memory:
// what the tile decoded before left there, or anything at all (the fuzzer's input crashed it that way).
// Such a file (as motion-JPEG frames are) decodes with the tables the format defines for it, which are
// the ones the tile's encoder wrote: the same picture as the intact tile, whatever was decoded before.
TEST(FuzzRegressionTile, AJpegThatNeverDefinesItsHuffmanTablesDoesNotBorrowOthers) {
  const std::string tile = TileServer::encode({40, 80, 120}, true, 256, 256);
  const std::string bare = without_tables(tile);
  ASSERT_LT(bare.size(), tile.size());
  const std::optional<RgbaImage> intact = decode_image(tile);
  ASSERT_TRUE(intact);
  ASSERT_TRUE(decode_image(TileServer::encode({200, 10, 90}, true, 256, 256)));
  const std::optional<RgbaImage> image = decode_image(bare);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, intact->pixels);
}

// A table of more than 256 codes, which no valid table has: the old decoder wrote its symbols past the
// table, over the ones after it, and read the picture through the wreck. Here the scan never uses the
// table; the file is refused all the same.
TEST(FuzzRegressionTile, AJpegHuffmanTableOfMoreThan256CodesIsRefused) {
  const std::string tile = TileServer::encode({40, 80, 120}, true, 256, 256);
  std::string table = "\x03";                                    // DC table 3
  table += std::string(8, '\0') + "\xFF\x2D" + std::string(6, '\0');  // 255 codes of 9 bits, 45 of 10
  table += std::string(300, '\x01');                             // their symbols
  ASSERT_TRUE(decode_image(tile));
  EXPECT_FALSE(decode_image(tile.substr(0, 2) + segment('\xC4', table) + tile.substr(2)));
}

// A PNG chunk claiming far more bytes than follow: the old decoder set the room aside before reading them.
TEST(FuzzRegressionTile, APngChunkLongerThanTheFileIsRefusedBeforeAnythingIsSetAside) {
  const std::string tile = TileServer::encode({40, 80, 120}, false, 256, 256);
  const std::string header = tile.substr(0, 8 + 25);  // signature and IHDR
  ASSERT_EQ(header.substr(12, 4), "IHDR");
  const std::string claim = header + std::string("\x60\x00\x00\x00IDAT\x78\x5E\x63\x00", 12);
  EXPECT_FALSE(decode_image(claim));
  EXPECT_TRUE(decodes_within_bound(claim));
  EXPECT_TRUE(decode_image(tile));
}

// Tiles are PNG or JPEG; nothing else is decoded. The first input, a 16-bit grey map (maxval above 255),
// is one the old decoder converted to RGBA as 8-bit samples and then read as 16-bit ones, past its end.
TEST(FuzzRegressionTile, OnlyPngAndJpegAreDecoded) {
  struct Case {
    std::string bytes;
    bool decodes;
  } cases[] = {
      {std::string("P5 2 1 500\n\x01\xF4\x00\x10", 15), false},
      {std::string("P5 2 1 255\n\x10\x20", 13), false},
      // a 1 × 1 BMP
      {std::string("BM\x3A\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00"
                   "\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x04\x00"
                   "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                   "\x03\x02\x01\x00",
                   58),
       false},
      // a JPEG behind a fill byte, which the old decoder skipped and the format does not allow there
      {std::string(1, '\xFF').append(TileServer::encode({1, 2, 3}, true, 256, 256)), false},
      {"", false},
      {TileServer::encode({1, 2, 3}, false, 256, 256), true},
      {TileServer::encode({1, 2, 3}, true, 256, 256), true},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_image(c.bytes).has_value(), c.decodes) << c.bytes.substr(0, 10);
}

// Bodies that cost a decoder far more than their pictures. PNGs whose image data inflates to gigabytes
// of zeros past their 256 × 256 header: the old decoder took 2.1 GB for the first and said it decoded,
// 3.1 GB and 2.4 s for the second; inflating stops at the rows the header allows, which decode (all
// zero: transparent). A progressive JPEG of some 80,000 repeated scans, each applied to the whole
// picture by a decoder that lets them through (5 s here): refused at the first. Each decode holds at
// most 16 MB and takes well under a second; a valid picture of the largest size shows what the measure sees.
TEST(FuzzRegressionTile, BombsHoldAtMostSixteenMegabytes) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t at_least;  // bytes of body
    bool decodes;
  } cases[] = {
      {"PNG, 2 MB", png_bomb(2'000'000), 1'900'000, true},
      {"PNG, 4 MB", png_bomb(4'000'000), 3'900'000, true},
      {"JPEG of repeated scans", jpeg_scan_bomb(1'000'000), 900'000, false},
      {"largest tile", TileServer::encode({40, 80, 120}, false, max_tile_side, max_tile_side), 1, true},
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.bytes.size(), c.at_least) << c.what;
    const DecodeCost d = decode_cost(c.bytes);
    EXPECT_EQ(d.decoded, c.decodes) << c.what;
    ASSERT_GE(d.grown_kb, 0) << c.what;
    EXPECT_LE(d.grown_kb, decode_bound_kb) << c.what;
    EXPECT_LT(d.seconds, 1.0) << c.what;
    if (std::string_view(c.what) == "largest tile") {
      EXPECT_GE(d.grown_kb, max_tile_side * max_tile_side * 4 / 1024);
    }
    std::cout << "[ measured ] " << c.what << ": " << d.grown_kb << " kB, " << d.seconds * 1000 << " ms\n";
  }
  const std::optional<RgbaImage> image = decode_image(png_bomb(2'000'000));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 256);
  EXPECT_EQ(image->pixels, std::vector<uint8_t>(256 * 256 * 4, 0));
}

// A latitude beyond the poles took the haversine sum out of 0…1, and the itinerary's distances became NaN.
// Such an answer is now unreadable, and the distance itself stays within half the Earth's round.
TEST(FuzzRegressionRoutes, LatitudesBeyondThePolesStillGiveDistances) {
  const Result<std::vector<RouteInfo>> routes = routes_from_bytes(
      R"({"code":"Ok","routes":[{"geometry":{"coordinates":[[60,100],[1,10555555555555555550]]}}]})");
  ASSERT_FALSE(routes);
  EXPECT_EQ(routes.error(), "réponse illisible");

  const double half_way_round = 12742000.0 * std::asin(1.0);
  struct Case {
    double lat1, lon1, lat2, lon2;
  } cases[] = {{100, 60, 1.0555555555555555e19, 1}, {135, 10, 45, 190}};
  for (const Case& c : cases) {
    const double d = haversine(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_TRUE(d >= 0 && d <= half_way_round) << c.lat1 << "," << c.lon1 << " → " << c.lat2 << "," << c.lon2;
  }
}

}  // namespace
