// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' main. The transfer library is loaded before any test, so that tests which count what their
// requests do in a given time do not count its one load (slow under the sanitizers); a build that cannot
// find it fails at once. Background request threads may outlive the test that started them (they are
// detached, and a paced request waits up to a second for its turn): like the application's own exit,
// the test process stops the network and waits for them before static destruction begins.
#include <gtest/gtest.h>

#include <chrono>

#include "services/http.h"
#include "services/jobs.h"

namespace {

class Network : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(load_network()) << "the transfer library is not beside the tests"; }
  void TearDown() override { shutdown_network(std::chrono::milliseconds(5000)); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new Network);
  return RUN_ALL_TESTS();
}
