// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program caches: under HOME, or a folder of the user's own in the temporary directory, never
// one another user made or could write to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/startup.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
  std::string path = testing::TempDir() + "ravelune-root-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name();
  TempDir() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

TEST(CacheRoot, UnderHomeWhenItIsSet) {
  EXPECT_EQ(cache_root_for("/home/ravelune", "/tmp", 1000), "/home/ravelune/Library/Caches/Ravelune");
}

// Without HOME: "Ravelune-{uid}" in the temporary directory, made 0700 whatever the file-creation mask,
// and used again by the next start.
TEST(CacheRoot, WithoutHomeAFolderOfTheUsersOwn) {
  TempDir temp;
  const uid_t me = ::geteuid();
  const std::string expected = temp.path + "/Ravelune-" + std::to_string(me);
  const mode_t mask = ::umask(0);
  const std::string root = cache_root_for(nullptr, temp.path, me);
  ::umask(mask);
  EXPECT_EQ(root, expected);
  struct stat st {};
  ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(cache_root_for("", temp.path, me), expected) << "an empty HOME counts as unset";
}

// A folder of that name that is not a folder of this user's that only they may write to is refused:
// nothing is cached, and nothing is written there.
TEST(CacheRoot, RefusedWhenSomeoneElseCouldHavePlantedThings) {
  const uid_t me = ::geteuid();
  struct Case {
    const char* what;
    std::function<void(const std::string&)> plant;
  };
  const Case cases[] = {
      {"a file", [](const std::string& p) { std::ofstream(p) << "x"; }},
      {"a link to a folder of mine", [](const std::string& p) {
         fs::create_directories(p + "-real");
         ::chmod((p + "-real").c_str(), 0700);
         fs::create_directory_symlink(p + "-real", p);
       }},
      {"a folder others may write to", [](const std::string& p) {
         fs::create_directories(p);
         ::chmod(p.c_str(), 0777);
       }},
      {"a folder of someone else's", [](const std::string& p) {
         fs::create_directories(p);
         ::chmod(p.c_str(), 0700);
         if (::chown(p.c_str(), 65534, 65534) != 0) fs::remove_all(p);
       }},
  };
  for (const Case& c : cases) {
    TempDir temp;
    const std::string path = temp.path + "/Ravelune-" + std::to_string(me);
    c.plant(path);
    if (!fs::exists(fs::symlink_status(path))) {
      std::cout << "[ skipped ] " << c.what << ": only root can give a folder away\n";
      continue;
    }
    EXPECT_EQ(cache_root_for(nullptr, temp.path, me), "") << c.what;
  }
}

TEST(CommandLine, AScreenshotPathThatIsNoFileIsRefused) {
  EXPECT_TRUE(refused_screenshot_path("-"));
  EXPECT_TRUE(refused_screenshot_path(""));
  EXPECT_FALSE(refused_screenshot_path("./-"));
  EXPECT_FALSE(refused_screenshot_path("out.png"));
  EXPECT_FALSE(refused_screenshot_path("/tmp/a b/-x.png"));
}

}  // namespace
