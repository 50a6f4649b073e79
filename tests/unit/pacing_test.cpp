#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "realmap/pacing.h"

namespace {

using std::chrono::milliseconds;
using clock_type = std::chrono::steady_clock;

TEST(Pacing, RequestsToOneServiceLeaveAtLeastTheGapApartWhateverTheThread) {
  const milliseconds gap(80);
  std::vector<clock_type::time_point> left(4);
  wait_turn("http://pacing.test/a", gap);  // the first turn, now: the others come one gap after another
  const auto start = clock_type::now();
  std::vector<std::thread> threads;
  for (size_t i = 0; i < left.size(); ++i)
    threads.emplace_back([&, i] {
      wait_turn("http://pacing.test/a", gap);
      left[i] = clock_type::now();
    });
  for (std::thread& t : threads) t.join();
  // However late a thread is woken, the k-th of them cannot leave before k gaps have passed.
  std::sort(left.begin(), left.end());
  for (size_t i = 0; i < left.size(); ++i)
    EXPECT_GE(left[i] - start, gap * static_cast<int>(i + 1) - milliseconds(2)) << i;
}

TEST(Pacing, AnotherServiceDoesNotWait) {
  wait_turn("http://pacing.test/b", milliseconds(500));
  const auto start = clock_type::now();
  wait_turn("http://pacing.test/c", milliseconds(500));
  EXPECT_LT(clock_type::now() - start, milliseconds(100));
}

}  // namespace
