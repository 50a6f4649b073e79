// SPDX-License-Identifier: GPL-3.0-or-later
// The search query's percent-encoding: only unreserved characters and %XX with upper-case digits, each
// byte kept or escaped by the rule, and the text decodes back to the query.
#include <string_view>

#include "fuzz_support.h"
#include "services/place_search.h"

namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case digits are not what the rule writes
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string encoded = percent_encode(text);
  std::string decoded;
  for (size_t i = 0; i < encoded.size(); ++i) {
    const auto c = static_cast<unsigned char>(encoded[i]);
    if (unreserved(c)) {
      decoded += static_cast<char>(c);
      continue;
    }
    FUZZ_CHECK(c == '%' && i + 2 < encoded.size());
    const int hi = hex_value(encoded[i + 1]), lo = hex_value(encoded[i + 2]);
    FUZZ_CHECK(hi >= 0 && lo >= 0);
    const auto byte = static_cast<unsigned char>(hi * 16 + lo);
    FUZZ_CHECK(!unreserved(byte));  // kept characters are never escaped
    decoded += static_cast<char>(byte);
    i += 2;
  }
  FUZZ_CHECK(decoded == text);
  return 0;
}
