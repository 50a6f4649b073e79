// SPDX-License-Identifier: GPL-3.0-or-later
// When the window draws and when it waits: the decision after a frame, from what the frame declared.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kit/frame_schedule.h"
#include "kit/toolkit_need.h"

namespace {

constexpr double forever = std::numeric_limits<double>::infinity();

FrameNeed due_in(double seconds) {
  FrameNeed need;
  need.due(seconds);
  return need;
}
FrameNeed moving() {
  FrameNeed need;
  need.animate();
  return need;
}

struct Row {
  std::string state;
  FrameState after;
  FrameStep step;
  double wait;  // when waiting
};

TEST(FrameSchedule, DrawsWhileSomethingMovesAndWaitsForWhatIsDueOtherwise) {
  const Toast toast{"Coordonnées copiées", 7.2, {}};
  const Toast queued{"Route rouverte", -5.0, {}};
  // A field focused 0.5 s ago: its caret hides 0.3 s from now.
  const FrameNeed focused = due_in(caret_toggle_in(0.5f));
  const std::vector<Row> rows = {
      {"at rest: until an event", {{}, 0.0, false, true, false}, FrameStep::Wait, forever},
      {"at rest, a moment later", {{}, 4.0, false, true, false}, FrameStep::Wait, forever},
      {"a toast alive until 7.2 s, at 3.0 s", {toasts_need({toast}, 3.0), 0.0, false, true, false}, FrameStep::Wait, 4.2},
      {"a toast queued in the frame", {toasts_need({queued}, 3.0), 0.0, false, true, false}, FrameStep::Draw, 0},
      {"the toast over", {toasts_need({toast}, 7.2), 0.0, false, true, false}, FrameStep::Draw, 0},
      {"a drive", {moving(), 0.0, false, true, false}, FrameStep::Draw, 0},
      {"a spinner", {moving(), 0.0, false, true, false}, FrameStep::Draw, 0},
      {"a report due in 3.2 s", {due_in(3.2), 0.0, false, true, false}, FrameStep::Wait, 3.2},
      {"the same, 1 ms of work later", {due_in(3.2), 0.001, false, true, false}, FrameStep::Wait, 3.199},
      {"the report due now", {due_in(3.2), 3.2, false, true, false}, FrameStep::Draw, 0},
      {"a focused field", {focused, 0.0, false, true, false}, FrameStep::Wait, 0.3},
      {"a picture that changed is drawn once more", {due_in(3.2), 0.0, true, true, false}, FrameStep::Draw, 0},
      {"hidden while driving: until shown", {moving(), 0.0, true, false, false}, FrameStep::Wait, forever},
      {"hidden with a report due", {due_in(3.2), 0.0, false, false, false}, FrameStep::Wait, forever},
      {"a screenshot run at rest", {{}, 0.0, false, true, true}, FrameStep::Draw, 0},
      {"a delay that is not a number", {due_in(std::nan("")), 0.0, false, true, false}, FrameStep::Draw, 0},
  };
  for (const Row& row : rows) {
    const FrameSchedule s = frame_schedule(row.after);
    EXPECT_EQ(s.step, row.step) << row.state;
    if (row.step != FrameStep::Wait || s.step != FrameStep::Wait) continue;
    if (std::isinf(row.wait))
      EXPECT_TRUE(std::isinf(s.wait)) << row.state << ": " << s.wait;
    else
      EXPECT_NEAR(s.wait, row.wait + due_margin, 1e-9) << row.state;
  }
}

// Dear ImGui's caret shows for 0.8 s of every 1.2 s, and stays on for 0.3 s after a keystroke.
TEST(FrameSchedule, TheCaretIsDueWhenItNextShowsOrHides) {
  const struct {
    float anim;
    double toggle_in;
  } rows[] = {{-0.3f, 1.1}, {0.0f, 0.8}, {0.5f, 0.3}, {0.9f, 0.3}, {1.2f, 0.8}, {2.0f, 0.4}};
  for (const auto& row : rows) EXPECT_NEAR(caret_toggle_in(row.anim), row.toggle_in, 1e-5) << row.anim;
}

TEST(FrameSchedule, NeedsMergeTheSoonestAndAnyMotion) {
  FrameNeed need = due_in(5.0);
  need.merge(due_in(2.0));
  EXPECT_EQ(need.due_in, 2.0);
  EXPECT_FALSE(need.animating);
  need.merge(moving());
  EXPECT_TRUE(need.animating);
  FrameNeed late;
  late.due(-1.0);  // already past
  EXPECT_EQ(late.due_in, 0.0);
}

}  // namespace
