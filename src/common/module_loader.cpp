#include "common/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

void* load_module_entry(const char* file, const char* entry) {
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
