// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/pacing.h"
#include "realmap/real_map.h"
#include "support/headless_ui.h"
#include "support/service_stubs.h"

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

// A request whose connection took long: the next turn counts from when it left, not from its turn. Only
// the thread given the turn has a say, and only once.
TEST(Pacing, TheGapRunsFromWhenTheRequestLeft) {
  const milliseconds gap(100);
  const std::string service = "http://pacing.test/d";
  wait_turn(service, gap);
  std::this_thread::sleep_for(milliseconds(80));  // its connection being made
  const auto left = clock_type::now();
  note_request_sent();
  note_request_ended();  // answered at once
  clock_type::time_point next;
  std::thread([&] {
    note_request_sent();  // a thread without a turn, as a tile download
    wait_turn(service, gap);
    next = clock_type::now();
  }).join();
  EXPECT_GE(next - left, gap);
  EXPECT_LT(next - left, gap + milliseconds(60));

  std::this_thread::sleep_for(milliseconds(200));
  note_request_sent();  // said already: the turn after this one is not pushed back
  const auto start = clock_type::now();
  wait_turn(service, gap);
  EXPECT_LT(clock_type::now() - start, milliseconds(20));
}

std::vector<clock_type::time_point> arrivals(const std::vector<ServiceStubs::Request>& requests) {
  std::vector<clock_type::time_point> at;
  for (const ServiceStubs::Request& r : requests) at.push_back(r.at);
  std::sort(at.begin(), at.end());
  return at;
}

// Searches, a reverse lookup and route requests fired in a row by the real map, each on its own thread:
// at the stand-in, which notes when each one arrives, no two to the same service come closer than a
// second, however late a thread set off after its turn was due.
// Requests no newer one overtakes (one mode each: any request overtakes the same mode's others): a second
// apart at the server.
TEST(Pacing, GeocoderAndRouterRequestsArriveAtLeastASecondApart) {
  ServiceStubs stubs;
  Session session;
  std::vector<std::unique_ptr<RealMap>> modes;
  for (int i = 0; i < 7; ++i) {
    modes.push_back(std::make_unique<RealMap>(stubs.urls(), session));
    modes.back()->repaint = [] {};
  }
  const PlaceHit louvre{"Musée du Louvre", "", "museum", world_from_lon_lat(2.337644, 48.8606111)};
  for (int i = 0; i < 3; ++i) {
    modes[i]->query = "Louvre " + std::to_string(i);
    modes[i]->do_search();
    modes[i + 3]->request_route(louvre);
  }
  modes[6]->reverse(world_from_lon_lat(2.35, 48.86));
  std::vector<ServiceStubs::Request> geocoder, router;
  for (const auto end = clock_type::now() + std::chrono::seconds(10); clock_type::now() < end;
       std::this_thread::sleep_for(milliseconds(10))) {
    geocoder = stubs.requests_to("/search");
    for (ServiceStubs::Request& r : stubs.requests_to("/reverse")) geocoder.push_back(std::move(r));
    router = stubs.requests_to("/routed-car/");
    if (geocoder.size() == 4 && router.size() == 3) break;
  }
  ASSERT_EQ(geocoder.size(), 4u);
  ASSERT_EQ(router.size(), 3u);
  std::sort(geocoder.begin(), geocoder.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  for (const auto& [service, at] : {std::pair{"geocoder", arrivals(geocoder)}, std::pair{"router", arrivals(router)}})
    for (size_t i = 1; i < at.size(); ++i)
      EXPECT_GE(at[i] - at[i - 1], milliseconds(1000)) << service << " " << i;
}

// Clicks faster than the pace: the lookups they overtake are never sent, so the last one's answer comes
// a second after the first instead of a second per click.
TEST(Pacing, RequestsOvertakenWhileWaitingAreNeverSent) {
  ServiceStubs stubs;
  Session session;
  RealMap rm{stubs.urls(), session};
  NullHost host;
  rm.repaint = [] {};
  const auto start = clock_type::now();
  for (int i = 0; i < 5; ++i) rm.reverse(world_from_lon_lat(2.35 + 0.001 * i, 48.86));
  rm.query = "Louvre";
  rm.do_search();
  for (const auto end = clock_type::now() + std::chrono::seconds(10); clock_type::now() < end && rm.searching;
       std::this_thread::sleep_for(milliseconds(10)))
    rm.handle_responses(host);
  EXPECT_FALSE(rm.searching);
  EXPECT_EQ(rm.hits.size(), 3u);
  EXPECT_LT(clock_type::now() - start, milliseconds(2500));
  std::this_thread::sleep_for(milliseconds(1500));  // anything still on its way would have left by now
  EXPECT_LE(stubs.requests_to("/reverse").size(), 1u);  // the first, if it left before the second click
  EXPECT_EQ(stubs.requests_to("/search").size(), 1u);

  // An overtaken route request is dropped in the same way.
  const PlaceHit louvre{"Musée du Louvre", "", "museum", world_from_lon_lat(2.337644, 48.8606111)};
  for (int i = 0; i < 3; ++i) rm.request_route(louvre);
  for (const auto end = clock_type::now() + std::chrono::seconds(10); clock_type::now() < end && rm.routing;
       std::this_thread::sleep_for(milliseconds(10)))
    rm.handle_responses(host);
  EXPECT_EQ(rm.routes().size(), 2u);
  std::this_thread::sleep_for(milliseconds(1500));
  const size_t routes_sent = stubs.requests_to("/routed-car/").size();  // perhaps the first, then the last
  EXPECT_GE(routes_sent, 1u);
  EXPECT_LE(routes_sent, 2u);
}

// One request at a time: a turn waits for the previous request to end, however long that takes beyond
// the gap, and comes at once when it ends (aborted, as an overtaken request is).
TEST(Pacing, ATurnWaitsUntilThePreviousRequestHasEnded) {
  const milliseconds gap(50);
  const std::string service = "http://pacing.test/e";
  wait_turn(service, gap);
  note_request_sent();
  clock_type::time_point ended, next;
  std::thread later([&] {
    wait_turn(service, gap);
    next = clock_type::now();
  });
  std::this_thread::sleep_for(milliseconds(300));  // the answer takes long
  ended = clock_type::now();
  note_request_ended();
  later.join();
  EXPECT_GE(next, ended);
  EXPECT_LT(next - ended, milliseconds(40));

  // A request that never left (its connection failed) holds nobody up.
  wait_turn(service, gap);
  note_request_ended();
  const auto start = clock_type::now();
  wait_turn(service, gap);
  EXPECT_LT(clock_type::now() - start, gap + milliseconds(40));
}

TEST(Pacing, AnotherServiceDoesNotWait) {
  wait_turn("http://pacing.test/b", milliseconds(500));
  const auto start = clock_type::now();
  wait_turn("http://pacing.test/c", milliseconds(500));
  EXPECT_LT(clock_type::now() - start, milliseconds(100));
}

}  // namespace
