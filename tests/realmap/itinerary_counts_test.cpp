// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "realmap/itinerary_counts.h"
#include "realmap/real_map.h"
#include "services/route_geometry.h"
#include "support/meridian_route.h"

namespace {

GeoReport report_at(const RouteInfo& r, double metres, uint32_t id) {
  return GeoReport{"Karim", point_at(r, metres).pos, 0, id, 0, ReportKind::Jam};
}

// The counts are kept between frames, so each change of the itineraries or the reports must show in them.
TEST(ItineraryCounts, FollowTheReportsAndTheItinerariesAsTheyChange) {
  ItineraryCounts counts;
  uint64_t version = 1;  // the list's, one more at each change
  std::vector<RouteInfo> routes = {meridian_route(3000), shifted_east(meridian_route(3000), 800)};
  std::vector<GeoReport> reports = {report_at(routes[0], 500, 1), report_at(routes[0], 1500, 2),
                                    report_at(routes[1], 900, 3)};
  EXPECT_EQ(counts.of(routes, version, reports), (std::vector<size_t>{2, 1}));

  reports.push_back(report_at(routes[1], 2000, 4));  // a new report
  EXPECT_EQ(counts.of(routes, version, reports), (std::vector<size_t>{2, 2}));

  reports.erase(reports.begin());  // one expired or removed
  EXPECT_EQ(counts.of(routes, version, reports), (std::vector<size_t>{1, 2}));

  reports[0] = report_at(routes[1], 100, 9);  // as many reports, another one among them
  EXPECT_EQ(counts.of(routes, version, reports), (std::vector<size_t>{0, 3}));

  routes = {shifted_east(meridian_route(3000), 800)};  // other itineraries
  ++version;
  EXPECT_EQ(counts.of(routes, version, reports), (std::vector<size_t>{3}));

  const RouteInfo west = meridian_route(3000);
  routes[0] = west;  // copied into the same storage: as many points, as long, as slow, another line
  ++version;
  EXPECT_EQ(counts.of(routes, version, reports), (std::vector<size_t>{0}));

  routes.clear();
  ++version;
  EXPECT_TRUE(counts.of(routes, version, reports).empty());
}

// The map's own list: every change goes through an operation that gives the counts a new version.
TEST(ItineraryCounts, FollowTheMapsItinerariesThroughItsOperations) {
  Session session;
  RealMap rm(ServiceUrls{}, session);
  const RouteInfo west = meridian_route(3000), east = shifted_east(meridian_route(3000), 800);
  rm.reports = {report_at(west, 500, 1), report_at(west, 1500, 2)};
  rm.set_routes({west});
  EXPECT_EQ(rm.reports_on_itineraries(), (std::vector<size_t>{2}));
  rm.set_routes({east});  // the same storage may hold it
  EXPECT_EQ(rm.reports_on_itineraries(), (std::vector<size_t>{0}));
  rm.clear_routes();
  EXPECT_TRUE(rm.reports_on_itineraries().empty());
}

}  // namespace
