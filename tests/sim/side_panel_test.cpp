// SPDX-License-Identifier: GPL-3.0-or-later
// What a user does in the simulated city's side panel, through whole headless frames.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>

#include "kit/widgets.h"
#include "support/app_ui.h"

namespace {

TEST(SidePanel, TypingEiffelAndClickingTheRowPlansToTheTower) {
  AppUi a(simulated_city());
  a.run();
  ASSERT_TRUE(a.click("query"));
  a.ui.type("eiffel");
  a.run(2);
  ASSERT_TRUE(a.ui.probe.items.count("Tour Eiffel"));
  ASSERT_TRUE(a.click("Tour Eiffel"));
  EXPECT_EQ(a.app->sim.dest_name, "Tour Eiffel");
  EXPECT_TRUE(a.app->sim.query.empty());
  EXPECT_EQ(a.app->sim.options.size(), 2u);
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("Itinéraires vers Tour Eiffel"));
  EXPECT_TRUE(a.ui.probe.has_text("Le plus rapide"));
}

TEST(SidePanel, SearchFoldsCaseAndHyphensAndListsAStreetOnce) {
  AppUi a(simulated_city());
  a.app->sim.query = "boulevard saint michel";
  a.run();
  ASSERT_TRUE(a.ui.probe.items.count("Boulevard Saint-Michel"));
  ASSERT_TRUE(a.click("Boulevard Saint-Michel"));
  std::vector<size_t> same;
  for (size_t k = 0; k < a.app->sim.city.edges.size(); ++k)
    if (a.app->sim.city.edges[k].name == "Boulevard Saint-Michel") same.push_back(k);
  EXPECT_EQ(a.app->sim.dest_node, a.app->sim.city.edges[same[same.size() / 2]].a);

  a.app->sim.query = "zzz introuvable";
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("Aucun résultat."));
}

// A query one letter off lists its near misses under their own heading; one that holds lists as before.
TEST(SidePanel, NearMissesAreListedUnderTheirOwnHeading) {
  struct Case {
    const char* query;
    const char* row;  // nullptr: "Aucun résultat."
    bool heading;
  };
  const Case cases[] = {
      {"eifel", "Tour Eiffel", true},
      {"eiffel", "Tour Eiffel", false},
      {"coeur", "Sacré-Cœur", false},
      {"sacre ceour", "Sacré-Cœur", true},  // two words, two letters swapped
      {"efl", nullptr, false},  // three characters: no near search
  };
  for (const Case& c : cases) {
    AppUi a(simulated_city());
    a.app->sim.query = c.query;
    a.run(2);
    EXPECT_EQ(a.ui.probe.has_text("Résultats approchants"), c.heading) << c.query;
    if (c.row)
      EXPECT_TRUE(a.ui.probe.items.count(c.row)) << c.query;
    else
      EXPECT_TRUE(a.ui.probe.has_text("Aucun résultat.")) << c.query;
  }
}

TEST(SidePanel, FavouritesHideTheStartAndPopularPlacesListEveryOther) {
  AppUi a(simulated_city());
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("Favoris"));
  EXPECT_FALSE(a.ui.probe.items.count("Maison"));  // the car stands there
  EXPECT_TRUE(a.ui.probe.items.count("Travail"));
  EXPECT_TRUE(a.ui.probe.items.count("Aéroport d'Orly"));
  EXPECT_TRUE(a.ui.probe.has_text("Départ : Maison"));
}

// Frames through `seconds` of interface time.
void wait(AppUi& a, double seconds) { a.run(static_cast<int>(std::lround(seconds * 60))); }

TEST(SidePanel, OptionCardsSelectPartirDrivesAndAnnulerForgets) {
  AppUi a(simulated_city());
  a.run();
  ASSERT_TRUE(a.click("Travail"));
  ASSERT_EQ(a.app->sim.options.size(), 2u);
  a.run();
  ASSERT_TRUE(a.click("option 1"));
  EXPECT_EQ(a.app->sim.selected, 1u);
  ASSERT_TRUE(a.click("Annuler"));
  EXPECT_FALSE(a.app->sim.dest_name);
  EXPECT_TRUE(a.app->sim.options.empty());

  a.run();
  ASSERT_TRUE(a.click("Travail"));
  a.run();
  ASSERT_TRUE(a.click("Partir"));
  EXPECT_TRUE(a.app->sim.driving);
  EXPECT_TRUE(a.app->sim.follow);
  wait(a, 0.6);  // past a double click
  EXPECT_TRUE(a.ui.probe.has_text("En route vers Travail"));
  EXPECT_TRUE(a.ui.probe.has_text("Prochaines étapes"));
  ASSERT_TRUE(a.click("Arrêter la navigation"));
  EXPECT_TRUE(a.app->sim.driving);
  wait(a, 0.6);
  ASSERT_TRUE(a.click("Appuyez encore pour arrêter"));
  EXPECT_FALSE(a.app->sim.driving);
}

