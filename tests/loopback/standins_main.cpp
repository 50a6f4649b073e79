// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one command against loopback stand-ins of the tile, geocoding and routing services:
//   ravelune_standins -- COMMAND [ARG...]
// The command gets RAVELUNE_LOOPBACK_TILES and RAVELUNE_LOOPBACK_SERVICES (read by ravelune_loopback);
// the servers stop once it has ended, and its exit status becomes ours (128 + signal when killed).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/service_stubs.h"
#include "support/tile_server.h"

extern char** environ;

namespace {

// The current environment with `entries` ("NAME=value") replacing any variable of the same name.
std::vector<std::string> environment_with(const std::vector<std::string>& entries) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : entries)
      replaced |= entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), entries.begin(), entries.end());
  return env;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  while (first < argc && std::strcmp(argv[first], "--") != 0) ++first;
  if (first + 1 >= argc) {
    std::fprintf(stderr, "usage: %s -- COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  std::vector<char*> args(argv + first + 1, argv + argc);
  args.push_back(nullptr);

  int status = 0;
  {
    TileServer tiles;
    ServiceStubs services;
    std::vector<std::string> env = environment_with({"RAVELUNE_LOOPBACK_TILES=" + tiles.base(),
                                                     "RAVELUNE_LOOPBACK_SERVICES=" + services.urls().geocoder});
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Spawned, not forked by hand: the servers' threads are running already.
    pid_t child = 0;
    if (int err = posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), envp.data()); err != 0) {
      std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], args[0], std::strerror(err));
      return 127;
    }
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }  // both servers stop here
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}
