// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard in the result lists of both search fields: Down and Up move a highlight through the rows,
// Enter opens a row as a click on it does, Escape with a row highlighted empties the field and the list.
// The real map's results come from the geocoder's stand-in.
#include <gtest/gtest.h>

#include <string>

#include "support/app_ui.h"
#include "support/service_stubs.h"

namespace {

void press(HeadlessUi& ui, const HeadlessUi::Frame& frame, int key) {
  ui.key(key, true);
  ui.frame(frame);
  ui.key(key, false);
  ui.frame(frame);
}

// The row the highlight is painted on, by the probed rectangles of the last frame; empty when none is.
std::string highlighted_row(const UiProbe& probe, std::initializer_list<const char*> rows) {
  auto lit = probe.items.find("result-highlight");
  if (lit == probe.items.end()) return "";
  for (const char* row : rows) {
    auto it = probe.items.find(row);
    if (it != probe.items.end() && it->second.min.y == lit->second.min.y && it->second.max.y == lit->second.max.y)
      return row;
  }
  return "(another row)";
}

// "monument" lists the four monuments of Paris, in catalogue order.
const std::initializer_list<const char*> monuments = {"Tour Eiffel", "Notre-Dame", "Arc de Triomphe", "Sacré-Cœur"};

struct City : AppUi {
  City() : AppUi(simulated_city()) { run(); }
  void key(int k) { press(ui, frame, k); }
  void search(const char* text) {
    ASSERT_TRUE(click("query"));
    ui.type(text);
    run();
  }
  std::string lit() const { return highlighted_row(ui.probe, monuments); }
};

TEST(ResultKeys, DownAndUpMoveTheHighlightThroughTheCityResults) {
  City c;
  c.search("monument");
  EXPECT_EQ(c.lit(), "");  // none until the keyboard moves
  c.key(ImGuiKey_DownArrow);
  EXPECT_EQ(c.lit(), "Tour Eiffel");
  c.key(ImGuiKey_DownArrow);
  EXPECT_EQ(c.lit(), "Notre-Dame");
  c.key(ImGuiKey_UpArrow);
  EXPECT_EQ(c.lit(), "Tour Eiffel");
  for (int i = 0; i < 6; ++i) c.key(ImGuiKey_DownArrow);
  EXPECT_EQ(c.lit(), "Sacré-Cœur");  // the last row holds it
  for (int i = 0; i < 6; ++i) c.key(ImGuiKey_UpArrow);
  EXPECT_EQ(c.lit(), "");  // above the first: none
  EXPECT_EQ(c.app->sim.query, "monument");
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);  // the keyboard stays in the field

  // Typing puts it back to none: the rows are others.
  c.key(ImGuiKey_DownArrow);
  c.key(ImGuiKey_DownArrow);
  ASSERT_EQ(c.lit(), "Notre-Dame");
  c.ui.type("s");
  c.run();
  EXPECT_EQ(c.lit(), "");
}

// What a pick leaves of the city's state, to compare the keyboard's with the mouse's.
struct Planned {
  std::optional<std::string> dest_name;
  std::string query;
  size_t dest_node, options;
  float x, y, zoom;
};
Planned planned(const SimCity& app) {
  return {app.dest_name, app.query, app.dest_node, app.options.size(), app.view_center.x, app.view_center.y, app.zoom};
}

TEST(ResultKeys, EnterOpensTheHighlightedCityResultExactlyAsAClick) {
  Planned by_keys{}, by_click{};
  {
    City c;  // one headless context at a time: the input goes to the current one
    c.search("monument");
    for (int i = 0; i < 3; ++i) c.key(ImGuiKey_DownArrow);
    ASSERT_EQ(c.lit(), "Arc de Triomphe");
    c.key(ImGuiKey_Enter);
    by_keys = planned(c.app->sim);
  }
  {
    City c;
    c.search("monument");
    ASSERT_TRUE(c.click("Arc de Triomphe"));
    c.run();
    by_click = planned(c.app->sim);
  }
  EXPECT_EQ(by_keys.dest_name, "Arc de Triomphe");
  EXPECT_EQ(by_keys.query, "");
  EXPECT_EQ(by_keys.dest_name, by_click.dest_name);
  EXPECT_EQ(by_keys.query, by_click.query);
  EXPECT_EQ(by_keys.dest_node, by_click.dest_node);
  EXPECT_EQ(by_keys.options, by_click.options);
  EXPECT_EQ(by_keys.x, by_click.x);
  EXPECT_EQ(by_keys.y, by_click.y);
  EXPECT_EQ(by_keys.zoom, by_click.zoom);
}

TEST(ResultKeys, EnterWithNoHighlightOpensTheFirstCityResult) {
  City c;
  c.search("monument");
  c.key(ImGuiKey_Enter);
  EXPECT_EQ(c.app->sim.dest_name, "Tour Eiffel");
  EXPECT_EQ(c.app->sim.dest_node, c.app->sim.city.places[2].node);

}

TEST(ResultKeys, EnterWithNoResultOpensNothing) {
  City c;
  c.search("zzzz");
  ASSERT_TRUE(c.ui.probe.has_text("Aucun résultat."));
  c.key(ImGuiKey_DownArrow);
  c.key(ImGuiKey_Enter);
  EXPECT_FALSE(c.app->sim.dest_name);
}