bool contains(const ScreenRect& r, ImVec2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

// The button's press and release at `p`, where the pointer already is, on two frames.
void press_at(AppUi& a, ImVec2 p) {
  a.ui.mouse_to(p);
  a.ui.mouse_button(0, true);
  a.run();
  a.ui.mouse_button(0, false);
  a.run();
}

// The second click of a double click lands on "Arrêter la navigation", which takes the place of "Partir":
// it takes no click yet, and the trip goes on.
TEST(SidePanel, ADoubleClickOnPartirLeavesTheTripRunning) {
  AppUi a(simulated_city());
  a.run();
  ASSERT_TRUE(a.click("Travail"));
  a.run();
  // Low on "Partir", where "Arrêter la navigation" comes.
  const ScreenRect go = a.ui.probe.items.at("Partir");
  const ImVec2 p((go.min.x + go.max.x) / 2, go.max.y - 3);
  a.ui.mouse_to(p);
  a.run();
  press_at(a, p);
  ASSERT_TRUE(a.app->sim.driving);
  a.run(4);
  ASSERT_TRUE(contains(a.ui.probe.items.at("Arrêter la navigation"), p));
  press_at(a, p);  // 0.1 s after the first press
  wait(a, 1.0);
  EXPECT_TRUE(a.app->sim.driving);
  EXPECT_TRUE(a.ui.probe.has_text("En route vers Travail"));
}

// Both stop buttons, the panel's and the trip bar's: the first press asks, and only a second one within
// 3 s (once a double click is over) stops the trip.
TEST(SidePanel, StopButtonsStopOnlyOnASecondPressWithinThreeSeconds) {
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
    AppUi a(simulated_city());
    a.app->sim.plan(a.app->sim.city.places[1].node, "Travail");
    a.app->sim.start_drive();
    a.run(2);
    const ImVec2 p = a.centre_of(c.button);
    a.ui.mouse_to(p);
    a.run();
    press_at(a, p);
    EXPECT_TRUE(a.app->sim.driving) << c.button;
    a.run();
    EXPECT_TRUE(a.ui.probe.items.count("Appuyez encore pour arrêter")) << c.button;
    a.run(static_cast<int>(std::lround(c.second_press * 60)) - 3);
    EXPECT_EQ(a.ui.probe.items.count(c.button), c.second_press >= 3) << c.button << " back after 3 s";
    press_at(a, p);
    EXPECT_EQ(a.app->sim.driving, !c.stops) << c.button << " pressed again after " << c.second_press << " s";
  }
}

TEST(SidePanel, ArrivalCardClosesWithFermer) {
  AppUi a(simulated_city());
  a.app->sim.arrival = Arrival{"Travail", 12.0f, 2800.0f};
  a.run();
  EXPECT_TRUE(a.ui.probe.has_text("Vous êtes arrivé : Travail"));
  EXPECT_TRUE(a.ui.probe.has_text("2,8 km en 12 min · +5 points"));
  ASSERT_TRUE(a.click("Fermer"));
  EXPECT_FALSE(a.app->sim.arrival);
}

// A window tall enough for the whole panel, so every row can be clicked without scrolling.
void tall() { ImGui::GetIO().DisplaySize = ImVec2(1360, 2400); }

TEST(SidePanel, SettingsSetSpeedNightAndAvoidance) {
  AppUi a(simulated_city());
  tall();
  a.run();
  ASSERT_TRUE(a.click("Réglages"));
  ASSERT_TRUE(a.click("×10"));
  EXPECT_EQ(a.app->sim.sim_speed, 10.0f);
  ASSERT_TRUE(a.click("×1"));
  EXPECT_EQ(a.app->sim.sim_speed, 1.0f);
  ASSERT_TRUE(a.click("Éviter les voies rapides"));
  EXPECT_TRUE(a.app->sim.avoid_fast);
  ASSERT_TRUE(a.click("Mode nuit"));
  EXPECT_TRUE(a.app->session.night());
}

