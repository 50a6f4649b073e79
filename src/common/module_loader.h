// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>

// A library of the program's own loaded when first needed rather than at start-up (the transfer library,
// services/http.cpp), so that the libraries it brings stay out of the start. It is looked for only in
// folders named from the program's own path: where the package installs it (RAVELUNE_MODULES_FROM_BIN,
// relative to the program's folder), then the program's folder and the one above it (a build tree). It is
// opened locally and never closed: threads may be inside.
// The address of its entry point `entry`, or null when it cannot be found, opened, or lacks it.
void* load_module_entry(const char* file, const char* entry);

// The table of functions a library's entry point returns, when its version is this build's; else null.
template <class Table>
const Table* load_module_table(const char* file, const char* entry) {
  const auto get = reinterpret_cast<const Table* (*)()>(load_module_entry(file, entry));
  const Table* table = get ? get() : nullptr;
  return table && table->version == Table::current_version ? table : nullptr;
}

// Holds every load back until release_module_loads() or for `longest` at most, whichever comes first. The
// program's start-up holds them until its first frame is on screen: the transfer library loading meanwhile,
// for the real map's first tile request, slows that frame from 11.5 to 18.4 ms, and the start-up to it from
// 82.0 to 89.6 ms (8 %; medians of 122 turns of scripts/bench --startup).
void hold_module_loads(std::chrono::milliseconds longest = std::chrono::seconds(2));
void release_module_loads();