TEST(ResultKeys, EscapeOnAHighlightedCityResultEmptiesTheField) {
  City c;
  c.search("monument");
  c.key(ImGuiKey_DownArrow);
  c.key(ImGuiKey_Escape);
  EXPECT_EQ(c.app->sim.query, "");
  EXPECT_FALSE(ImGui::GetIO().WantTextInput);
  EXPECT_TRUE(c.ui.probe.has_text("Favoris"));  // the results gave way to the favourites
  EXPECT_EQ(c.lit(), "");
  EXPECT_FALSE(c.app->sim.dest_name);
}

class RealResults : public ::testing::Test, public StandInApp {
 protected:
  void SetUp() override { run(); }
  void key(int k) { press(ui, frame, k); }
  std::string lit() const { return highlighted_row(ui.probe, {"1", "2", "3"}); }
  // Types a query and presses Enter, which searches; then the keyboard back in the field.
  void search_with_enter() {
    ASSERT_TRUE(click("real-query"));
    ui.type("musée");
    run();
    key(ImGuiKey_Enter);
    ASSERT_TRUE(run_until([&] { return rm().hits.size() == 3; }));
    ASSERT_EQ(stubs.requests_to("/search").size(), 1u);
    ASSERT_TRUE(click("real-query"));
  }
};

// Enter searches and the field keeps the keyboard: the arrows move through the results that arrive, and
// what is typed next goes on in the field, without a click on it.
TEST_F(RealResults, TheFieldKeepsTheKeyboardAfterEnter) {
  ASSERT_TRUE(click("real-query"));
  ui.type("musée");
  run();
  key(ImGuiKey_Enter);
  ASSERT_TRUE(run_until([&] { return rm().hits.size() == 3; }));
  run();
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  key(ImGuiKey_DownArrow);
  EXPECT_EQ(lit(), "1");
  key(ImGuiKey_DownArrow);
  EXPECT_EQ(lit(), "2");
  ui.type(" d");
  run();
  EXPECT_EQ(rm().query, "musée d");
}

TEST_F(RealResults, DownAndUpMoveTheHighlightAndEnterSelectsThatResult) {
  search_with_enter();
  EXPECT_EQ(lit(), "");
  key(ImGuiKey_DownArrow);
  EXPECT_EQ(lit(), "1");
  key(ImGuiKey_DownArrow);
  key(ImGuiKey_DownArrow);
  key(ImGuiKey_DownArrow);
  EXPECT_EQ(lit(), "3");
  key(ImGuiKey_UpArrow);
  EXPECT_EQ(lit(), "2");

  const PlaceHit second = rm().hits[1];
  rm().zoom = 14;
  key(ImGuiKey_Enter);
  // As a click on its row: select_place.
  ASSERT_TRUE(rm().place);
  EXPECT_EQ(rm().place->name, second.name);
  EXPECT_EQ(rm().view_center, second.pos);
  EXPECT_EQ(rm().zoom, 15);
  EXPECT_FALSE(rm().follow);
  EXPECT_EQ(stubs.requests_to("/search").size(), 1u);  // no second search
  EXPECT_EQ(rm().hits.size(), 3u);
}

// A highlight belongs to the rows it was moved on: when another answer replaces them under it, it goes, and
// Enter searches rather than opening a row the user never chose.
TEST_F(RealResults, AnAnswerReplacingTheListForgetsTheHighlight) {
  search_with_enter();
  stubs.hold_search(true);
  ui.type(" d");  // a text not asked yet, which the geocoder answers, not the run's memory
  run();
  key(ImGuiKey_Enter);  // a second search, held by the geocoder
  ASSERT_TRUE(rm().searching);
  ASSERT_TRUE(click("real-query"));
  key(ImGuiKey_DownArrow);  // on the rows still shown
  ASSERT_EQ(lit(), "1");
  stubs.hold_search(false);
  ASSERT_TRUE(run_until([&] { return !rm().searching; }));
  EXPECT_EQ(lit(), "");
  ui.type("e");
  run();
  key(ImGuiKey_Enter);
  EXPECT_FALSE(rm().place);
  EXPECT_TRUE(rm().searching);
  ASSERT_TRUE(run_until([&] { return !rm().searching; }));
  ASSERT_TRUE(click("real-query"));
  key(ImGuiKey_DownArrow);  // the keys work on the new rows
  EXPECT_EQ(lit(), "1");
}

TEST_F(RealResults, EnterWithNoHighlightSearchesAgain) {
  search_with_enter();
  ui.type(" d");  // a text not asked yet: the same one is answered from the run's memory
  run();
  key(ImGuiKey_Enter);
  EXPECT_TRUE(rm().searching);
  EXPECT_FALSE(rm().place);
  ASSERT_TRUE(run_until([&] { return !rm().searching; }));
  EXPECT_EQ(stubs.requests_to("/search").size(), 2u);
}

TEST_F(RealResults, EscapeOnAHighlightedResultEmptiesTheFieldAndTheList) {
  search_with_enter();
  key(ImGuiKey_DownArrow);
  ASSERT_EQ(lit(), "1");
  key(ImGuiKey_Escape);
  EXPECT_EQ(rm().query, "");
  EXPECT_TRUE(rm().hits.empty());
  EXPECT_FALSE(shows("Musée du Louvre"));
  EXPECT_FALSE(ImGui::GetIO().WantTextInput);
}

TEST_F(RealResults, EscapeWithNoHighlightOnlyLeavesTheField) {
  search_with_enter();
  key(ImGuiKey_Escape);
  EXPECT_EQ(rm().query, "musée");
  EXPECT_EQ(rm().hits.size(), 3u);
  EXPECT_FALSE(ImGui::GetIO().WantTextInput);
}

}  // namespace
