#pragma once
#include <chrono>

// The program's own libraries that are loaded when first needed rather than at start-up, so that the
// libraries they bring stay out of the start and out of the symbol search of every library loaded after
// them. One is looked for only in folders named from the program's own path: where the package installs
// it (RAVELUNE_MODULES_FROM_BIN, relative to the program's folder), then the program's folder and the one
// above it (a build tree). It is opened locally and never closed: threads may be inside.
// The address of its entry point `entry`, or null when it cannot be found, opened, or lacks it. A load
// that the first frame needs is made `now`, whatever holds the others back (hold_module_loads).
enum class ModuleLoad { when_released, now };
void* load_module_entry(const char* file, const char* entry, ModuleLoad when = ModuleLoad::when_released);

// The table of functions a library's entry point returns, when its version is this build's; else null.
template <class Table>
const Table* load_module_table(const char* file, const char* entry, ModuleLoad when = ModuleLoad::when_released) {
  const auto get = reinterpret_cast<const Table* (*)()>(load_module_entry(file, entry, when));
  const Table* table = get ? get() : nullptr;
  return table && table->version == Table::current_version ? table : nullptr;
}

// Holds every load back until release_module_loads() or for `longest` at most, whichever comes first. The
// program's start-up holds them until its first frame is on screen: a library loading meanwhile (the first
// request's transfer library, the first tile's decoders) would contend for the dynamic loader with the first
// frame's shader compilation.
void hold_module_loads(std::chrono::milliseconds longest = std::chrono::seconds(2));
void release_module_loads();
