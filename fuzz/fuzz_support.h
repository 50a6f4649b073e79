#pragma once
// What the fuzz targets share: a broken promise stops the run with its reason, a host that draws nowhere,
// and the letter-safe prefix check. Answers' bytes become documents through the web client's parse_json.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/kit/format.h"
#include "app/kit/host.h"
#include "shell/startup.h"
#include "realmap/services/http.h"
#include "realmap/services/result.h"
#include "common/utf8.h"

#define FUZZ_CHECK(cond) ((cond) ? void(0) : fuzz_broken(#cond, __FILE__, __LINE__))

[[noreturn]] inline void fuzz_broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
  std::abort();
}

class NullHost final : public Host {
 public:
  void paint_while_hidden() override {}
  void request_screenshot(CaptureCallback) override {}
  void close() override {}
  void request_repaint() override {}
  ImTextureID create_texture(const uint8_t*, int, int) override { return reinterpret_cast<ImTextureID>(++made); }
  void release_texture(ImTextureID) override {}
  std::function<void()> repaint_handle() override {
    return [] {};
  }

 private:
  intptr_t made = 0;
};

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
