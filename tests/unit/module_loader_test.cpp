// The program's own libraries loaded on demand.
#include "common/module_loader.h"

#include <gtest/gtest.h>

#include "services/transport.h"

namespace {

TEST(ModuleLoader, FindsTheProgramsOwnLibrariesAndNothingElse) {
  EXPECT_NE(load_module_entry(transport_file, transport_entry), nullptr);
  EXPECT_EQ(load_module_entry(transport_file, "no_such_entry"), nullptr);
  EXPECT_EQ(load_module_entry("libravelune-absent.so", transport_entry), nullptr);
  EXPECT_EQ(load_module_entry("libc.so.6", "printf"), nullptr) << "only the program's own folders are searched";
}

}  // namespace