TEST(SidePanel, NearbyReportsShowTheSixNearestAndCentreTheMapOnAClick) {
  AppUi a(simulated_city());
  a.app->sim.reports.clear();
  for (size_t e = 0; e < 7; ++e) a.app->sim.push_report(ReportKind::Danger, e * 10, "Paul", 0.5f, -59.0);
  tall();
  a.run();
  int rows = 0;
  std::string first;
  for (const std::string& text : a.ui.probe.texts)
    if (text.rfind("Danger · ", 0) == 0 && rows++ == 0) first = text;
  EXPECT_EQ(rows, 6);
  EXPECT_TRUE(a.ui.probe.has_text("Signalements à proximité"));
  a.app->sim.zoom = 0.5f;
  ASSERT_TRUE(a.click(first));
  EXPECT_FALSE(a.app->sim.follow);
  EXPECT_EQ(a.app->sim.zoom, 0.8f);
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

TEST(SidePanel, LongStepRowsEndInAnEllipsisWithinTheRow) {
  AppUi a(simulated_city());
  a.app->sim.plan(a.app->sim.city.places[1].node, "Travail");
  a.app->sim.start_drive();
  a.app->sim.sim_speed = 0;
  for (size_t i = 0; i < a.app->sim.upcoming.size(); ++i)
    a.app->sim.city.edges[a.app->sim.upcoming[i]].name = "Avenue du Maréchal-de-Lattre-de-Tassigny " + std::to_string(i);
  a.run(2);
  int rows = 0, shortened = 0;
  for (const Maneuver& m : a.app->sim.maneuvers(6)) {
    const std::string whole = m.turn == Turn::Arrive ? "Arrivée : " + std::string(m.street) : phrase(m.turn, m.street);
    auto shown = std::find_if(a.ui.probe.texts.begin(), a.ui.probe.texts.end(), [&](const std::string& t) {
      return t == whole || (t.size() > 3 && t.ends_with("…") && starts_with(whole, t.substr(0, t.size() - 3)));
    });
    ASSERT_NE(shown, a.ui.probe.texts.end()) << whole;
    const ScreenRect row = a.ui.probe.items.at(*shown);
    EXPECT_EQ(row.height(), 38);
    EXPECT_LE(text_size(*shown, 13.5f).x, row.width() - 40) << *shown;
    ++rows;
    shortened += *shown != whole;
  }
  EXPECT_GE(rows, 2);
  EXPECT_GE(shortened, 1);
}

TEST(SidePanel, NothingRunsPastThePanelsEdgeInAnyCity) {
  // The city line wraps: the longest one ("… du nord au sud · plan simplifié") is wider than the panel.
  AppUi a(simulated_city());
  a.run();
  for (size_t i = 0; i < a.app->sim.cities.size(); ++i) {
    a.app->sim.load_city(i);
    a.run(2);
    ImGuiWindow* side = ImGui::FindWindowByName("side");
    ASSERT_TRUE(side);
    EXPECT_LE(side->DC.CursorMaxPos.x, side->WorkRect.Max.x + 0.5f) << a.app->sim.cities[i].name;
    EXPECT_TRUE(a.ui.probe.has_text(std::string(a.app->sim.cities[i].tagline) + " · plan simplifié"));
  }
}

TEST(SidePanel, LongResultRowsEndInAnEllipsis) {
  AppUi a(simulated_city());
  const std::string_view name = "Musée national des Arts et Traditions populaires du Bois";
  a.app->sim.city.places[3].name = name;
  a.app->sim.query = "musée national";
  a.run(2);
  ASSERT_TRUE(a.ui.probe.items.count(name));  // still found by its whole name
  const ScreenRect row = a.ui.probe.items.find(name)->second;
  EXPECT_EQ(row.height(), 44);
  auto shown = std::find_if(a.ui.probe.texts.begin(), a.ui.probe.texts.end(), [&](const std::string& t) {
    return t.ends_with("…") && starts_with(name, t.substr(0, t.size() - 3));
  });
  ASSERT_NE(shown, a.ui.probe.texts.end());
  EXPECT_LE(text_size(*shown, 14.5f).x, row.width() - 42);
  EXPECT_GT(shown->size(), 20u);
}

}  // namespace
