// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's keys in both modes: Ctrl+Q closes the window, Ctrl+F puts the keyboard in the search field.
#include <gtest/gtest.h>

#include <string>

#include "support/app_ui.h"

namespace {

// The window hands over its own key codes: for a letter, its upper-case ASCII code.
void press(AppUi& a, char letter, bool ctrl) {
  ImGui::GetIO().KeyCtrl = ctrl;
  a.ui.key(letter, true);
  a.run();
  a.ui.key(letter, false);
  ImGui::GetIO().KeyCtrl = false;
  a.run();
}

struct Mode {
  const char* name;
  StartupEnv env;
  const char* field;
};
const Mode modes[] = {{"simulated city", simulated_city(), "query"}, {"real map", StartupEnv{}, "real-query"}};

std::string& query_of(AppUi& a) { return a.app->real_mode ? a.app->realmap.query : a.app->sim.query; }

TEST(DesktopKeys, CtrlQClosesTheWindowInEitherMode) {
  for (const Mode& m : modes) {
    AppUi a(m.env);
    a.run();
    press(a, 'Q', false);
    EXPECT_EQ(a.ui.host.close_requests, 0) << m.name << ": Q alone";
    press(a, 'W', true);
    EXPECT_EQ(a.ui.host.close_requests, 0) << m.name << ": another letter";
    press(a, 'Q', true);
    EXPECT_EQ(a.ui.host.close_requests, 1) << m.name;

    // Also while typing in the search field.
    ASSERT_TRUE(a.click(m.field));
    a.ui.type("lyon");
    a.run();
    press(a, 'Q', true);
    EXPECT_EQ(a.ui.host.close_requests, 2) << m.name;
    EXPECT_EQ(query_of(a), "lyon") << m.name;
  }
}

TEST(DesktopKeys, CtrlFPutsTheKeyboardInTheSearchFieldOfEitherMode) {
  for (const Mode& m : modes) {
    AppUi a(m.env);
    a.run();
    a.ui.type("eiffel");  // nowhere to go yet
    a.run();
    EXPECT_EQ(query_of(a), "") << m.name;
    press(a, 'F', true);
    a.run();
    EXPECT_TRUE(ImGui::GetIO().WantTextInput) << m.name;
    a.ui.type("eiffel");
    a.run();
    EXPECT_EQ(query_of(a), "eiffel") << m.name;
    EXPECT_EQ(a.ui.host.close_requests, 0);
  }
}

TEST(DesktopKeys, CtrlFReachesTheFieldWhenThePanelIsScrolledPastIt) {
  for (const Mode& m : modes) {
    AppUi a(m.env);
    ImGui::GetIO().DisplaySize = ImVec2(1360, 640);
    a.run();
    if (a.app->real_mode) {
      // Enough results for the real panel to scroll.
      for (int i = 0; i < 12; ++i)
        a.app->realmap.hits.push_back(PlaceHit{"Lieu " + std::to_string(i), "", "", a.app->realmap.me});
    }
    a.run();
    a.ui.mouse_to(ImVec2(150, 400));  // over the side panel
    for (int i = 0; i < 10; ++i) {
      a.ui.wheel(-10);
      a.run();
    }
    const ScreenRect before = a.ui.probe.items.at(m.field);
    ASSERT_LT(before.max.y, 0) << m.name << ": the field should be scrolled out of view";
    press(a, 'F', true);
    a.run();
    const ScreenRect after = a.ui.probe.items.at(m.field);
    EXPECT_GE(after.min.y, 0) << m.name << ": scrolled back into view";
    a.ui.type("gare");
    a.run();
    EXPECT_EQ(query_of(a), "gare") << m.name;
  }
}

}  // namespace
