// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Files inside the disk cache, reached from its root through folders opened one by one without following
// a symbolic link, so that nothing below the root is read or written through a link, and nothing but a
// regular file is read (a FIFO planted at a tile's name would otherwise block its reader for ever).

// An open folder of the cache; closed with it.
class CacheFolder {
 public:
  CacheFolder() = default;
  explicit CacheFolder(int fd) : fd_(fd) {}
  CacheFolder(CacheFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  CacheFolder& operator=(CacheFolder&& other) noexcept;
  CacheFolder(const CacheFolder&) = delete;
  CacheFolder& operator=(const CacheFolder&) = delete;
  ~CacheFolder();

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// `root` (which may itself be a link: it is the user's), then each of `names` below it, never through a
// link. With `create`, missing folders are made, the root's ancestors too (0700 before the file-creation
// mask). Not ok when one is missing, not a folder, or a link.
CacheFolder open_cache_folder(const std::string& root, std::span<const std::string> names, bool create);

// A regular file of the cache as read, with when it was last confirmed current (its modification time)
// and the lifetime kept with it, if any.
struct CachedFile {
  std::string bytes;
  int64_t modified = 0;
  std::optional<int64_t> lifetime;
};

// The file `name` of `folder` if it is a regular file of at most `limit` bytes, opened without following a
// link and without waiting (a FIFO or a device is refused). Its access time is set to now: the cache's
// trim removes the least recently used files first.
std::optional<CachedFile> read_cached(const CacheFolder& folder, const std::string& name, size_t limit);

enum class CacheWrite { Written, NoSpace, Failed };

// `bytes` written as `name` in `folder`, whole or not at all: into a new file "{name}.part-XXXXXX" (six
// random characters) created exclusively without following a link, then renamed over `name`. The lifetime,
// when given, is kept as the file's extended attribute where the file system has them. NoSpace: the disk
// or the quota is full.
CacheWrite write_cached(const CacheFolder& folder, const std::string& name, std::string_view bytes,
                        std::optional<int64_t> lifetime);

// A tile its service confirmed unchanged (a 304): its modification time becomes now, and its lifetime
// the answer's when it gives one. False when it is no longer there as a regular file.
bool confirm_cached(const CacheFolder& folder, const std::string& name, std::optional<int64_t> lifetime);

// The extended attribute that keeps a file's lifetime, in decimal seconds.
inline constexpr const char* lifetime_attribute = "user.ravelune.lifetime";

// What marks a file being written: "{name}.part-…".
inline constexpr std::string_view part_marker = ".part-";
