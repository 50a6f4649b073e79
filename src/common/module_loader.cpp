// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

// `held` is read without the lock by every load.
std::atomic<bool> held{false};
std::mutex hold_mutex;
std::condition_variable hold_ended;
std::chrono::steady_clock::time_point hold_deadline;

void wait_while_held() {
  if (!held.load(std::memory_order_acquire)) return;
  std::unique_lock lock(hold_mutex);
  if (!hold_ended.wait_until(lock, hold_deadline, [] { return !held.load(); }))
    held.store(false, std::memory_order_release);  // outlived: over for every load
}

}  // namespace

void hold_module_loads(std::chrono::milliseconds longest) {
  std::lock_guard lock(hold_mutex);
  hold_deadline = std::chrono::steady_clock::now() + longest;
  held.store(true, std::memory_order_release);
}

void release_module_loads() {
  {
    std::lock_guard lock(hold_mutex);
    held.store(false, std::memory_order_release);
  }
  hold_ended.notify_all();
}

void* load_module_entry(const char* file, const char* entry) {
  wait_while_held();
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return nullptr;
  std::string dir(self, static_cast<size_t>(n));
  dir.erase(dir.find_last_of('/') + 1);
  for (const std::string& candidate : {dir + RAVELUNE_MODULES_FROM_BIN + "/" + file, dir + file, dir + "../" + file}) {
    if (access(candidate.c_str(), R_OK) != 0) continue;
    void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) continue;
    if (void* found = dlsym(library, entry)) return found;
  }
  return nullptr;
}
