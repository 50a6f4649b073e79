// SPDX-License-Identifier: GPL-3.0-or-later
// The card a click on a report pin opens, on both maps, through whole headless frames: the alert card's
// answers with their points and toasts, each given once; the user's own report taken back without points.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "kit/paint.h"
#include "support/app_ui.h"

namespace {

// One map, the view centred on a report so that its pin's head stands 16 points above the map's centre.
struct PinnedMap {
  const char* name;
  StartupEnv env;
  const char* card;
  // Puts a jam of Karim's, or of the user's own, at the view's centre; returns its id.
  std::function<uint32_t(RaveluneApp&, bool mine)> pin;
  // The report's thanks; none once it is gone.
  std::function<std::optional<uint32_t>(RaveluneApp&, uint32_t id)> thanks;
  std::function<ScreenRect(RaveluneApp&)> map;
};

template <class Reports>
std::optional<uint32_t> thanks_of(const Reports& reports, uint32_t id) {
  for (const auto& r : reports)
    if (r.id == id) return r.thanks;
  return std::nullopt;
}

const PinnedMap maps[] = {
    {"city", simulated_city(), "pincard",
     [](RaveluneApp& app, bool mine) {
       SimCity& sim = app.sim;
       sim.reports.clear();
       const size_t edge = sim.city.edges.size() / 2;
       if (mine)
         sim.add_my_report(ReportKind::Jam, edge, 0.5f);
       else
         sim.push_report(ReportKind::Jam, edge, "Karim", 0.5f, 0);
       sim.view_center = sim.report_pos(sim.reports.back());
       sim.follow = false;
       return sim.reports.back().id;
     },
     [](RaveluneApp& app, uint32_t id) { return thanks_of(app.sim.reports, id); },
     [](RaveluneApp& app) { return app.sim.map_rect; }},
    {"real map", StartupEnv{}, "real-pincard",
     [](RaveluneApp& app, bool mine) {
       RealMap& rm = app.realmap;
       rm.reports.clear();
       const WorldPoint at = world_from_lon_lat(2.3400, 48.8600);
       if (mine)
         rm.add_my_report(ReportKind::Jam, at);
       else
         rm.push_report(ReportKind::Jam, at, "Karim", 0);
       rm.view_center = at;
       rm.follow = false;
       return rm.reports.back().id;
     },
     [](RaveluneApp& app, uint32_t id) { return thanks_of(app.realmap.reports, id); },
     [](RaveluneApp& app) { return app.realmap.map_rect; }},
};

ImVec2 pin_head(const ScreenRect& map) { return (map.min + map.max) * 0.5f + ImVec2(0, -16); }

// Opens the card of the pin under the map's centre; false when it did not show.
bool open_card(AppUi& a, const PinnedMap& m) {
  a.click_at(pin_head(m.map(*a.app)));
  a.run(2);  // an auto-sized card finds its size in its first frame
  return window_shown(m.card);
}

const std::string& last_toast(const AppUi& a) { return a.app->session.toasts().back().text; }

TEST(PinCard, AnswersGiveTheAlertsPointsAndToastsOnceEach) {
  for (const PinnedMap& m : maps) {
    AppUi a(m.env);
    a.run();
    const uint32_t id = m.pin(*a.app, false);
    a.run();
    ASSERT_TRUE(open_card(a, m)) << m.name;
    for (const char* answer : {"Merci", "Toujours là", "Plus là"}) EXPECT_TRUE(a.ui.probe.items.count(answer)) << m.name;
    EXPECT_FALSE(a.ui.probe.items.count("Retirer mon signalement")) << m.name;
    const uint32_t points = a.app->session.points();
    const uint32_t thanks = *m.thanks(*a.app, id);

    ASSERT_TRUE(a.click("Merci"));
    EXPECT_EQ(m.thanks(*a.app, id), thanks + 1) << m.name;
    EXPECT_EQ(a.app->session.points(), points) << m.name;
    EXPECT_EQ(last_toast(a), "Vous avez remercié Karim") << m.name;
    ASSERT_TRUE(a.click("Toujours là"));
    EXPECT_EQ(a.app->session.points(), points + 2) << m.name;
    EXPECT_EQ(last_toast(a), "Merci pour la confirmation · +2 points") << m.name;

    // Both answers given: the card still shows them, and they are not given again.
    const size_t toasts = a.app->session.toasts().size();
    ASSERT_TRUE(a.click("Merci"));
    ASSERT_TRUE(a.click("Toujours là"));
    EXPECT_EQ(m.thanks(*a.app, id), thanks + 1) << m.name;
    EXPECT_EQ(a.app->session.points(), points + 2) << m.name;
    EXPECT_EQ(a.app->session.toasts().size(), toasts) << m.name;
    EXPECT_TRUE(window_shown(m.card)) << m.name;

    ASSERT_TRUE(a.click("Plus là"));
    EXPECT_FALSE(m.thanks(*a.app, id)) << m.name;
    EXPECT_EQ(a.app->session.points(), points + 4) << m.name;
    EXPECT_EQ(last_toast(a), "Signalement retiré · +2 points") << m.name;
    a.run();
    EXPECT_FALSE(window_shown(m.card)) << m.name;
  }
}

TEST(PinCard, TheUsersOwnReportIsTakenBackWithoutPoints) {
  for (const PinnedMap& m : maps) {
    AppUi a(m.env);
    a.run();
    const uint32_t id = m.pin(*a.app, true);
    a.run();
    ASSERT_TRUE(open_card(a, m)) << m.name;
    EXPECT_TRUE(a.ui.probe.has_text("Signalé par Vous · à l'instant · 0 merci")) << m.name;
    for (const char* answer : {"Merci", "Toujours là", "Plus là"}) EXPECT_FALSE(a.ui.probe.items.count(answer)) << m.name;
    const uint32_t points = a.app->session.points();
    ASSERT_TRUE(a.click("Retirer mon signalement"));
    EXPECT_FALSE(m.thanks(*a.app, id)) << m.name;
    EXPECT_EQ(a.app->session.points(), points) << m.name;
    EXPECT_EQ(last_toast(a), "Signalement retiré") << m.name;
    a.run();
    EXPECT_FALSE(window_shown(m.card)) << m.name;
  }
}

TEST(PinCard, EscapeOrAClickOffThePinsClosesIt) {
  for (const PinnedMap& m : maps) {
    AppUi a(m.env);
    a.run();
    m.pin(*a.app, false);
    a.run();
    ASSERT_TRUE(open_card(a, m)) << m.name;
    a.ui.key(ImGuiKey_Escape, true);
    a.run();
    a.ui.key(ImGuiKey_Escape, false);
    a.run();
    EXPECT_FALSE(window_shown(m.card)) << m.name;
    ASSERT_TRUE(open_card(a, m)) << m.name;
    a.click_at(pin_head(m.map(*a.app)) + ImVec2(-200, 150));
    a.run();
    EXPECT_FALSE(window_shown(m.card)) << m.name;
  }
}

}  // namespace
