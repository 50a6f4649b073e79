// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>

// Tile bodies made to cost a decoder far more than their pictures: built here, so no file is needed.

// A 256 × 256 RGBA PNG whose image data, about `body` bytes of it, is a valid zlib stream of zeros
// inflating about a thousand times past the 262,400 bytes its header allows.
std::string png_bomb(size_t body);

// A progressive 256 × 256 JPEG whose last scan is repeated until the file reaches about `body` bytes:
// thousands of scans, each of which a decoder would apply to the whole picture.
std::string jpeg_scan_bomb(size_t body);

// What decoding `bytes` with decode_image cost, measured in a child process that first hands its free
// heap back and restarts its peak count: every page the decode touches counts, whichever library
// allocated it. grown_kb is -1 when it could not be measured.
struct DecodeCost {
  bool decoded = false;
  long grown_kb = -1;  // the rise of the peak resident memory
  double seconds = 0;
};
DecodeCost decode_cost(const std::string& bytes);
