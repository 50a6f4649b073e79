// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "common/utf8.h"

std::optional<std::string> screenshot_path(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--screenshot") continue;
    if (i + 1 < args.size()) return args[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> refused_screenshot_path(const std::string& path) {
  if (path == "-") return "\"-\" is not a file path: the picture is written to a file, never to standard output";
  if (path.empty()) return "the path is empty";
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

std::string cache_root_for(const char* home, const std::string& temp_dir, uid_t user) {
  if (home && *home) return std::string(home) + "/Library/Caches/Ravelune";
  const std::string root = (temp_dir.empty() ? std::string("/tmp") : temp_dir) + "/Ravelune-" + std::to_string(user);
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  // Whoever made it, it is used only as a folder of this user's that nobody else may write to.
  if (::lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user || (st.st_mode & 022) != 0)
    return {};
  return root;
}

std::string cache_root() {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  return cache_root_for(std::getenv("HOME"), ec ? std::string() : temp.string(), ::geteuid());
}
