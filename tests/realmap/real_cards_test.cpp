// SPDX-License-Identifier: GPL-3.0-or-later
// The cards over the real map through whole headless frames: when each shows and where, and what its
// controls do; plus the side panel's navigation section. Tiles come from a loopback stand-in; drives run
// on hand-made itineraries, held still unless a test lets the clock run.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "community/format.h"
#include "kit/paint.h"
#include "shell/ravelune_app.h"
#include "kit/widgets.h"
#include "kit/imgui_color.h"
#include "services/route_geometry.h"
#include "support/app_ui.h"
#include "support/card_placement.h"
#include "support/headless_ui.h"
#include "support/meridian_route.h"
#include "support/offline_services.h"
#include "support/tile_server.h"
#include "common/utf8.h"

namespace {

class RealCards : public ::testing::Test {
 protected:
  TileServer tiles;
  HeadlessUi ui;
  // Geocoder and router point where nothing listens: these tests never wait for them.
  std::unique_ptr<RaveluneApp> app =
      RaveluneApp::create(std::nullopt, StartupEnv{}, offline_services_with_tiles(tiles.base()));
  HeadlessUi::Frame frame = [this](const FrameContext& f) { app->ui(f); };

  void SetUp() override { run(); }

  RealMap& rm() { return app->realmap; }
  void run(int n = 1) { ui.frames(n, frame); }
  bool click(std::string_view text) { return ui.click(text, frame); }
  bool shows(std::string_view text) const { return ui.probe.has_text(text); }
  ImVec2 centre_of(std::string_view text) const {
    const ScreenRect r = ui.probe.items.at(std::string(text));
    return (r.min + r.max) * 0.5f;
  }
  // The button's press and release at `p`, on two frames.
  void press_at(ImVec2 p) {
    ui.mouse_to(p);
    ui.mouse_button(0, true);
    run();
    ui.mouse_button(0, false);
    run();
  }

