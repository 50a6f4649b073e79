// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// What the program is started with: its arguments and two environment variables, read as plain text.

// The screenshot path: the argument after the first one that is exactly "--screenshot".
// Absent when the option is missing or last; every other argument is ignored.
std::optional<std::string> screenshot_path(const std::vector<std::string>& args);

// Why a screenshot path is refused before any window opens: "-" (the picture goes to a file, never to
// standard output) and the empty path. Nothing for any other path.
std::optional<std::string> refused_screenshot_path(const std::string& path);

// RAVELUNE_CITY: an optional "+", then one or more ASCII digits and nothing else, fitting in 64 bits.
std::optional<uint64_t> parse_city_index(std::string_view text);

// The two environment variables, as read at start-up.
struct StartupEnv {
  std::optional<std::string> demo;  // RAVELUNE_DEMO; absent when unset or not valid UTF-8
  std::optional<std::string> city;  // RAVELUNE_CITY
};

StartupEnv read_startup_env();

// Where the program keeps what it caches between runs (tiles, the font atlas): "$HOME/Library/Caches/
// Ravelune"; without HOME, a folder of the user's own in the temporary directory, "Ravelune-{uid}",
// created 0700. Empty (nothing is cached) when that folder exists but is not a folder of this user's that
// only they may write to: another user could have planted links or tiles in it.
std::string cache_root();

// The same for an explicit HOME (null or empty: unset), temporary directory and user.
std::string cache_root_for(const char* home, const std::string& temp_dir, uid_t user);
