// The tests' main. Background request threads may outlive the test that started them (they are
// detached, and a paced request waits up to a second for its turn): like the application's own exit,
// the test process stops the network and waits for them before static destruction begins.
#include <gtest/gtest.h>

#include <chrono>

#include "realmap/services/jobs.h"

namespace {

class NetworkCleanup : public testing::Environment {
 public:
  void TearDown() override { shutdown_network(std::chrono::milliseconds(5000)); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new NetworkCleanup);
  return RUN_ALL_TESTS();
}
