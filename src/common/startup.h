#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the program is started with: its arguments and two environment variables, read as plain text.

// The screenshot path: the argument after the first one that is exactly "--screenshot".
// Absent when the option is missing or last; every other argument is ignored.
std::optional<std::string> screenshot_path(const std::vector<std::string>& args);

// RAVELUNE_CITY: an optional "+", then one or more ASCII digits and nothing else, fitting in 64 bits.
std::optional<uint64_t> parse_city_index(std::string_view text);

// The two environment variables, as read at start-up.
struct StartupEnv {
  std::optional<std::string> demo;  // RAVELUNE_DEMO; absent when unset or not valid UTF-8
  std::optional<std::string> city;  // RAVELUNE_CITY
};

StartupEnv read_startup_env();