  // A drive from the user's position, held still; two frames let the auto-sized cards find their size.
  void drive(RouteInfo route, double progress) {
    rm().set_routes({std::move(route)});
    rm().dest = PlaceHit{"Tour Eiffel", "", "", world_from_lon_lat(2.2945, 48.8584)};
    rm().start_nav();
    ASSERT_TRUE(rm().nav);
    rm().nav->progress = progress;
    rm().sim_speed = 0;
    run(2);
  }
  GeoReport& report_ahead(ReportKind kind, double metres, const char* author) {
    const RouteInfo& route = rm().nav->route;
    rm().reports.push_back(GeoReport{author, point_at(route, rm().nav->progress + metres).pos, rm().clock - 240,
                                     rm().next_report_id++, 3, kind});
    return rm().reports.back();
  }
};

RouteInfo with_steps(RouteInfo r, std::vector<Step> steps) {
  r.steps = std::move(steps);
  return r;
}

// Where the card's pivot lies on screen: the card's position.
ImVec2 anchor(const char* id, ImVec2 pivot) {
  ImGuiWindow* w = ImGui::FindWindowByName(id);
  if (!w) return ImVec2(-1, -1);
  return ImVec2(w->Pos.x + w->Size.x * pivot.x, w->Pos.y + w->Size.y * pivot.y);
}

ImVec2 size_of(const char* id) {
  ImGuiWindow* w = ImGui::FindWindowByName(id);
  return w ? w->Size : ImVec2(-1, -1);
}

void expect_at(const char* id, ImVec2 pivot, ImVec2 expected) {
  ASSERT_TRUE(window_shown(id)) << id;
  const ImVec2 a = anchor(id, pivot);
  EXPECT_NEAR(a.x, expected.x, 1.0) << id;
  EXPECT_NEAR(a.y, expected.y, 1.0) << id;
}

TEST_F(RealCards, EachCardShowsWhenItsConditionHoldsAtItsPlace) {
  // The map lies right of the 360-point side panel: m0 (360, 0), m1 (1360, 840), centre (860, 420).
  run();
  ASSERT_EQ(rm().map_rect.min.x, 360);
  expect_at("real-zoom", ImVec2(0, 0), ImVec2(1298, 16));
  expect_at("real-layers", ImVec2(0, 1), ImVec2(376, 824));
  for (const char* id : {"real-toasts", "real-banner", "real-alert", "real-speed", "real-trip", "real-reportmenu"})
    EXPECT_FALSE(window_shown(id)) << id;

  rm().session.toast("Bonjour", rgb(34, 110, 230), 5.0);
  run(2);
  expect_at("real-toasts", ImVec2(0.5f, 1), ImVec2(860, 816));

  drive(with_steps(meridian_route(3000), {Step{"Partez", 0, 10, Turn::Straight}, Step{"Tournez", 800, 10, Turn::Left}}),
        200);
  expect_at("real-toasts", ImVec2(0.5f, 1), ImVec2(860, 728));
  expect_at("real-banner", ImVec2(0, 0), ImVec2(376, 16));
  expect_at("real-speed", ImVec2(0, 0), ImVec2(1260, 720));
  EXPECT_EQ(size_of("real-speed").x, 84);
  EXPECT_EQ(size_of("real-speed").y, 84);
  expect_at("real-trip", ImVec2(0.5f, 1), ImVec2(860, 824));
  EXPECT_FALSE(window_shown("real-alert"));

  const uint32_t id = report_ahead(ReportKind::Jam, 300, "Nadia").id;
  rm().report_menu_open = true;
  run(2);
  expect_at("real-alert", ImVec2(0, 0), ImVec2(376, 152));
  expect_at("real-reportmenu", ImVec2(0.5f, 0.5f), ImVec2(860, 420));

  // No step ahead, the report answered: no banner, no alert; the other trip cards stay.
  rm().nav->progress = 900;
  rm().session.set_handled(Board::RealMap, id);
  rm().report_menu_open = false;
  run();
  for (const char* window : {"real-banner", "real-alert", "real-reportmenu"}) EXPECT_FALSE(window_shown(window)) << window;
  for (const char* window : {"real-speed", "real-trip"}) EXPECT_TRUE(window_shown(window)) << window;

  rm().stop_nav();
  run();
  for (const char* window : {"real-speed", "real-trip"}) EXPECT_FALSE(window_shown(window)) << window;
}

TEST_F(RealCards, ZoomStepsByOneWithinThreeAndNineteenAndRecentreRaisesALowZoom) {
  struct Case {
    const char* control;
    double from, to;
  } cases[] = {{"+", 18.5, 19}, {"+", 12.25, 13.25}, {"−", 3.5, 3}, {"−", 10, 9},
               {"real-recentre", 15, 15}, {"real-recentre", 14.9, 16}};
  for (const Case& c : cases) {
    rm().zoom = c.from;
    rm().follow = false;
    rm().view_center = rm().me;
    ASSERT_TRUE(click(c.control));
    EXPECT_EQ(rm().zoom, c.to) << c.control << " from " << c.from;
    EXPECT_EQ(rm().follow, std::string_view(c.control) == "real-recentre") << c.control;
    EXPECT_EQ(rm().view_center, rm().me);
  }
  // Recentring brings the view to the position over the next frames.
  rm().view_center = world_from_lon_lat(2.30, 48.87);
  rm().follow = false;
  const double away = ground_distance(rm().view_center, rm().me);
  ASSERT_TRUE(click("real-recentre"));
  run(120);
  EXPECT_LT(ground_distance(rm().view_center, rm().me), away * 0.001);
}

TEST_F(RealCards, TheLayerTileOffersTheOtherLayerAndSwitchesToIt) {
  run();
  EXPECT_TRUE(shows("Satellite"));
  EXPECT_FALSE(shows("Plan"));
  ASSERT_TRUE(click("real-layers"));
  EXPECT_TRUE(rm().satellite);
  run();
  EXPECT_TRUE(shows("Plan"));
  EXPECT_FALSE(shows("Satellite"));
  EXPECT_TRUE(shows("Imagerie © Esri · Itinéraires © OSRM / OpenStreetMap"));
  ASSERT_TRUE(click("real-layers"));
  EXPECT_FALSE(rm().satellite);
  run();
  EXPECT_TRUE(shows("Satellite"));
}

TEST_F(RealCards, TheBannerShowsTheNextStepAndTheFirst60CharactersOfTheOneAfter) {
  const std::string long_text = "Au rond-point, prenez la 3e sortie vers l'Avenue du Général-Leclerc (Hôtel)";  // 75
  const std::string first_60 = "Au rond-point, prenez la 3e sortie vers l'Avenue du Général-";
  drive(with_steps(meridian_route(3000), {Step{"Partez sur Rue de Rivoli", 0, 10, Turn::Straight},
                                          Step{"Tournez à droite sur Rue de l'Hôpital", 300, 10, Turn::Right},
                                          Step{long_text, 600, 10, Turn::Right}}),
        100);
  ASSERT_TRUE(window_shown("real-banner"));
  EXPECT_TRUE(shows("200 m"));
  EXPECT_TRUE(shows("Tournez à droite sur Rue de l'Hôpital"));
  EXPECT_TRUE(shows("Ensuite"));
  EXPECT_TRUE(shows(first_60 + "…"));  // the cut is marked
  EXPECT_FALSE(shows(long_text));

  // Only one step left: shown whole, and no "Ensuite" row.
  rm().nav->progress = 450;
  run();
  EXPECT_TRUE(shows("150 m"));
  EXPECT_TRUE(shows(long_text));
  EXPECT_FALSE(shows("Ensuite"));
}

TEST_F(RealCards, TheAlertsThreeAnswers) {
  drive(meridian_route(5000), 1000);
  GeoReport& jam = report_ahead(ReportKind::Jam, 300, "Nadia");
  const uint32_t jam_id = jam.id;
  run(2);
  ASSERT_TRUE(window_shown("real-alert"));
  EXPECT_TRUE(shows("Embouteillage à 300 m"));
  EXPECT_TRUE(shows("Signalé par Nadia · il y a 4 min · 3 mercis"));
  ASSERT_TRUE(click("Merci"));
  EXPECT_EQ(rm().reports[0].thanks, 4u);
  EXPECT_TRUE(rm().session.handled(Board::RealMap, jam_id));
  EXPECT_EQ(rm().session.points(), 1240u);
  run();
  EXPECT_FALSE(window_shown("real-alert"));

  const uint32_t danger = report_ahead(ReportKind::Danger, 400, "Hugo").id;
  run(2);
  EXPECT_TRUE(shows("Danger à 400 m"));
  ASSERT_TRUE(click("Toujours là"));
  EXPECT_TRUE(rm().session.handled(Board::RealMap, danger));
  EXPECT_EQ(rm().reports.size(), 2u);
  EXPECT_EQ(rm().session.points(), 1242u);

  report_ahead(ReportKind::Police, 500, "Inès");
  run(2);
  EXPECT_TRUE(shows("Police à 500 m"));
  ASSERT_TRUE(click("Plus là"));
  EXPECT_EQ(rm().reports.size(), 2u);
  EXPECT_EQ(rm().session.points(), 1244u);
  run();
  EXPECT_FALSE(window_shown("real-alert"));
}

TEST_F(RealCards, TheTripBarShowsWhatIsLeftAndArreterStopsTheDrive) {
  const RouteInfo route = meridian_route(6000, 600);
  drive(route, 1800);
  rm().nav->speed = 31.6f;
  run();
  EXPECT_TRUE(shows("32"));
  EXPECT_TRUE(shows(rm().nav_arrival_time()));
  EXPECT_TRUE(shows("arrivée"));
  EXPECT_TRUE(shows("7 min"));  // 4,200 m of 6,000 in 600 s
  EXPECT_TRUE(shows("4,2 km"));
  const float wide = size_of("real-trip").x;

  // The bar is min(w − 260, 540) wide inside its margins: 540 on a 1000-point map, 480 on a 740-point one.
  ImGui::GetIO().DisplaySize = ImVec2(1100, 840);
  run(2);
  EXPECT_EQ(rm().map_rect.width(), 740);
  EXPECT_EQ(wide - size_of("real-trip").x, 60);
  ImGui::GetIO().DisplaySize = ImVec2(1360, 840);
  run(2);

  const WorldPoint car = point_at(route, 1800).pos;
  ASSERT_TRUE(click("Arrêter"));
  EXPECT_TRUE(rm().nav);  // asked once
  run(30);
  EXPECT_EQ(ui.probe.items.at("Appuyez encore pour arrêter").width(), 90);  // the same button, two lines
  ASSERT_TRUE(click("Appuyez encore pour arrêter"));
  EXPECT_FALSE(rm().nav);
  EXPECT_EQ(rm().me, car);
  EXPECT_TRUE(rm().routes().empty());
  EXPECT_FALSE(rm().follow);
  EXPECT_FALSE(rm().arrival);
  run();
  EXPECT_FALSE(window_shown("real-trip"));
}

TEST_F(RealCards, TheReportMenuPostsAtTheCarDuringADriveAndAtThePositionOtherwise) {
  const RouteInfo route = meridian_route(5000);
  drive(route, 800);
  ASSERT_TRUE(click("Signaler"));
  EXPECT_TRUE(rm().report_menu_open);
  run(2);
  ASSERT_TRUE(window_shown("real-reportmenu"));
  ASSERT_TRUE(click("Police"));
  EXPECT_FALSE(rm().report_menu_open);
  ASSERT_EQ(rm().reports.size(), 1u);
  EXPECT_EQ(rm().reports[0].pos, point_at(route, 800).pos);
  EXPECT_EQ(rm().reports[0].author, "Vous");
  EXPECT_EQ(rm().reports[0].kind, ReportKind::Police);
  EXPECT_EQ(rm().session.points(), 1250u);

  // "Signaler" twice leaves it closed.
  ASSERT_TRUE(click("Signaler"));
  run();
  ASSERT_TRUE(click("Signaler"));
  EXPECT_FALSE(rm().report_menu_open);

  rm().stop_nav();
  rm().me = world_from_lon_lat(2.3400, 48.8600);
  rm().report_menu_open = true;
  run(2);
  ASSERT_TRUE(click("Accident"));
  ASSERT_EQ(rm().reports.size(), 2u);
  EXPECT_EQ(rm().reports[1].pos, rm().me);
  EXPECT_FALSE(rm().report_menu_open);

  rm().report_menu_open = true;
  run(2);
  ASSERT_TRUE(click("Annuler"));
  EXPECT_FALSE(rm().report_menu_open);
  EXPECT_EQ(rm().reports.size(), 2u);
}

TEST_F(RealCards, DemarrerOpensTheNavigationSectionWithTheNextSevenSteps) {
  std::vector<Step> steps;
  for (int i = 0; i < 10; ++i)
    steps.push_back(Step{"Étape " + std::to_string(i), 100.0 * i, 10, i % 2 ? Turn::Left : Turn::Right});
  rm().set_routes({with_steps(meridian_route(2000, 240), steps)});
  rm().dest = PlaceHit{"Tour Eiffel", "", "", world_from_lon_lat(2.2945, 48.8584)};
  run();
  ASSERT_TRUE(click("Démarrer"));
  ASSERT_TRUE(rm().nav);
  rm().sim_speed = 0;
  rm().nav->progress = 150;
  run();
  EXPECT_TRUE(shows("En route vers Tour Eiffel"));
  const Remaining<double> left = rm().nav_remaining();
  EXPECT_TRUE(shows(fmt_dist(static_cast<float>(left.distance)) + " restants · " +
                    fmt_dur(static_cast<float>(left.time)) + " · arrivée " + rm().nav_arrival_time()));
  EXPECT_TRUE(shows("Prochaines étapes"));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(shows("Étape " + std::to_string(i)), i >= 2 && i <= 8) << i;
  EXPECT_TRUE(shows("50 m"));  // Étape 2, 50 m ahead
  EXPECT_FALSE(ui.probe.items.count("Rechercher"));
  EXPECT_FALSE(ui.probe.items.count("real-city"));

  const WorldPoint car = rm().car_position();
  run(30);  // past a double click
  ASSERT_TRUE(click("Arrêter la navigation"));
  EXPECT_TRUE(rm().nav);  // asked once
  run(30);
  ASSERT_TRUE(click("Appuyez encore pour arrêter"));
  EXPECT_FALSE(rm().nav);
  EXPECT_EQ(rm().me, car);
  EXPECT_TRUE(rm().routes().empty());
  EXPECT_FALSE(rm().follow);
  run();
  EXPECT_TRUE(ui.probe.items.count("Rechercher"));
}

bool contains(const ScreenRect& r, ImVec2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

// The second click of a double click on "Démarrer" lands on "Arrêter la navigation", which takes its place:
// it takes no click yet, and the drive goes on.
TEST_F(RealCards, ADoubleClickOnDemarrerLeavesTheDriveRunning) {
  std::vector<Step> steps;
  for (int i = 0; i < 4; ++i) steps.push_back(Step{"Étape " + std::to_string(i), 100.0 * i, 10, Turn::Left});
  rm().set_routes({with_steps(meridian_route(2000, 240), steps)});
  rm().dest = PlaceHit{"Tour Eiffel", "", "", world_from_lon_lat(2.2945, 48.8584)};
  run();
  const ImVec2 p = centre_of("Démarrer");
  ui.mouse_to(p);
  run();
  press_at(p);
  ASSERT_TRUE(rm().nav);
  run(4);
  ASSERT_TRUE(contains(ui.probe.items.at("Arrêter la navigation"), p));
  press_at(p);  // 0.1 s after the first press
  run(60);
  EXPECT_TRUE(rm().nav);
  EXPECT_TRUE(shows("En route vers Tour Eiffel"));
}

// Both stop buttons, the panel's and the trip bar's: the first press asks, and only a second one within
// 3 s (once a double click is over) stops the drive.
TEST_F(RealCards, StopButtonsStopOnlyOnASecondPressWithinThreeSeconds) {
  const struct {
    const char* button;
    double second_press;  // seconds after the first
    bool stops;
  } cases[] = {
      {"Arrêter la navigation", 1.0, true}, {"Arrêter la navigation", 4.0, false},
      {"Arrêter la navigation", 0.1, false},  // a double click
      {"Arrêter", 1.0, true},  {"Arrêter", 4.0, false}, {"Arrêter", 0.1, false},
  };
  for (const auto& c : cases) {
    if (rm().nav) rm().stop_nav();
    run(200);  // what the last case asked is over
    drive(meridian_route(5000), 800);
    const ImVec2 p = centre_of(c.button);
    ui.mouse_to(p);
    run();
    press_at(p);
    EXPECT_TRUE(rm().nav) << c.button;
    run();
    EXPECT_TRUE(ui.probe.items.count("Appuyez encore pour arrêter")) << c.button;
    run(static_cast<int>(std::lround(c.second_press * 60)) - 3);
    EXPECT_EQ(ui.probe.items.count(c.button), c.second_press >= 3) << c.button << " back after 3 s";
    press_at(p);
    EXPECT_EQ(rm().nav.has_value(), !c.stops) << c.button << " pressed again after " << c.second_press << " s";
  }
}

TEST_F(RealCards, TheHoveredReportsCardStaysWholeInsideTheMapNearEveryEdge) {
  const WorldPoint at = world_from_lon_lat(2.3400, 48.8600);
  rm().reports.push_back(GeoReport{"Nadia", at, rm().clock, rm().next_report_id++, 3, ReportKind::Danger});
  rm().sim_speed = 0;
  const ScreenRect m = rm().map_rect;
  const ImU32 outline = to_imu32(with_opacity(day_palette.panel_muted, 50));
  for (const CardPlacement& c : card_placements(m)) {
    const double k = std::exp2(rm().zoom);
    const ImVec2 centre = (m.min + m.max) * 0.5f;
    rm().view_center = WorldPoint{at.x - (c.road.x - centre.x) / k, at.y - (c.road.y - centre.y) / k};
    ui.mouse_to(c.road + ImVec2(0, -16));
    run(2);
    ASSERT_TRUE(shows("Danger — Objet ou obstacle sur la route\npar Nadia · à l'instant · 3 mercis")) << c.where;
    expect_card_placed(drawn_in("real-central", outline), m, c);
  }
}

TEST_F(RealCards, LongStepRowsKeepTheFirst46CharactersAndEndInAnEllipsisWithinTheRow) {
  const std::string wide = "TOURNEZ À GAUCHE SUR LE BOULEVARD DU MARÉCHAL-DE-LATTRE-DE-TASSIGNY";  // capitals: wide
  const std::string first_46 = first_characters(wide, 46);
  const std::string narrow = "Tournez à droite sur la rue";
  drive(with_steps(meridian_route(3000), {Step{"Partez", 0, 10, Turn::Straight}, Step{narrow, 300, 10, Turn::Right},
                                          Step{"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 600, 10, Turn::Left},
                                          Step{wide, 900, 10, Turn::Left}}),
        100);
  run();
  EXPECT_TRUE(shows(narrow));
  int fitted = 0;
  for (const std::string& t : ui.probe.texts) {
    if (!t.ends_with("…")) continue;
    const std::string head = t.substr(0, t.size() - 3);
    if (wide.rfind(head, 0) != 0 && head.find_first_not_of('W') != std::string::npos) continue;
    ++fitted;
    const ScreenRect row = ui.probe.items.at(t);
    EXPECT_EQ(row.height(), 40);
    EXPECT_LE(text_size(t, 13).x, row.width() - 36) << t;
    EXPECT_LT(head.size(), first_46.size()) << t;
  }
  EXPECT_EQ(fitted, 2);
  EXPECT_FALSE(shows(first_46));
}

// Cut at 46 characters though the row has room: the cut is marked all the same, in the step list and
// in the banner's "Ensuite" line (60 characters).
TEST_F(RealCards, AnInstructionCutAtItsCharacterLimitEndsInAnEllipsis) {
  const std::string roundabout = "Au rond-point, prenez la 2e sortie vers Boulevard de Sébastopol et Strasbourg";
  drive(with_steps(meridian_route(3000), {Step{"Partez", 0, 10, Turn::Straight}, Step{roundabout, 300, 10, Turn::Right},
                                          Step{roundabout, 900, 10, Turn::Right}}),
        100);
  run();
  const std::string in_list = first_characters(roundabout, 46) + "…";
  EXPECT_TRUE(shows(in_list)) << "steps should show " << in_list;
  EXPECT_TRUE(shows(first_characters(roundabout, 60) + "…")) << "the banner's next step";
  EXPECT_FALSE(shows(first_characters(roundabout, 46)));
}

TEST_F(RealCards, LongResultRowsEndInAnEllipsisWithinTheRow) {
  const std::string name = "Musée national des Arts et Métiers, Conservatoire national";
  // Ordinary addresses fit the row within their first 48 characters; wide letters do not.
  const std::string detail = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  rm().hits = {PlaceHit{name, detail, "museum", rm().me}, PlaceHit{"Louvre", "Rue de Rivoli", "", rm().me}};
  run(2);
  EXPECT_TRUE(shows("Louvre"));
  EXPECT_TRUE(shows("Rue de Rivoli"));
  const ScreenRect row = ui.probe.items.at("1");
  EXPECT_EQ(row.height(), 48);
  struct Line {
    const std::string& whole;
    float size;
  } lines[] = {{name, 14.5f}, {detail, 11.5f}};
  for (const Line& l : lines) {
    auto shown = std::find_if(ui.probe.texts.begin(), ui.probe.texts.end(), [&](const std::string& t) {
      return t.ends_with("…") && t.size() > 3 && l.whole.rfind(t.substr(0, t.size() - 3), 0) == 0;
    });
    ASSERT_NE(shown, ui.probe.texts.end()) << l.whole;
    EXPECT_LE(text_size(*shown, l.size).x, row.width() - 38) << *shown;
    EXPECT_GT(shown->size(), 25u) << *shown;
  }
}

void press_escape(HeadlessUi& ui, const HeadlessUi::Frame& frame) {
  ui.key(ImGuiKey_Escape, true);
  ui.frame(frame);
  ui.key(ImGuiKey_Escape, false);
  ui.frame(frame);
}

TEST_F(RealCards, EscapeClosesTheContextMenuThenTheReportMenuThenThePlaceCard) {
  rm().place = PlaceHit{"Musée du Louvre", "Rue de Rivoli", "museum", world_from_lon_lat(2.3376, 48.8606)};
  rm().set_routes({meridian_route(2000)});
  rm().report_menu_open = true;
  run(2);
  ui.click_at(ImVec2(700, 600), frame, 1);
  run();
  ASSERT_TRUE(shows("Signaler ici :"));
  ASSERT_TRUE(shows("Musée du Louvre"));

  press_escape(ui, frame);
  EXPECT_FALSE(shows("Signaler ici :"));
  EXPECT_TRUE(rm().report_menu_open);

  press_escape(ui, frame);
  EXPECT_FALSE(rm().report_menu_open);
  EXPECT_FALSE(window_shown("real-reportmenu"));
  EXPECT_TRUE(rm().place);

  press_escape(ui, frame);
  EXPECT_FALSE(rm().place);
  EXPECT_TRUE(rm().routes().empty());  // as "Fermer" does
  EXPECT_FALSE(shows("Musée du Louvre"));
}

TEST_F(RealCards, DuringADriveEscapeLeavesTheDriveAlone) {
  drive(meridian_route(3000), 100);
  rm().place = PlaceHit{"Tour Eiffel", "", "", world_from_lon_lat(2.2945, 48.8584)};
  press_escape(ui, frame);
  EXPECT_TRUE(rm().nav);
  EXPECT_TRUE(rm().place);  // its card is not shown while driving
}

}  // namespace

namespace {

TEST(RealKeys, PlusAndMinusZoomByALevelUnlessTypingAndEscapeClosesTheMenu) {
  AppUi a(StartupEnv{});
  a.run();
  RealMap& rm = a.app->realmap;
  rm.zoom = 13;
  a.ui.type("+");
  a.run();
  EXPECT_EQ(rm.zoom, 14);
  a.ui.type("=-");
  a.run();
  EXPECT_EQ(rm.zoom, 14);  // one up, one down
  a.ui.type("-");
  a.run();
  EXPECT_EQ(rm.zoom, 13);

  ASSERT_TRUE(a.click("real-query"));
  a.ui.type("+");
  a.run();
  EXPECT_EQ(rm.zoom, 13);
  EXPECT_EQ(rm.query, "+");

  // Escape first leaves the field; only then does it close the menu.
  rm.report_menu_open = true;
  for (int press = 0; press < 2; ++press) {
    EXPECT_TRUE(rm.report_menu_open) << press;
    a.ui.key(ImGuiKey_Escape, true);
    a.run();
    a.ui.key(ImGuiKey_Escape, false);
    a.run();
  }
  EXPECT_FALSE(rm.report_menu_open);
}

}  // namespace
