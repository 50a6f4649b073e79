// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/cache_trim.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "services/cache_files.h"

namespace {

constexpr int deepest = 3;  // "{layer}/{z}/{x}/{y}.img": folders below a layer's

struct Tile {
  int64_t used;    // access time, nanoseconds
  uint64_t bytes;  // on the disk
  std::string path;  // below the root, "plan/14/8297/5634.img"
};

uint64_t disk_bytes(const struct stat& st) { return static_cast<uint64_t>(st.st_blocks) * 512; }

struct Walk {
  int64_t now;
  const std::atomic<bool>* stop;
  std::vector<Tile> tiles;
  TrimOutcome outcome;
  bool stopped() { return outcome.stopped = outcome.stopped || (stop && stop->load(std::memory_order_relaxed)); }

  // The entries of an open folder: tiles noted, old part files removed, folders entered.
  void folder(int fd, const std::string& path, int depth) {
    const int listed = ::dup(fd);
    if (listed < 0) return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
      ::close(listed);
      return;
    }
    while (const dirent* entry = ::readdir(dir)) {
      if (stopped()) break;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const std::string below = path + "/" + std::string(name);
      if (S_ISDIR(st.st_mode) && depth < deepest) {
        const int sub = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
          folder(sub, below, depth + 1);
          ::close(sub);
        }
      } else if (S_ISREG(st.st_mode) && name.find(part_marker) != std::string_view::npos) {
        if (now - static_cast<int64_t>(st.st_mtim.tv_sec) >= abandoned_part_age && ::unlinkat(fd, entry->d_name, 0) == 0)
          ++outcome.parts_removed;
        else
          outcome.bytes_before += disk_bytes(st);
      } else if (S_ISREG(st.st_mode) && name.ends_with(".img")) {
        tiles.push_back(Tile{static_cast<int64_t>(st.st_atim.tv_sec) * 1'000'000'000 + st.st_atim.tv_nsec,
                             disk_bytes(st), below});
        outcome.bytes_before += disk_bytes(st);
      }
    }
    ::closedir(dir);
  }
};

// Removes "{layer}/…/{name}" below the root, through folders opened without following links.
bool remove_tile(const std::string& root, const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
    names.push_back(path.substr(start, slash - start));
  const CacheFolder parent = open_cache_folder(root, names, false);
  return parent.ok() && ::unlinkat(parent.fd(), path.substr(start).c_str(), 0) == 0;
}

}  // namespace

TrimOutcome trim_cache(const std::string& root, uint64_t bound, int64_t now, const std::atomic<bool>* stop) {
  Walk walk{now, stop, {}, {}};
  for (const std::string layer : {"plan", "sat"}) {
    const CacheFolder folder = open_cache_folder(root, std::span<const std::string>(&layer, 1), false);
    if (folder.ok()) walk.folder(folder.fd(), layer, 1);
  }
  TrimOutcome out = walk.outcome;
  out.bytes_after = out.bytes_before;
  if (out.stopped || out.bytes_before <= bound) return out;
  const auto target = static_cast<uint64_t>(static_cast<double>(bound) * trim_target);
  std::sort(walk.tiles.begin(), walk.tiles.end(), [](const Tile& a, const Tile& b) { return a.used < b.used; });
  for (const Tile& t : walk.tiles) {
    if (out.bytes_after <= target || walk.stopped()) break;
    if (!remove_tile(root, t.path)) continue;
    out.bytes_after -= std::min(t.bytes, out.bytes_after);
    ++out.tiles_removed;
  }
  out.stopped = walk.outcome.stopped;
  return out;
}

bool CacheUse::claim_trim() {
  const bool first = !started_.load();
  if (!first && writes_.load(std::memory_order_relaxed) < writes_between_trims) return false;
  if (trimming_.exchange(true)) return false;
  if (first && started_.exchange(true)) {  // another took the first one meanwhile
    trimming_.store(false);
    return false;
  }
  writes_.store(0, std::memory_order_relaxed);
  return true;
}

void CacheUse::trim_done() {
  held_.store(false);
  trimming_.store(false);
}
