// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files a test makes and reads back: a cache folder of its own, removed before and after.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A folder of the running test's own under the test's temporary directory.
struct CacheDir {
  std::string root = testing::TempDir() + "ravelune-cache-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name();
  CacheDir() { std::filesystem::remove_all(root); }
  ~CacheDir() { std::filesystem::remove_all(root); }
};

inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `bytes` at `path`, making its folders.
inline void write_all(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
