// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Note {
  int sender;
  int index;
};

// Values of one sender arrive in the order it sent them, however the senders interleave.
TEST(Channel, ManySendersKeepTheirOwnOrder) {
  constexpr int senders = 8, each = 5000;
  auto [tx, rx] = make_channel<Note>();
  std::vector<std::thread> threads;
  for (int s = 0; s < senders; ++s)
    threads.emplace_back([tx = tx, s] {
      for (int i = 0; i < each; ++i) ASSERT_TRUE(tx.send(Note{s, i}));
    });
  std::vector<int> next(senders, 0);
  int received = 0;
  while (received < senders * each) {
    std::optional<Note> n = rx.try_recv();
    if (!n) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(n->index, next[n->sender]) << "sender " << n->sender;
    ++next[n->sender];
    ++received;
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(rx.try_recv());
}

TEST(Channel, TryRecvAnswersAtOnceWhenEmpty) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_FALSE(rx.try_recv());
  tx.send(1);
  tx.send(2);
  EXPECT_EQ(rx.try_recv(), 1);
  EXPECT_EQ(rx.drain(), std::vector<int>{2});
  EXPECT_FALSE(rx.try_recv());
  EXPECT_TRUE(rx.drain().empty());
}

// Waiting ends as soon as something is sent, at once when something waits already, and at the deadline
// when nothing comes.
TEST(Channel, WaitUntilEndsWithTheFirstValueOrTheDeadline) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  auto [tx, rx] = make_channel<int>();
  auto start = Clock::now();
  EXPECT_FALSE(rx.wait_until(start + 100ms));
  EXPECT_GE(Clock::now() - start, 90ms);
  std::thread sender([tx = tx] {
    std::this_thread::sleep_for(50ms);
    tx.send(7);
  });
  start = Clock::now();
  EXPECT_TRUE(rx.wait_until(start + 20s));
  EXPECT_LT(Clock::now() - start, 10s);
  sender.join();
  EXPECT_TRUE(rx.wait_until(Clock::now())) << "a value waits already";
  EXPECT_EQ(rx.try_recv(), 7);
}

TEST(Channel, SendFailsOnceTheReceiverIsGoneAndValuesOutliveTheSenders) {
  auto [tx, rx] = make_channel<std::string>();
  {
    Sender<std::string> copy = tx;
    EXPECT_TRUE(copy.send("a"));
  }
  EXPECT_TRUE(tx.send("b"));
  tx = Sender<std::string>();
  EXPECT_EQ(rx.drain(), (std::vector<std::string>{"a", "b"}));

  auto [tx2, rx2] = make_channel<int>();
  Sender<int> kept = tx2;
  { Receiver<int> gone = std::move(rx2); }
  EXPECT_FALSE(kept.send(1));
  EXPECT_FALSE(Sender<int>().send(1));
}

}  // namespace
