// SPDX-License-Identifier: GPL-3.0-or-later
#include "community/toast.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

std::vector<std::string> texts(const std::vector<Toast>& toasts) {
  std::vector<std::string> out;
  for (const Toast& t : toasts) out.push_back(t.text);
  return out;
}

TEST(ToastTest, QueuedNotStarted) {
  std::vector<Toast> toasts;
  toast_long(toasts, "Bonjour", rgb(20, 160, 100), 5.0);
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "Bonjour");
  EXPECT_EQ(toasts[0].until, -5.0);
  EXPECT_EQ(toasts[0].color, rgb(20, 160, 100));
}

TEST(ToastTest, FifthRemovesTheOldestAtOnce) {
  std::vector<Toast> toasts;
  for (const char* t : {"a", "b", "c", "d"}) toast_long(toasts, t, rgb(0, 0, 0), 5.0);
  EXPECT_EQ(texts(toasts), (std::vector<std::string>{"a", "b", "c", "d"}));
  toast_long(toasts, "e", rgb(0, 0, 0), 5.0);
  EXPECT_EQ(texts(toasts), (std::vector<std::string>{"b", "c", "d", "e"}));
  EXPECT_EQ(toasts.size(), max_toasts);
}

// Shown from the first ageing for exactly its duration of interface time.
TEST(ToastTest, AgeingTimeline) {
  struct Step {
    double now;
    size_t shown;
  };
  const Step steps[] = {{100.0, 1}, {102.5, 1}, {104.999, 1}, {105.0, 0}, {200.0, 0}};
  std::vector<Toast> toasts;
  toast_long(toasts, "Itinéraire recalculé", rgb(20, 160, 100), 5.0);
  for (const Step& s : steps) {
    age_toasts(toasts, s.now);
    EXPECT_EQ(toasts.size(), s.shown) << "at " << s.now;
  }
}

// A toast that waited unaged (its mode hidden) still gets its full time once ageing resumes,
// while one whose time already started and ran out goes on the first ageing.
TEST(ToastTest, StartedAndPendingAgeIndependently) {
  std::vector<Toast> toasts;
  toast_long(toasts, "old", rgb(0, 0, 0), 5.0);
  age_toasts(toasts, 10.0);
  toast_long(toasts, "new", rgb(0, 0, 0), 2.0);
  age_toasts(toasts, 50.0);
  EXPECT_EQ(texts(toasts), (std::vector<std::string>{"new"}));
  EXPECT_EQ(toasts[0].until, 52.0);
  age_toasts(toasts, 52.0);
  EXPECT_TRUE(toasts.empty());
}

// A frame without a time (NaN) ends every toast, started or not, rather than keeping one for ever.
TEST(ToastTest, ATimeThatIsNotANumberEndsTheToasts) {
  std::vector<Toast> toasts;
  toast_long(toasts, "started", rgb(0, 0, 0), 5.0);
  age_toasts(toasts, 10.0);
  toast_long(toasts, "pending", rgb(0, 0, 0), 5.0);
  age_toasts(toasts, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(toasts.empty());
  toast_long(toasts, "next", rgb(0, 0, 0), 5.0);
  age_toasts(toasts, 20.0);
  EXPECT_EQ(texts(toasts), (std::vector<std::string>{"next"}));
}

}  // namespace
