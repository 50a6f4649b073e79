// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's scan for the screenshot path, the input split on NUL bytes into arguments (what
// argv can hold), against the rule read apart: the argument after the first exact "--screenshot".
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "common/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  std::optional<std::string> expected;
  const auto option = std::find(args.begin(), args.end(), "--screenshot");
  if (option != args.end() && option + 1 != args.end()) expected = *(option + 1);
  FUZZ_CHECK(screenshot_path(args) == expected);
  return 0;
}
