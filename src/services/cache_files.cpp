// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/cache_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace {

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int attempts = 100;  // random names tried before giving up, as mkstemp does

// Six characters of [A-Za-z0-9], as mkstemp draws them.
std::string random_suffix() {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static thread_local uint64_t fallback = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                                            static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&fallback));
    for (unsigned char& b : bytes) b = static_cast<unsigned char>((fallback = fallback * 6364136223846793005ull + 1) >> 56);
  }
  std::string out;
  for (unsigned char b : bytes) out += alphabet[b % (sizeof alphabet - 1)];
  return out;
}

bool write_all(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void keep_lifetime(int fd, std::optional<int64_t> lifetime) {
  if (!lifetime) return;
  const std::string text = std::to_string(*lifetime);
  ::fsetxattr(fd, lifetime_attribute, text.data(), text.size(), 0);  // ENOTSUP: the default lifetime applies
}

std::optional<int64_t> kept_lifetime(int fd) {
  char text[24];
  const ssize_t n = ::fgetxattr(fd, lifetime_attribute, text, sizeof text);
  if (n <= 0) return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text, text + n, value);
  if (ec != std::errc() || end != text + n || value < 0) return std::nullopt;
  return value;
}

// A regular file of the folder, opened without following a link and without blocking.
int open_regular(const CacheFolder& folder, const std::string& name, int flags, struct stat& st) {
  const int fd = ::openat(folder.fd(), name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

CacheFolder& CacheFolder::operator=(CacheFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

CacheFolder::~CacheFolder() {
  if (fd_ >= 0) ::close(fd_);
}

CacheFolder open_cache_folder(const std::string& root, std::span<const std::string> names, bool create) {
  if (root.empty()) return CacheFolder();
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && create && errno == ENOENT) {
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  CacheFolder folder(fd);
  for (const std::string& name : names) {
    if (!folder.ok()) break;
    int next = ::openat(folder.fd(), name.c_str(), folder_flags);
    if (next < 0 && create && errno == ENOENT) {
      if (::mkdirat(folder.fd(), name.c_str(), 0700) == 0 || errno == EEXIST)
        next = ::openat(folder.fd(), name.c_str(), folder_flags);
    }
    folder = CacheFolder(next);
  }
  return folder;
}

std::optional<CachedFile> read_cached(const CacheFolder& folder, const std::string& name, size_t limit) {
  if (!folder.ok()) return std::nullopt;
  struct stat st {};
  const int fd = open_regular(folder, name, O_RDONLY, st);
  if (fd < 0) return std::nullopt;
  CachedFile file;
  file.modified = static_cast<int64_t>(st.st_mtim.tv_sec);
  bool ok = static_cast<uint64_t>(st.st_size) <= limit;
  if (ok) {
    file.bytes.resize(static_cast<size_t>(st.st_size) + 1);  // one more, to see the end without growing
    size_t got = 0;
    for (;;) {
      if (got > limit) {
        ok = false;
        break;
      }
      if (got == file.bytes.size()) file.bytes.resize(file.bytes.size() + 65536);  // the file grew
      const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    file.bytes.resize(got);
  }
  if (ok) {
    file.lifetime = kept_lifetime(fd);
    const struct timespec used[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    ::futimens(fd, used);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return file;
}

CacheWrite write_cached(const CacheFolder& folder, const std::string& name, std::string_view bytes,
                        std::optional<int64_t> lifetime) {
  if (!folder.ok()) return CacheWrite::Failed;
  std::string temp;
  int fd = -1;
  for (int i = 0; i < attempts && fd < 0; ++i) {
    temp = name + std::string(part_marker) + random_suffix();
    fd = ::openat(folder.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return errno == ENOSPC || errno == EDQUOT ? CacheWrite::NoSpace : CacheWrite::Failed;
  int error = 0;
  bool ok = write_all(fd, bytes, error);
  if (ok) keep_lifetime(fd, lifetime);
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (ok && ::renameat(folder.fd(), temp.c_str(), folder.fd(), name.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (ok) return CacheWrite::Written;
  ::unlinkat(folder.fd(), temp.c_str(), 0);
  return error == ENOSPC || error == EDQUOT ? CacheWrite::NoSpace : CacheWrite::Failed;
}

bool confirm_cached(const CacheFolder& folder, const std::string& name, std::optional<int64_t> lifetime) {
  if (!folder.ok()) return false;
  struct stat st {};
  const int fd = open_regular(folder, name, O_RDONLY, st);
  if (fd < 0) return false;
  keep_lifetime(fd, lifetime);
  const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  const bool ok = ::futimens(fd, now) == 0;
  ::close(fd);
  return ok;
}
