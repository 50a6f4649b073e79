// SPDX-License-Identifier: GPL-3.0-or-later
// The disk cache's bound: the trim of least recently used tiles, abandoned part files, and a full disk,
// on a small tmpfs the test mounts (skipped with the reason where mount is not allowed).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "services/cache_trim.h"
#include "services/tile_source.h"
#include "support/scratch_files.h"
#include "support/tile_server.h"

namespace {

namespace fs = std::filesystem;

int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void set_times(const std::string& path, int64_t accessed, int64_t modified) {
  const struct timespec times[2] = {{static_cast<time_t>(accessed), 0}, {static_cast<time_t>(modified), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

uint64_t disk_bytes(const std::string& root) {
  uint64_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += static_cast<uint64_t>(st.st_blocks) * 512;
  }
  return total;
}

size_t files_in(const std::string& root) {
  size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) n += e.is_regular_file();
  return n;
}

// A folder of its own, and a tmpfs of `megabytes` mounted on it when the test may mount one.
struct SmallDisk {
  std::string root = testing::TempDir() + "ravelune-disk-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name();
  bool mounted = false;
  std::string why_not;
  explicit SmallDisk(int megabytes) {
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string options = "size=" + std::to_string(megabytes) + "m,mode=0700";
    if (::mount("tmpfs", root.c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted = true;
    else
      why_not = std::string("mount is not allowed here: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted) ::umount2(root.c_str(), MNT_DETACH);
    fs::remove_all(root);
  }
};

// Tiles of 8 KiB of noise (what a real tile takes), whatever their key: compressed pictures fill a disk.
std::string noise_body(uint32_t seed) {
  std::mt19937 rng(seed);
  std::string body(8192, '\0');
  for (char& c : body) c = static_cast<char>(rng());
  return body;
}

// The least recently used tiles go first, until the cache is under 90 % of its bound; part files left
// by a killed write go once an hour old, younger ones stay; nothing goes while the cache is within it.
TEST(TileCacheBound, TheTrimRemovesTheLeastRecentlyUsedTilesAndOldPartFiles) {
  SmallDisk disk(64);  // on a tmpfs where there is one: sizes are the disk's own
  const std::string& root = disk.root;
  const int64_t now = now_seconds();
  constexpr int count = 40;
  for (int i = 0; i < count; ++i) {
    const std::string file = root + (i % 2 ? "/sat/" : "/plan/") + "14/" + std::to_string(8000 + i % 7) + "/" +
                             std::to_string(5000 + i) + ".img";
    write_all(file, noise_body(static_cast<uint32_t>(i)));
    set_times(file, now - 10'000 + i * 100, now - 20'000);  // tile i used at now − 10,000 + 100 i
  }
  write_all(root + "/plan/14/8000/old.img.part-Ab12Cd", noise_body(99));
  set_times(root + "/plan/14/8000/old.img.part-Ab12Cd", now, now - 2 * 3600);
  write_all(root + "/plan/14/8000/young.img.part-Ef34Gh", noise_body(98));
  write_all(root + "/fonts/atlas-1.bin", noise_body(97));  // not a tile: never removed
  const uint64_t tile_bytes = disk_bytes(root + "/sat") / (count / 2);

  TrimOutcome within = trim_cache(root, 1u << 30, now);
  EXPECT_EQ(within.tiles_removed, 0u);
  EXPECT_EQ(within.parts_removed, 1u);
  EXPECT_FALSE(fs::exists(root + "/plan/14/8000/old.img.part-Ab12Cd"));
  EXPECT_TRUE(fs::exists(root + "/plan/14/8000/young.img.part-Ef34Gh"));

  const uint64_t bound = 20 * tile_bytes;  // half of the tiles
  TrimOutcome trimmed = trim_cache(root, bound, now);
  EXPECT_GT(trimmed.bytes_before, bound);
  EXPECT_LE(trimmed.bytes_after, static_cast<uint64_t>(0.9 * static_cast<double>(bound)));
  EXPECT_GT(trimmed.bytes_after, static_cast<uint64_t>(0.9 * static_cast<double>(bound)) - 2 * tile_bytes);
  // Exactly the oldest ones went.
  size_t kept_from = count;
  for (int i = count - 1; i >= 0; --i) {
    const std::string file = root + (i % 2 ? "/sat/" : "/plan/") + "14/" + std::to_string(8000 + i % 7) + "/" +
                             std::to_string(5000 + i) + ".img";
    if (fs::exists(file)) kept_from = static_cast<size_t>(i);
    else EXPECT_LT(static_cast<size_t>(i), kept_from) << "tile " << i << " went before an older one";
  }
  EXPECT_EQ(trimmed.tiles_removed, kept_from);
  EXPECT_TRUE(fs::exists(root + "/fonts/atlas-1.bin"));
}

// A stop asked for ends a pass at once, leaving everything in place.
TEST(TileCacheBound, AStoppedTrimRemovesNothing) {
  SmallDisk disk(16);
  for (int i = 0; i < 10; ++i) write_all(disk.root + "/plan/3/1/" + std::to_string(i) + ".img", noise_body(7));
  const std::atomic<bool> stop{true};
  TrimOutcome out = trim_cache(disk.root, 1, now_seconds(), &stop);
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(files_in(disk.root), 10u);
}

// One trim a run at first, then one after every 1,000 writes; the bound holds on a small disk the
// downloads would fill several times over.
TEST(TileCacheBound, ATrimAtTheStartAndAfterEveryThousandWrites) {
  SmallDisk disk(24);
  if (!disk.mounted) GTEST_SKIP() << disk.why_not;
  TileServer server;
  CacheUse use;
  EXPECT_TRUE(use.claim_trim()) << "the run's first";
  EXPECT_FALSE(use.claim_trim()) << "one at a time";
  use.trim_done();
  EXPECT_FALSE(use.claim_trim());
  for (unsigned i = 0; i < writes_between_trims - 1; ++i) use.count_write();
  EXPECT_FALSE(use.claim_trim());
  use.count_write();
  EXPECT_TRUE(use.claim_trim());
  use.trim_done();

  TileConfig cfg{server.base(), server.base(), disk.root, {}};
  cfg.cache_bound = 4u << 20;
  const auto target = static_cast<uint64_t>(0.9 * static_cast<double>(cfg.cache_bound));
  uint64_t largest = 0;
  int trims = 0;
  for (uint32_t i = 0; i < 2500; ++i) {
    const TileKey k{false, 16, 33000 + i / 50, 22000 + i % 50};
    server.answer("/16/" + std::to_string(k.x) + "/" + std::to_string(k.y) + ".png", 200,
                  TileServer::encode({static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 9}, false, 256, 256) +
                      std::string(4000, '\0'),
                  "image/png");
    const uint64_t before = i % 1000 == 0 ? disk_bytes(disk.root) : 0;
    trim_when_due(cfg, nullptr);
    if (i % 1000 == 0 && i > 0) {
      // The 1,000th write since the last trim: this one trims.
      const uint64_t after = disk_bytes(disk.root);
      EXPECT_GT(before, cfg.cache_bound) << i;
      EXPECT_LE(after, target) << i;
      trims += after < before;
    }
    ASSERT_TRUE(load_tile(k, cfg)) << i;
    if (i % 1000 == 999) largest = std::max(largest, disk_bytes(disk.root));
  }
  EXPECT_EQ(trims, 2);
  // Between trims the cache grows by at most 1,000 tiles past 90 % of its bound.
  EXPECT_LE(largest, target + 1000 * 12288);
  std::cout << "[ measured ] largest cache " << largest / 1024 << " KiB for a bound of " << cfg.cache_bound / 1024
            << " KiB, 2,500 tiles written\n";
}

// A write that fails for want of room holds every write back until the next trim, which lets them go
// on; tiles still load meanwhile.
TEST(TileCacheBound, AFullDiskHoldsWritesBackUntilTheNextTrim) {
  SmallDisk disk(1);
  if (!disk.mounted) GTEST_SKIP() << disk.why_not;
  TileServer server;
  server.serve_one_colour(true);
  TileConfig cfg{server.base(), server.base(), disk.root, {}};
  trim_when_due(cfg, nullptr);  // the run's first
  uint32_t i = 0;
  for (; i < 2000 && !cfg.use->writes_held(); ++i) {
    TileResp r = fetch_tile(TileKey{false, 15, 16000 + i / 40, 11000 + i % 40}, cfg);
    ASSERT_TRUE(r.image) << i;
  }
  ASSERT_TRUE(cfg.use->writes_held()) << "the disk never filled";
  const size_t files = files_in(disk.root);
  // Room again, but writes stay held until the trim.
  for (const auto& e : fs::recursive_directory_iterator(disk.root / fs::path("plan/15/" + std::to_string(16000)))) fs::remove(e.path());
  for (uint32_t j = 0; j < 20; ++j) {
    TileResp r = fetch_tile(TileKey{true, 15, 17000, 11000 + j}, cfg);
    EXPECT_TRUE(r.image);
    EXPECT_FALSE(r.on_disk);
  }
  EXPECT_LT(files_in(disk.root), files);
  for (unsigned n = 0; n < writes_between_trims; ++n) cfg.use->count_write();
  trim_when_due(cfg, nullptr);
  EXPECT_FALSE(cfg.use->writes_held());
  TileResp after = fetch_tile(TileKey{true, 15, 17001, 11000}, cfg);
  EXPECT_TRUE(after.on_disk);
}

}  // namespace
