// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tile_bombs.h"

#include <malloc.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <vector>

#include "services/tile_source.h"

namespace {

void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

std::string chunk(const char* type, const std::string& data) {
  std::string out;
  put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return out;
}

// Raw deflate of `zeros` zero bytes, ending on a full flush: byte-aligned, and referring to nothing
// before it, so that copies of it follow one another as one valid stream.
std::string deflated_zeros(size_t zeros) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  const std::vector<Bytef> in(1 << 20, 0);
  std::string out;
  std::vector<Bytef> buf(1 << 16);
  for (size_t left = zeros;;) {
    const size_t n = left < in.size() ? left : in.size();
    left -= n;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = buf.data();
      z.avail_out = static_cast<uInt>(buf.size());
      deflate(&z, left == 0 ? Z_FULL_FLUSH : Z_NO_FLUSH);
      out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
    if (left == 0) break;
  }
  deflateEnd(&z);
  return out;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), -1 when absent.
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

}  // namespace

std::string png_bomb(size_t body) {
  constexpr size_t piece_zeros = 16u << 20;
  static const std::string piece = deflated_zeros(piece_zeros);
  std::string stream = "\x78\xDA";
  size_t zeros = 0;
  while (stream.size() + piece.size() <= body) {
    stream += piece;
    zeros += piece_zeros;
  }
  stream += std::string("\x03\x00", 2);  // the last block: empty
  // Adler-32 of zeros: the first sum stays 1, the second grows by 1 a byte.
  put32(stream, static_cast<uint32_t>((zeros % 65521) << 16 | 1));

  std::string ihdr;
  put32(ihdr, 256);
  put32(ihdr, 256);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, not interlaced
  std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr);
  for (size_t at = 0; at < stream.size(); at += 65536) png += chunk("IDAT", stream.substr(at, 65536));
  return png + chunk("IEND", "");
}

std::string jpeg_scan_bomb(size_t body) {
  // One flat colour: its last scan, a refinement of bits that are all zero, is a few bytes long.
  const std::vector<unsigned char> px(256 * 256 * 3, 128);
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  std::string out;
  if (tjCompress2(tj, px.data(), 256, 0, 256, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, TJFLAG_PROGRESSIVE) == 0)
    out.assign(reinterpret_cast<char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(tj);
  const size_t last_scan = out.rfind("\xFF\xDA");
  if (last_scan == std::string::npos || !out.ends_with("\xFF\xD9")) return {};
  const std::string scan = out.substr(last_scan, out.size() - 2 - last_scan);
  out.resize(out.size() - 2);
  while (out.size() + scan.size() + 2 <= body) out += scan;
  return out + "\xFF\xD9";
}

DecodeCost decode_cost(const std::string& bytes) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    malloc_trim(0);
    const bool restarted = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush);
    const long before = status_kb("VmRSS");
    DecodeCost d;
    const auto t0 = std::chrono::steady_clock::now();
    d.decoded = decode_image(bytes).has_value();
    d.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long peak = status_kb("VmHWM");
    d.grown_kb = restarted && before >= 0 && peak >= before ? peak - before : -1;
    const bool sent = ::write(pipe_ends[1], &d, sizeof d) == static_cast<ssize_t>(sizeof d);
    _exit(sent ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  DecodeCost d;
  const bool got = child > 0 && ::read(pipe_ends[0], &d, sizeof d) == static_cast<ssize_t>(sizeof d);
  ::close(pipe_ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return got ? d : DecodeCost{};
}
