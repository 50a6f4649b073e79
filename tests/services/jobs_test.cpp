// SPDX-License-Identifier: GPL-3.0-or-later
// One-shot background jobs, and the end of the process while they are inside requests.
#include "services/jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "services/http.h"
#include "services/pacing.h"
#include "realmap/tiles.h"
#include "support/tile_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

ReverseResp reverse_of(const std::string& url, uint64_t seq) {
  Result<std::string> r = http_get(url);
  return ReverseResp{r ? std::optional<std::string>(r.value()) : std::nullopt, seq};
}

// The answer is in the channel by the time the repaint is asked for.
TEST(Jobs, PostsItsAnswerThenAsksForARepaint) {
  TileServer server;
  auto [tx, rx] = make_channel<Resp>();
  std::promise<bool> repainted;
  const std::string url = server.base() + "hello";
  ASSERT_TRUE(spawn_job(tx, [&] { repainted.set_value(true); }, [url] { return Resp(reverse_of(url, 7)); }));
  ASSERT_EQ(repainted.get_future().wait_for(5s), std::future_status::ready);
  std::optional<Resp> got = rx.try_recv();
  ASSERT_TRUE(got);
  auto* reverse = std::get_if<ReverseResp>(&*got);
  ASSERT_TRUE(reverse);
  EXPECT_EQ(reverse->seq, 7u);
  EXPECT_EQ(reverse->label, "bonjour");
}

// Many overlapping jobs each post exactly one answer; without a repaint handle, none is asked for.
TEST(Jobs, OverlappingJobsEachPostOneAnswer) {
  TileServer server;
  auto [tx, rx] = make_channel<Resp>();
  const std::string url = server.base() + "hello";
  for (uint64_t seq = 1; seq <= 4; ++seq)
    ASSERT_TRUE(spawn_job(tx, nullptr, [url, seq] { return Resp(reverse_of(url, seq)); }));
  std::vector<uint64_t> seqs;
  ASSERT_TRUE(wait_until([&] {
    for (Resp& r : rx.drain()) seqs.push_back(std::get<ReverseResp>(r).seq);
    return seqs.size() == 4;
  }));
  std::sort(seqs.begin(), seqs.end());
  for (uint64_t i = 0; i < 4; ++i) EXPECT_EQ(seqs[i], i + 1);
  EXPECT_TRUE(wait_until([] { return background_threads() == 0; }));
}

// A job whose receiver went away ends quietly; until it ends it counts as in flight.
TEST(Jobs, CountedInFlightUntilTheyEndEvenWhenNobodyListens) {
  TileServer server;
  const size_t before = background_threads();
  std::atomic<bool> ran{false};
  {
    auto [tx, rx] = make_channel<Resp>();
    const std::string url = server.base() + "stall";
    ASSERT_TRUE(spawn_job(tx, [&] { ran = true; }, [url] { return Resp(reverse_of(url, 1)); }));
    EXPECT_EQ(background_threads(), before + 1);
  }
  ASSERT_TRUE(wait_until([&] { return !server.requests().empty(); }));
  server.stop();  // wakes the stalled answer
  EXPECT_TRUE(wait_until([&] { return background_threads() == before; }));
  EXPECT_TRUE(ran);
}

// The window closing while jobs and tile workers are inside stalled requests: the stop flag aborts
// every transfer, the threads end within the bound, and the process exits with status 0. Run in a
// child process, since the flag stops the network for the rest of the process.
TEST(JobsDeathTest, ShutdownWhileInsideStalledRequestsEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto scenario = [] {
        init_network();
        TileServer server;
        server.fail_all(TileServer::Fault::Stall);
        auto [tx, rx] = make_channel<Resp>();
        const std::string url = server.base() + "stall";
        for (uint64_t seq = 1; seq <= 3; ++seq) spawn_job(tx, nullptr, [url, seq] { return Resp(reverse_of(url, seq)); });
        TileLayer tiles;
        tiles.start_workers(tx, nullptr, TileConfig{server.base(), server.base(), "", {}});
        {
          std::lock_guard lock(tiles.queue->mutex);
          for (uint32_t x = 0; x < 8; ++x) tiles.queue->keys.push_back(TileKey{false, 3, x, 0});
        }
        if (!wait_until([&] { return server.requests().size() >= 5; })) std::exit(2);
        const auto start = Clock::now();
        const bool all = shutdown_network(2s) && tiles.stop_workers(100ms);
        const auto took = Clock::now() - start;
        server.stop();
        std::exit(all && took < 500ms ? 0 : 1);
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "");
}

// The end of the process while every background thread sleeps with nothing to do: tile workers with an
// empty queue, the lanes of a host they downloaded from, a request waiting a minute for its turn. The
// stop flag wakes each of them, and they end within the bound.
TEST(JobsDeathTest, ShutdownEndsSleepingThreadsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto scenario = [] {
        init_network();
        TileServer server;
        auto [tx, rx] = make_channel<Resp>();
        TileLayer tiles;
        tiles.start_workers(tx, nullptr, TileConfig{server.base(), server.base(), "", {}});
        {
          std::lock_guard lock(tiles.queue->mutex);
          tiles.queue->keys.push_back(TileKey{false, 3, 1, 2});
        }
        if (!rx.wait_until(Clock::now() + 5s)) std::exit(2);  // the lanes exist and are idle again
        const std::string service = "http://127.0.0.1:1/paced";
        wait_turn(service, 60s);
        start_background([service] { wait_turn(service, 60s); });
        std::this_thread::sleep_for(200ms);  // every thread asleep
        const auto start = Clock::now();
        const bool all = shutdown_network(2s) && tiles.stop_workers(100ms);
        const auto took = Clock::now() - start;
        std::exit(all && took < 300ms ? 0 : 1);
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "");
}

}  // namespace
