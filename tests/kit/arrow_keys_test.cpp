// SPDX-License-Identifier: GPL-3.0-or-later
// The arrow keys pan either map by an eighth of its width or height per press, held down they repeat,
// they leave a text field's keys alone, and like a drag they stop the view following the car.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/app_ui.h"

namespace {

struct Mode {
  const char* name;
  StartupEnv env;
  const char* field;
};
const Mode modes[] = {{"simulated city", simulated_city(), "query"}, {"real map", StartupEnv{}, "real-query"}};

// The view's centre in screen points of the current zoom, so that both maps compare alike.
struct Centre {
  double x, y;
};
Centre centre_of(AppUi& a) {
  if (a.app->real_mode) {
    const double k = std::exp2(a.app->realmap.zoom);
    return {a.app->realmap.view_center.x * k, a.app->realmap.view_center.y * k};
  }
  return {static_cast<double>(a.app->sim.view_center.x) * a.app->sim.zoom,
          static_cast<double>(a.app->sim.view_center.y) * a.app->sim.zoom};
}
ScreenRect map_of(AppUi& a) { return a.app->real_mode ? a.app->realmap.map_rect : a.app->sim.map_rect; }
bool& follow_of(AppUi& a) { return a.app->real_mode ? a.app->realmap.follow : a.app->sim.follow; }

void press(AppUi& a, int key) {
  a.ui.key(key, true);
  a.run();
  a.ui.key(key, false);
  a.run();
}

TEST(ArrowKeys, EachArrowMovesTheCentreByAnEighthOfTheMap) {
  struct Arrow {
    int key;
    double dx, dy;  // in eighths of the map's width and height
  } arrows[] = {{ImGuiKey_RightArrow, 1, 0}, {ImGuiKey_LeftArrow, -1, 0}, {ImGuiKey_DownArrow, 0, 1},
                {ImGuiKey_UpArrow, 0, -1}};
  for (const Mode& m : modes) {
    AppUi a(m.env);
    a.run(2);
    for (const Arrow& arrow : arrows) {
      const Centre before = centre_of(a);
      const ScreenRect map = map_of(a);
      press(a, arrow.key);
      const Centre after = centre_of(a);
      EXPECT_NEAR(after.x - before.x, arrow.dx * map.width() / 8, 1e-3) << m.name << " key " << arrow.key;
      EXPECT_NEAR(after.y - before.y, arrow.dy * map.height() / 8, 1e-3) << m.name << " key " << arrow.key;
    }
  }
}

TEST(ArrowKeys, HeldDownTheyRepeatAnEighthAtATime) {
  for (const Mode& m : modes) {
    AppUi a(m.env);
    a.run(2);
    const Centre before = centre_of(a);
    const float step = map_of(a).width() / 8;
    a.ui.key(ImGuiKey_RightArrow, true);
    a.run(60);  // one second
    a.ui.key(ImGuiKey_RightArrow, false);
    a.run();
    const double steps = (centre_of(a).x - before.x) / step;
    // The toolkit's repeat: the press, then one every 0.05 s after the first 0.275 s.
    EXPECT_GT(steps, 10) << m.name;
    EXPECT_NEAR(steps, std::round(steps), 1e-3) << m.name;
    EXPECT_EQ(centre_of(a).y, before.y) << m.name;
  }
}

TEST(ArrowKeys, AreTheTextFieldsWhileItHasTheKeyboard) {
  for (const Mode& m : modes) {
    AppUi a(m.env);
    a.run(2);
    ASSERT_TRUE(a.click(m.field));
    const Centre before = centre_of(a);
    for (int key : {ImGuiKey_RightArrow, ImGuiKey_LeftArrow, ImGuiKey_UpArrow, ImGuiKey_DownArrow}) {
      press(a, key);
      EXPECT_EQ(centre_of(a).x, before.x) << m.name << " key " << key;
      EXPECT_EQ(centre_of(a).y, before.y) << m.name << " key " << key;
    }
    EXPECT_TRUE(ImGui::GetIO().WantTextInput) << m.name;

    // Once the keyboard has left the field (Escape), they pan again.
    press(a, ImGuiKey_Escape);
    ASSERT_FALSE(ImGui::GetIO().WantTextInput) << m.name;
    const Centre left = centre_of(a);
    press(a, ImGuiKey_RightArrow);
    EXPECT_NEAR(centre_of(a).x - left.x, map_of(a).width() / 8, 1e-3) << m.name;
  }
}

TEST(ArrowKeys, StopFollowingTheCarAsADragDoes) {
  for (const Mode& m : modes) {
    AppUi a(m.env);
    a.run(2);
    follow_of(a) = true;
    a.run();
    EXPECT_TRUE(follow_of(a)) << m.name;
    press(a, ImGuiKey_UpArrow);
    EXPECT_FALSE(follow_of(a)) << m.name;
  }
}

}  // namespace
