// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own libraries loaded on demand, and the start's hold on those loads until its first frame.
#include "common/module_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "services/transport.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(ModuleLoader, FindsTheProgramsOwnLibrariesAndNothingElse) {
  EXPECT_NE(load_module_entry(transport_file, transport_entry), nullptr);
  EXPECT_EQ(load_module_entry(transport_file, "no_such_entry"), nullptr);
  EXPECT_EQ(load_module_entry("libravelune-absent.so", transport_entry), nullptr);
  EXPECT_EQ(load_module_entry("libc.so.6", "printf"), nullptr) << "only the program's own folders are searched";
}

// A load asked for during the hold happens once it is released; a hold never released ends by itself.
TEST(ModuleLoader, AHeldLoadWaitsForTheRelease) {
  hold_module_loads(20s);
  std::atomic<bool> done{false};
  void* found = nullptr;
  std::thread load([&] {
    found = load_module_entry(transport_file, transport_entry);
    done = true;
  });
  std::this_thread::sleep_for(150ms);
  EXPECT_FALSE(done);
  release_module_loads();
  load.join();
  EXPECT_NE(found, nullptr);

  hold_module_loads(200ms);
  const auto start = Clock::now();
  EXPECT_NE(load_module_entry(transport_file, transport_entry), nullptr);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 190ms);
  EXPECT_LT(took, 5s);
  const auto again = Clock::now();
  EXPECT_NE(load_module_entry(transport_file, transport_entry), nullptr);
  EXPECT_LT(Clock::now() - again, 150ms) << "the hold has ended";
}

}  // namespace
