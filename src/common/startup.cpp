#include "common/startup.h"

#include <cstdlib>

#include "common/utf8.h"

std::optional<std::string> screenshot_path(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--screenshot") continue;
    if (i + 1 < args.size()) return args[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<uint64_t> parse_city_index(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

StartupEnv read_startup_env() {
  StartupEnv env;
  if (const char* demo = std::getenv("RAVELUNE_DEMO"); demo && is_valid_utf8(demo)) env.demo = demo;
  if (const char* city = std::getenv("RAVELUNE_CITY")) env.city = city;
  return env;
}
