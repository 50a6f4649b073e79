// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/picture_hash.h"

#include <cstring>

namespace {

// Eight bytes at a time, each word mixed in by a multiply and a rotation.
struct Mix {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  void word(uint64_t w) {
    h ^= w;
    h *= 0xFF51AFD7ED558CCDull;
    h = (h << 29) | (h >> 35);
  }
  void bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; size >= 8; p += 8, size -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      word(w);
    }
    uint64_t tail = size;
    if (size) std::memcpy(&tail, p, size);
    word(tail);
  }
};

}  // namespace

uint64_t picture_hash(const ImDrawData& data, int framebuffer_width, int framebuffer_height) {
  Mix m;
  m.word(static_cast<uint64_t>(static_cast<uint32_t>(framebuffer_width)) << 32 |
         static_cast<uint32_t>(framebuffer_height));
  m.bytes(&data.DisplayPos, sizeof data.DisplayPos);
  m.bytes(&data.DisplaySize, sizeof data.DisplaySize);
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    m.word(static_cast<uint64_t>(list.VtxBuffer.Size) << 32 | static_cast<uint32_t>(list.IdxBuffer.Size));
    m.bytes(list.VtxBuffer.Data, static_cast<size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    m.bytes(list.IdxBuffer.Data, static_cast<size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      m.bytes(&cmd.ClipRect, sizeof cmd.ClipRect);
      m.word(reinterpret_cast<uintptr_t>(cmd.TextureId));
      m.word(static_cast<uint64_t>(cmd.VtxOffset) << 32 | cmd.IdxOffset);
      m.word(cmd.ElemCount);
      m.word(cmd.UserCallback != nullptr);
    }
  }
  return m.h;
}
