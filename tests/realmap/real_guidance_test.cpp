// SPDX-License-Identifier: GPL-3.0-or-later
// The real drive's spoken guidance, without any window: a drive along a meridian with a motorway exit
// half-way hears it long then short, once each, then the arrival.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "realmap/real_map.h"
#include "support/meridian_route.h"
#include "support/offline_services.h"
#include "voice/recording_sink.h"

namespace {

std::vector<std::string> heard_on_the_way(float sim_speed) {
  RouteInfo route = meridian_route(3000);
  route.steps.resize(3);
  route.steps[0].text = "Partez sur la route";
  route.steps[1].text = "Prenez la sortie 12 vers A 6", route.steps[1].at = 1500, route.steps[1].turn = Turn::SlightRight;
  route.steps[1].ref = "A 6", route.steps[1].exit = "12";
  route.steps[2].text = "Vous êtes arrivé à destination", route.steps[2].at = 3000, route.steps[2].turn = Turn::Arrive;
  for (Step& s : route.steps) s.speed = 10;
  Session session;
  RealMap rm(offline_services(), session);
  RecordingSink sink;
  rm.voice = &sink;
  rm.sim_speed = sim_speed;
  rm.set_routes({route});
  rm.selected = 0;
  rm.start_nav();
  EXPECT_TRUE(rm.nav);
  rm.reports.clear();     // no report on the itinerary…
  rm.next_report = 1e12;  // …nor on the way
  for (int i = 0; i < 60 * 3600 && rm.nav; ++i) rm.advance(1.0f / 60);
  for (int i = 0; i < 600; ++i) rm.advance(1.0f / 60);  // what waits is said
  std::vector<std::string> out;
  for (const RecordingSink::Heard& h : sink.heard) out.push_back(h.sentence);
  return out;
}

TEST(RealGuidance, TheExitLongThenShortOnceThenTheArrival) {
  const std::vector<std::string> said = heard_on_the_way(1);
  ASSERT_EQ(said.size(), 5u);
  EXPECT_EQ(said[0], "Dans 300 mètres, prenez la sortie 12 vers A 6");
  EXPECT_EQ(said[1], "Prenez la sortie 12");
  EXPECT_EQ(said[2], "Dans 300 mètres, vous arrivez à destination");
  EXPECT_EQ(said[3], "Vous arrivez à destination");
  EXPECT_EQ(said[4], "Vous êtes arrivé à destination");
  EXPECT_EQ(heard_on_the_way(10),
            (std::vector<std::string>{"Prenez la sortie 12", "Vous arrivez à destination", "Vous êtes arrivé à destination"}));
}

}  // namespace
