// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: a broken promise stops the run with its reason, and the letter-safe
// prefix check. The host that draws nowhere is the tests' NullHost (support/null_host.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/utf8.h"

#define FUZZ_CHECK(cond) ((cond) ? void(0) : fuzz_broken(#cond, __FILE__, __LINE__))

[[noreturn]] inline void fuzz_broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
  std::abort();
}

inline size_t letters_of(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// first_characters cuts a UTF-8 text between letters: a prefix of it, `count` letters long unless the
// whole text is shorter, still valid UTF-8.
inline void check_first_characters(const std::string& text, size_t count) {
  const std::string cut = first_characters(text, count);
  FUZZ_CHECK(cut.size() <= text.size() && text.compare(0, cut.size(), cut) == 0);
  if (!is_valid_utf8(text)) return;
  FUZZ_CHECK(is_valid_utf8(cut));
  FUZZ_CHECK(cut.size() == text.size() ? letters_of(cut) <= count : letters_of(cut) == count);
}
