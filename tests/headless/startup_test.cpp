// SPDX-License-Identifier: GPL-3.0-or-later
// Construction of the application from the command line and the environment.
#include <gtest/gtest.h>

#include "support/offline_services.h"
#include "shell/ravelune_app.h"
#include "support/headless_ui.h"
#include "common/utf8.h"

namespace {

TEST(CommandLine, FirstScreenshotOptionFollowedByAPathCounts) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> path;
  } cases[] = {
      {{"ravelune"}, std::nullopt},
      {{"ravelune", "--screenshot"}, std::nullopt},
      {{"ravelune", "--screenshot", "a.png"}, "a.png"},
      {{"ravelune", "--screenshot", "a.png", "--screenshot", "b.png"}, "a.png"},
      {{"ravelune", "--screenshot=a.png"}, std::nullopt},
      {{"ravelune", "-x", "--screenshot", "--screenshot"}, "--screenshot"},
      {{"--screenshot", "first.png"}, "first.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(screenshot_path(c.args), c.path) << c.args.back();
}

TEST(CityVariable, OnlyAnOptionalPlusAndDigitsThatFitIn64Bits) {
  struct Case {
    const char* text;
    std::optional<uint64_t> value;
  } cases[] = {
      {"+3", 3},   {"3", 3},        {"007", 7},          {"-1", std::nullopt},
      {" 3", std::nullopt},         {"3 ", std::nullopt}, {"", std::nullopt},
      {"+", std::nullopt},          {"++3", std::nullopt}, {"99", 99},
      {"18446744073709551615", UINT64_MAX},             {"18446744073709551616", std::nullopt},
      {"3a", std::nullopt},         {"٣", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_city_index(c.text), c.value) << '"' << c.text << '"';
}

TEST(Startup, CityVariablePicksACatalogueEntryWithoutAWelcome) {
  struct Case {
    const char* text;
    size_t index;
  } cases[] = {{"+3", 3}, {"3", 3}, {"-1", 0}, {" 3", 0}, {"", 0}, {"+", 0}, {"99", 0}, {"18446744073709551616", 0}};
  HeadlessUi ui;
  for (const Case& c : cases) {
    auto app = RaveluneApp::create(std::nullopt, StartupEnv{std::string("x"), std::string(c.text)}, offline_services());
    EXPECT_EQ(app->sim.city_index, c.index) << '"' << c.text << '"';
    EXPECT_EQ(app->sim.city.name, app->sim.cities[c.index].name);
    EXPECT_TRUE(app->session.toasts().empty());
    EXPECT_EQ(app->sim.start_node, app->sim.city.places[0].node);
    EXPECT_EQ(app->sim.cur_edge, app->sim.city.nodes[app->sim.start_node].edges[0]);
  }
}

TEST(Startup, DemoVariableChoosesTheOpeningMode) {
  HeadlessUi ui;
  EXPECT_TRUE(RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services())->real_mode);
  EXPECT_FALSE(RaveluneApp::create(std::nullopt, StartupEnv{std::string(""), std::nullopt}, offline_services())->real_mode);
  EXPECT_FALSE(is_valid_utf8("\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
  EXPECT_TRUE(is_valid_utf8("Plan simulé — ×3"));
}

TEST(Startup, InitialValues) {
  HeadlessUi ui;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services());
  EXPECT_EQ(RaveluneApp(offline_services()).sim.rng.state, 0xC0FFEE123456789Bull);
  EXPECT_EQ(app->session.points(), 1240u);
  EXPECT_EQ(app->session.own_reports(), 18u);
  EXPECT_EQ(app->sim.sim_speed, 3.0f);
  EXPECT_EQ(app->sim.zoom, 0.4f);
  EXPECT_EQ(app->sim.next_spawn, 45.0);
  // An interactive start lets the community post up to eight reports, none of them announced.
  EXPECT_LE(app->sim.reports.size(), 8u);
  EXPECT_GE(app->sim.reports.size(), 6u);
  EXPECT_EQ(app->sim.next_report_id, 1u + app->sim.reports.size());
  EXPECT_TRUE(app->session.toasts().empty());
  for (const Report& r : app->sim.reports) {
    EXPECT_LE(r.created, 0.0);
    EXPECT_GE(r.created, -500.0);
  }
  EXPECT_EQ(app->sim.view_center, (Vec2{app->sim.city.width / 2, app->sim.city.height / 2}));
  EXPECT_EQ(app->sim.menu_point, app->sim.view_center);
  EXPECT_FALSE(app->shot);
  EXPECT_EQ(ImGui::GetStyle().ItemSpacing.x, 8.0f);
  EXPECT_EQ(ImGui::GetStyle().ItemSpacing.y, 6.0f);
  EXPECT_EQ(ImGui::GetStyle().FramePadding.x, 10.0f);
  EXPECT_EQ(ImGui::GetStyle().FramePadding.y, 6.0f);
  EXPECT_EQ(app->realmap.rng.state, 0x0BADF00D12345678ull);
  EXPECT_EQ(app->realmap.zoom, 13.0);
}

TEST(LoadCity, KeepsPointsAndClockAndFitsTheCityInTheLastMapRectangle) {
  HeadlessUi ui;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{std::string("x"), std::nullopt}, offline_services());
  app->session.arrived();  // points earned before the city changes
  app->sim.clock = 77;
  app->sim.map_rect = ScreenRect{{340, 0}, {1360, 840}};
  app->sim.query = "eiffel";
  app->sim.load_city(0);
  EXPECT_EQ(app->session.points(), Session::starting_points + Session::arrival_points);
  EXPECT_EQ(app->sim.clock, 77);
  EXPECT_TRUE(app->sim.query.empty());
  float expected = std::clamp(std::min(860.0f / app->sim.city.width, 620.0f / app->sim.city.height), 0.2f, 1.6f);
  EXPECT_FLOAT_EQ(app->sim.zoom, expected);
  app->sim.load_city(7);  // beyond the catalogue: nothing happens
  EXPECT_EQ(app->sim.city_index, 0u);
  EXPECT_EQ(app->session.toasts().size(), 1u);
}

}  // namespace
