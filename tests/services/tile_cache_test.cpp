// SPDX-License-Identifier: GPL-3.0-or-later
// The disk cache of tiles against the loopback tile service: tiles asked for again once their lifetime is
// over (If-Modified-Since, 304 or a new picture), and a cache whose files are never read or written
// through a link, nor read when they are not regular files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "services/cache_files.h"
#include "services/http_date.h"
#include "services/tile_freshness.h"
#include "services/tile_source.h"
#include "support/scratch_files.h"
#include "support/tile_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Sets a file's access and modification times, in seconds since the epoch.
void set_times(const std::string& path, int64_t accessed, int64_t modified) {
  const struct timespec times[2] = {{static_cast<time_t>(accessed), 0}, {static_cast<time_t>(modified), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

HttpAnswer answer_with(std::vector<std::pair<std::string, std::string>> headers) {
  return HttpAnswer{200, "", std::move(headers)};
}

// ---- Freshness ----

TEST(TileFreshness, TheLifetimeAnAnswerGives) {
  const int64_t now = 1'700'000'000;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<int64_t> lifetime;
  };
  const Case cases[] = {
      {"nothing", {}, std::nullopt},
      {"max-age", {{"Cache-Control", "max-age=604800"}}, 604800},
      {"max-age among others, any case", {{"cache-control", "public, Max-Age=60, must-revalidate"}}, 60},
      {"quoted max-age", {{"Cache-Control", "max-age=\"30\""}}, 30},
      {"no-cache", {{"Cache-Control", "no-cache"}}, 0},
      {"max-age wins over Expires", {{"Expires", format_http_date(now + 100)}, {"Cache-Control", "max-age=5"}}, 5},
      {"Expires less Date", {{"Date", format_http_date(now - 1000)}, {"Expires", format_http_date(now + 2600)}}, 3600},
      {"Expires without Date", {{"Expires", format_http_date(now + 90)}}, 90},
      {"Expires already past", {{"Expires", format_http_date(now - 90)}}, 0},
      {"Expires unreadable", {{"Expires", "0"}}, 0},
      {"Cache-Control without max-age", {{"Cache-Control", "public"}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(answer_lifetime(answer_with(c.headers), now), c.lifetime) << c.what;
  EXPECT_EQ(tile_lifetime(answer_with({}), now), 7 * 24 * 3600);
}

TEST(TileFreshness, StaleOnceTheLifetimeIsOver) {
  const int64_t now = 1'700'000'000, day = 24 * 3600;
  struct Case {
    int64_t age;
    std::optional<int64_t> lifetime;
    bool stale;
  };
  for (const Case& c : {Case{0, 1, false}, Case{1, 1, true}, Case{0, 0, true}, Case{30, 60, false}, Case{90, 60, true},
                        Case{6 * day, std::nullopt, false}, Case{8 * day, std::nullopt, true}})
    EXPECT_EQ(tile_stale(now - c.age, c.lifetime, now), c.stale) << c.age << " s old";
}

// A tile past its max-age is shown at once from the cache, then asked for with If-Modified-Since set to
// its file's modification time: a 304 makes the file current again, and once the service's tiles
// changed, a 200 replaces the file and brings the new picture.
TEST(TileCacheRevalidation, A304TouchesTheFileAndA200ReplacesIt) {
  TileServer server;
  server.set_caching(60);
  CacheDir dir;
  const TileConfig cfg{server.base(), server.base(), dir.root, {}};
  const TileKey k{false, 12, 2074, 1409};
  const std::string path = "/12/2074/1409.png", file = tile_cache_path(dir.root, k);

  ASSERT_TRUE(load_tile(k, cfg));
  EXPECT_EQ(server.hits(path), 1u);
  char kept[16] = {};
  ASSERT_GT(::getxattr(file.c_str(), lifetime_attribute, kept, sizeof kept), 0);
  EXPECT_STREQ(kept, "60");

  // Within its lifetime: from the disk alone.
  TileLoad fresh = load_tile_first(k, cfg);
  EXPECT_TRUE(fresh.answer.image);
  EXPECT_FALSE(fresh.revalidate_since);
  EXPECT_EQ(server.hits(path), 1u);

  // Past it: shown, and to be asked about with its modification time.
  const int64_t confirmed = now_seconds() - 120;
  set_times(file, confirmed, confirmed);
  TileLoad stale = load_tile_first(k, cfg);
  ASSERT_TRUE(stale.answer.image);
  EXPECT_FALSE(stale.answer.downloaded);
  ASSERT_EQ(stale.revalidate_since, confirmed);
  EXPECT_EQ(server.hits(path), 1u) << "shown before any request";

  EXPECT_FALSE(revalidate_tile(k, cfg, *stale.revalidate_since)) << "unchanged: nothing new to show";
  EXPECT_EQ(server.not_modified_answers(), 1u);
  const std::vector<TileServer::Request> asked = server.requests();
  ASSERT_EQ(asked.size(), 2u);
  ASSERT_TRUE(asked.back().headers.count("If-Modified-Since"));
  EXPECT_EQ(asked.back().headers.find("If-Modified-Since")->second, format_http_date(confirmed));
  EXPECT_GE(stat_of(file).st_mtim.tv_sec, now_seconds() - 5) << "a 304 touches the file";
  EXPECT_FALSE(load_tile_first(k, cfg).revalidate_since);

  // The service's tiles change; the cached one, confirmed before that, is replaced.
  const std::string before = read_all(file);
  set_times(file, confirmed, confirmed);
  server.set_tile_version(3);
  std::optional<TileResp> replaced = revalidate_tile(k, cfg, confirmed);
  ASSERT_TRUE(replaced);
  ASSERT_TRUE(replaced->image);
  EXPECT_TRUE(replaced->downloaded);
  const auto colour = TileServer::tile_colour(false, k.z, k.x, k.y);
  EXPECT_EQ(replaced->image->pixels[0], static_cast<uint8_t>(colour[0] + 21));
  EXPECT_NE(read_all(file), before);
  EXPECT_GE(stat_of(file).st_mtim.tv_sec, now_seconds() - 5);
  EXPECT_EQ(server.hits(path), 3u);
}

// Without Cache-Control or Expires a tile is current for a week; fetch_tile shows the newest picture.
TEST(TileCacheRevalidation, WithoutALifetimeATileIsAskedForAgainAfterAWeek) {
  TileServer server;
  CacheDir dir;
  const TileConfig cfg{server.base(), server.base(), dir.root, {}};
  const TileKey k{false, 11, 1037, 704};
  const std::string path = "/11/1037/704.png", file = tile_cache_path(dir.root, k);
  ASSERT_TRUE(load_tile(k, cfg));
  char kept[16] = {};
  ASSERT_GT(::getxattr(file.c_str(), lifetime_attribute, kept, sizeof kept), 0);
  EXPECT_STREQ(kept, "604800");
  const int64_t day = 24 * 3600;
  set_times(file, now_seconds(), now_seconds() - 6 * day);
  EXPECT_TRUE(load_tile(k, cfg));
  EXPECT_EQ(server.hits(path), 1u);
  set_times(file, now_seconds(), now_seconds() - 8 * day);
  EXPECT_TRUE(load_tile(k, cfg));
  EXPECT_EQ(server.hits(path), 2u);
  const std::vector<TileServer::Request> asked = server.requests();
  EXPECT_TRUE(asked.back().headers.count("If-Modified-Since"));
}

// ---- Links and other files that are not tiles ----

// A FIFO at a tile's name would block its reader for ever; a link at a tile's name or in its folders
// would show a picture from elsewhere and let the write land there. None is followed: the tile is
// downloaded, written in place of the link, and what the links point to stays as it was.
TEST(TileCacheLinks, NothingIsReadOrWrittenThroughALinkOrAFifo) {
  TileServer server;
  CacheDir dir;
  const TileConfig cfg{server.base(), server.base(), dir.root, {}};
  const std::string outside = dir.root + "-outside";
  fs::remove_all(outside);
  const std::string planted = TileServer::encode({250, 0, 250}, false);  // a picture the service never sends
  write_all(outside + "/victim.img", planted);
  write_all(outside + "/folder/352.img", planted);

  struct Case {
    const char* what;
    TileKey key;
    std::function<void(const std::string& file)> plant;
  };
  const Case cases[] = {
      {"a FIFO at the tile's name", {false, 10, 600, 352},
       [](const std::string& file) {
         fs::create_directories(fs::path(file).parent_path());
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
       }},
      {"a link at the tile's name", {false, 10, 601, 352},
       [&](const std::string& file) {
         fs::create_directories(fs::path(file).parent_path());
         fs::create_symlink(outside + "/victim.img", file);
       }},
      {"a link in place of the tile's folder", {false, 10, 602, 352},
       [&](const std::string& file) {
         fs::create_directories(fs::path(file).parent_path().parent_path());
         fs::create_directory_symlink(outside + "/folder", fs::path(file).parent_path());
       }},
      {"a link in place of the level's folder", {true, 9, 603, 352},
       [&](const std::string& file) {
         fs::create_directories(dir.root + "/sat");
         fs::create_directories(outside + "/level/603");
         fs::copy_file(outside + "/victim.img", outside + "/level/603/352.img");
         fs::create_directory_symlink(outside + "/level", dir.root + "/sat/9");
         (void)file;
       }},
  };
  for (const Case& c : cases) {
    const std::string file = tile_cache_path(dir.root, c.key);
    c.plant(file);
    auto loading = std::async(std::launch::async, [&] { return fetch_tile(c.key, cfg); });
    if (loading.wait_for(10s) != std::future_status::ready) {
      ADD_FAILURE() << c.what << ": the read blocked";
      const int unblock = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);  // lets the stuck reader go
      if (unblock >= 0) ::close(unblock);
    }
    TileResp got = loading.get();
    ASSERT_TRUE(got.image) << c.what;
    const auto colour = TileServer::tile_colour(c.key.sat, c.key.z, c.key.x, c.key.y);
    EXPECT_NEAR(got.image->pixels[0], colour[0], 3) << c.what << ": the picture came from elsewhere";
    EXPECT_TRUE(got.downloaded) << c.what;
  }
  EXPECT_EQ(read_all(outside + "/victim.img"), planted);
  EXPECT_EQ(read_all(outside + "/folder/352.img"), planted);
  EXPECT_EQ(read_all(outside + "/level/603/352.img"), planted);
  EXPECT_EQ(std::distance(fs::directory_iterator(outside + "/folder"), fs::directory_iterator()), 1);
  // The links at tiles' names are replaced by the tiles themselves.
  EXPECT_TRUE(S_ISREG(stat_of(tile_cache_path(dir.root, {false, 10, 601, 352})).st_mode));
  fs::remove_all(outside);
}

// A write goes to a new file of a name nobody can guess, created exclusively, then renamed over the
// tile: links planted at every name the old writer used lead nowhere.
TEST(TileCacheLinks, AWriteNeverFollowsALinkAtItsTemporaryName) {
  CacheDir dir;
  const std::string outside = dir.root + "-outside";
  fs::remove_all(outside);
  write_all(outside + "/victim", "the victim's own bytes");
  const std::array<std::string, 3> names = {"plan", "14", "8297"};
  CacheFolder folder = open_cache_folder(dir.root, names, true);
  ASSERT_TRUE(folder.ok());
  for (int pid = 1; pid < 400; ++pid)
    for (int serial = 0; serial < 3; ++serial)
      fs::create_symlink(outside + "/victim", dir.root + "/plan/14/8297/5634.img.part-" + std::to_string(pid) + "-" +
                                                   std::to_string(serial));
  ASSERT_EQ(write_cached(folder, "5634.img", "the tile", 60), CacheWrite::Written);
  EXPECT_EQ(read_all(outside + "/victim"), "the victim's own bytes");
  EXPECT_EQ(read_all(dir.root + "/plan/14/8297/5634.img"), "the tile");
  const struct stat st = stat_of(dir.root + "/plan/14/8297/5634.img");
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  fs::remove_all(outside);
}

// Reading a tile from the cache sets its access time, which the trim orders tiles by.
TEST(TileCacheLinks, ATileReadFromTheCacheHasItsAccessTimeSet) {
  TileServer server;
  CacheDir dir;
  const TileConfig cfg{server.base(), server.base(), dir.root, {}};
  const TileKey k{false, 10, 520, 352};
  const std::string file = tile_cache_path(dir.root, k);
  ASSERT_TRUE(load_tile(k, cfg));
  const int64_t long_ago = now_seconds() - 30 * 24 * 3600;
  set_times(file, long_ago, now_seconds());
  ASSERT_TRUE(load_tile(k, cfg));
  EXPECT_EQ(server.hits("/10/520/352.png"), 1u);
  EXPECT_GE(stat_of(file).st_atim.tv_sec, now_seconds() - 5);
}

}  // namespace
