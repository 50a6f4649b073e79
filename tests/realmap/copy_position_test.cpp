// SPDX-License-Identifier: GPL-3.0-or-later
// The real map's context menu copies a position: its coordinates always, its address once the geocoder's
// answer has named the point. The clipboard is the toolkit's, here one that keeps the text for the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kit/paint.h"
#include "services/world_point.h"
#include "support/app_ui.h"
#include "support/meridian_route.h"
#include "support/service_stubs.h"

namespace {

class CopyPosition : public ::testing::Test, public StandInApp {
 protected:
  std::string clipboard = "(nothing)";

  void SetUp() override {
    ImGuiIO& io = ImGui::GetIO();
    io.ClipboardUserData = &clipboard;
    io.SetClipboardTextFn = [](void* store, const char* text) { *static_cast<std::string*>(store) = text; };
    io.GetClipboardTextFn = [](void* store) { return static_cast<std::string*>(store)->c_str(); };
    run();
  }
  std::string clipboard_text() const { return ImGui::GetClipboardText(); }

  ImVec2 map_point(float dx, float dy) const {
    const ScreenRect& m = app->realmap.map_rect;
    return ImVec2((m.min.x + m.max.x) / 2 + dx, (m.min.y + m.max.y) / 2 + dy);
  }
  void open_menu_at(ImVec2 p) {
    click_at(p, 1);
    run();
    ASSERT_TRUE(shows("Signaler ici :"));
  }
  void press_escape() {
    ui.key(ImGuiKey_Escape, true);
    run();
    ui.key(ImGuiKey_Escape, false);
    run();
  }
};

TEST_F(CopyPosition, CopierLesCoordonneesPutsLatitudeAndLongitudeWithSixDecimals) {
  open_menu_at(map_point(-150, 90));
  EXPECT_TRUE(ui.probe.items.count("Copier les coordonnées"));
  EXPECT_FALSE(ui.probe.items.count("Copier l'adresse"));  // nothing named there
  rm().menu_point = world_from_lon_lat(2.294481, 48.858370);
  run();
  ASSERT_TRUE(click("Copier les coordonnées"));
  EXPECT_EQ(clipboard_text(), "48.858370, 2.294481");
  run();
  EXPECT_FALSE(shows("Signaler ici :"));  // the menu closed

  // The point under the pointer, wherever it is.
  const ImVec2 p = map_point(200, -120);
  open_menu_at(p);
  const WorldPoint w = rm().menu_point;
  ASSERT_TRUE(click("Copier les coordonnées"));
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.6f, %.6f", lat_of(w), lon_of(w));
  EXPECT_EQ(clipboard_text(), expected);
  EXPECT_FALSE(rm().place);  // copying picks nothing
  EXPECT_TRUE(stubs.requests_to("/reverse").empty());
}

// The order of the group that acts on the point: route, position, then the copies, then the separator and
// the reports.
TEST_F(CopyPosition, TheCopiesFollowTheEntriesThatActOnThePoint) {
  open_menu_at(map_point(0, 100));
  const float route = ui.probe.items.at("Itinéraire vers ce lieu").min.y;
  const float position = ui.probe.items.at("Définir comme ma position").min.y;
  const float copy = ui.probe.items.at("Copier les coordonnées").min.y;
  const float report = ui.probe.items.at("Embouteillage").min.y;
  EXPECT_LT(route, position);
  EXPECT_LT(position, copy);
  EXPECT_LT(copy, report);
}

TEST_F(CopyPosition, CopierLAdresseAppearsOnceTheReverseAnswerNamedThePoint) {
  stubs.hold_reverse(true);
  const ImVec2 p = map_point(120, -80);
  click_at(p);  // picks the point; its name is asked for
  ASSERT_TRUE(rm().place);
  ASSERT_EQ(rm().place->name, "Lieu sélectionné");
  open_menu_at(p);
  EXPECT_TRUE(ui.probe.items.count("Copier les coordonnées"));
  EXPECT_FALSE(ui.probe.items.count("Copier l'adresse")) << "before the answer";

  stubs.hold_reverse(false);
  ASSERT_TRUE(run_until([&] { return rm().place->name != "Lieu sélectionné"; }));
  run();
  ASSERT_TRUE(shows("Signaler ici :"));  // the menu stayed open meanwhile
  ASSERT_TRUE(ui.probe.items.count("Copier l'adresse")) << "after the answer";
  EXPECT_GT(ui.probe.items.at("Copier l'adresse").min.y, ui.probe.items.at("Copier les coordonnées").min.y);
  ASSERT_TRUE(click("Copier l'adresse"));
  // The name and its address line, as the place's card shows them.
  EXPECT_EQ(clipboard_text(), "Hôtel de Ville, Place de l'Hôtel de Ville, Quartier Saint-Merri");
  run();
  EXPECT_FALSE(shows("Signaler ici :"));

  // On the named place's pin too; elsewhere the address is not that point's.
  open_menu_at(p + ImVec2(0, -20));
  EXPECT_TRUE(ui.probe.items.count("Copier l'adresse"));
  press_escape();
  open_menu_at(p + ImVec2(150, 60));
  EXPECT_TRUE(ui.probe.items.count("Copier les coordonnées"));
  EXPECT_FALSE(ui.probe.items.count("Copier l'adresse"));
}

TEST_F(CopyPosition, AFailedReverseAnswerLeavesNoAddressToCopy) {
  stubs.set_raw("/reverse", "not json");
  const ImVec2 p = map_point(-60, 40);
  click_at(p);
  ASSERT_TRUE(run_until([&] { return !rm().naming; }));
  run();
  EXPECT_EQ(rm().place->name, "Lieu sélectionné");
  open_menu_at(p);
  EXPECT_TRUE(ui.probe.items.count("Copier les coordonnées"));
  EXPECT_FALSE(ui.probe.items.count("Copier l'adresse"));
}

// While navigating the menu offers only the report section, as before.
TEST_F(CopyPosition, NoCopiesDuringADrive) {
  rm().set_routes({meridian_route(3000)});
  rm().dest = PlaceHit{"Tour Eiffel", "", "", world_from_lon_lat(2.2945, 48.8584)};
  rm().start_nav();
  rm().sim_speed = 0;
  run(2);
  open_menu_at(map_point(100, 100));
  EXPECT_FALSE(ui.probe.items.count("Copier les coordonnées"));
  EXPECT_FALSE(ui.probe.items.count("Copier l'adresse"));
}

// Each copy says it was made; the map's error page opens at the point, in the browser.
TEST_F(CopyPosition, CopiesConfirmAndTheMapsErrorPageOpensAtThePoint) {
  open_menu_at(map_point(-150, 90));
  ASSERT_TRUE(click("Copier les coordonnées"));
  run();
  ASSERT_FALSE(rm().session.toasts().empty());
  EXPECT_EQ(rm().session.toasts().back().text, "Coordonnées copiées");

  open_menu_at(map_point(40, -60));
  rm().menu_point = world_from_lon_lat(2.294481, 48.858370);
  rm().view_center = rm().menu_point;  // the menu goes with its point, which stays on the map
  rm().zoom = 16.4;
  run(2);
  ASSERT_TRUE(click("Signaler une erreur sur la carte"));
  ASSERT_EQ(ui.host.opened_urls.size(), 1u);
  EXPECT_EQ(ui.host.opened_urls[0], "https://www.openstreetmap.org/fixthemap?lat=48.858370&lon=2.294481&zoom=16");
  EXPECT_TRUE(stubs.requests_to("/reverse").empty());
}

}  // namespace
