// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

mode_t creation_mask() {
  // umask() can only be read by setting it, which would race with other threads creating files.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  return 022;
}

std::optional<std::string> replace_file(const std::string& path, std::string_view bytes, mode_t mode) {
  auto failure = [&](int error) { return "cannot write " + path + ": " + std::strerror(error); };
  std::vector<char> temp(path.begin(), path.end());
  for (char c : std::string_view(".XXXXXX")) temp.push_back(c);
  temp.push_back('\0');
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
  if (fd < 0) return failure(errno);
  int error = 0;
  for (std::string_view left = bytes; !left.empty() && !error;) {
    const ssize_t n = ::write(fd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else left.remove_prefix(static_cast<size_t>(n));
  }
  if (!error && ::fchmod(fd, mode & ~creation_mask() & 0777) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.data(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.data());
    return failure(error);
  }
  return std::nullopt;
}
