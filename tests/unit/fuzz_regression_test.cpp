// Faults the fuzzers (fuzz/) brought to light, each with the smallest input that shows it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "realmap/route_geometry.h"
#include "realmap/route_service.h"
#include "realmap/tiles.h"
#include "support/tile_server.h"

namespace {

// The JPEG with its frame header claiming another size. stb_image fills a picture of the claimed size
// from whatever data there is, so a few hundred bytes could ask for gigabytes and seconds of decoding.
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

// The address space the process ever held, in kB.
long peak_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

// Whether decoding `bytes` never holds more than `limit_kb` beyond what the process held before. Measured
// in a child process, whose peak starts where its parent stands: room set aside counts even unused.
bool decoding_stays_under(const std::string& bytes, long limit_kb) {
  const pid_t child = fork();
  if (child == 0) {
    const long before = peak_kb();
    (void)decode_image(bytes);
    _exit(before >= 0 && peak_kb() - before <= limit_kb ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FuzzRegressionTile, SizesNoTileCanHaveAreRefusedBeforeDecoding) {
  const std::string tile = TileServer::encode({40, 80, 120}, true, 16, 16);
  struct Case {
    int width, height;
    bool decodes;
  } cases[] = {
      {16, 16, true},
      {max_tile_side, max_tile_side, true},
      {max_tile_side + 1, 16, false},
      {16, max_tile_side + 1, false},
  };
  for (const Case& c : cases) {
    const std::string bytes = claiming(tile, c.width, c.height);
    ASSERT_FALSE(bytes.empty());
    const std::optional<RgbaImage> image = decode_image(bytes);
    EXPECT_EQ(image.has_value(), c.decodes) << c.width << "×" << c.height;
    if (image) {
      EXPECT_EQ(image->pixels.size(), static_cast<size_t>(c.width) * c.height * 4);
    }
  }
}

// stb_image took a scan's Huffman tables from its own memory when the file had not defined them: what
// the tile decoded before left there, or anything at all (the fuzzer's input crashed it that way).
// Decoding the intact tile first leaves its tables where the decoder finds them.
TEST(FuzzRegressionTile, AJpegThatNeverDefinesItsHuffmanTablesDoesNotBorrowOthers) {
  const std::string tile = TileServer::encode({40, 80, 120}, true, 16, 16);
  const std::string bare = without_tables(tile);
  ASSERT_LT(bare.size(), tile.size());
  ASSERT_TRUE(decode_image(tile));
  EXPECT_FALSE(decode_image(bare));
}

// A table of more than 256 codes: stb_image wrote its symbols past the table, over the ones after it, and
// read the picture through the wreck. Here it is a table the scan never uses, so the old decoder returned
// a picture; no valid table has that many codes, so the file is refused.
TEST(FuzzRegressionTile, AJpegHuffmanTableOfMoreThan256CodesIsRefused) {
  const std::string tile = TileServer::encode({40, 80, 120}, true, 16, 16);
  std::string table = "\x03";                                    // DC table 3
  table += std::string(8, '\0') + "\xFF\x2D" + std::string(6, '\0');  // 255 codes of 9 bits, 45 of 10
  table += std::string(300, '\x01');                             // their symbols
  ASSERT_TRUE(decode_image(tile));
  EXPECT_FALSE(decode_image(tile.substr(0, 2) + segment('\xC4', table) + tile.substr(2)));
}

// A PNG chunk claiming far more bytes than follow: stb_image set the room aside before reading them.
TEST(FuzzRegressionTile, APngChunkLongerThanTheFileIsRefusedBeforeAnythingIsSetAside) {
  const std::string tile = TileServer::encode({40, 80, 120}, false, 16, 16);
  const std::string header = tile.substr(0, 8 + 25);  // signature and IHDR
  ASSERT_EQ(header.substr(12, 4), "IHDR");
  const std::string claim = header + std::string("\x60\x00\x00\x00IDAT\x78\x5E\x63\x00", 12);
  EXPECT_FALSE(decode_image(claim));
  EXPECT_TRUE(decoding_stays_under(claim, 64 * 1024));
  EXPECT_TRUE(decode_image(tile));
}

// A 16-bit grey map (maxval above 255): stb_image converted it to RGBA as 8-bit samples, then read the
// result as 16-bit ones, past its end. Tiles are PNG or JPEG, so no other format reaches the decoder.
TEST(FuzzRegressionTile, OnlyPngAndJpegReachTheDecoder) {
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
      {TileServer::encode({1, 2, 3}, false, 2, 2), true},
      {TileServer::encode({1, 2, 3}, true, 2, 2), true},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_image(c.bytes).has_value(), c.decodes) << c.bytes.substr(0, 10);
}

// The router's coordinates are not checked against the poles; a latitude beyond them took the haversine
// sum out of 0…1, and the itinerary's distances became NaN.
TEST(FuzzRegressionRoutes, LatitudesBeyondThePolesStillGiveDistances) {
  const Result<std::vector<RouteInfo>> routes = parse_routes(nlohmann::json::parse(
      R"({"code":"Ok","routes":[{"geometry":{"coordinates":[[60,100],[1,10555555555555555550]]}}]})"));
  ASSERT_TRUE(routes);
  const RouteInfo& route = routes.value()[0];
  EXPECT_EQ(route.cumulative[0], 0);
  EXPECT_GE(route.cumulative[1], 0);
  EXPECT_EQ(route.length, route.cumulative[1]);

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
