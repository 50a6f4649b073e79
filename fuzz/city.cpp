// SPDX-License-Identifier: GPL-3.0-or-later
// RAVELUNE_CITY's reading and the UTF-8 test of RAVELUNE_DEMO, each against a reading of its own rule
// written apart from the code.
#include <charconv>
#include <optional>
#include <string_view>

#include "fuzz_support.h"
#include "common/utf8.h"
#include "common/startup.h"

namespace {

// An optional "+", then one or more ASCII digits and nothing else, fitting in 64 bits.
std::optional<uint64_t> city_oracle(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The well-formed byte sequences of UTF-8, as Unicode lists them: the lead byte fixes the range of the
// second byte; the later ones are always 80..BF.
bool utf8_oracle(std::string_view s) {
  struct Form {
    unsigned char lead_lo, lead_hi, second_lo, second_hi;
    int length;
  };
  static constexpr Form forms[] = {
      {0x00, 0x7F, 0, 0, 1},          {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
      {0xE1, 0xEC, 0x80, 0xBF, 3},    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
      {0xF0, 0xF0, 0x90, 0xBF, 4},    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const Form* form = nullptr;
    for (const Form& f : forms)
      if (lead >= f.lead_lo && lead <= f.lead_hi) form = &f;
    if (!form || s.size() - i < static_cast<size_t>(form->length)) return false;
    for (int k = 1; k < form->length; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      const unsigned char lo = k == 1 ? form->second_lo : 0x80, hi = k == 1 ? form->second_hi : 0xBF;
      if (b < lo || b > hi) return false;
    }
    i += static_cast<size_t>(form->length);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(parse_city_index(text) == city_oracle(text));
  FUZZ_CHECK(is_valid_utf8(text) == utf8_oracle(text));
  return 0;
}
