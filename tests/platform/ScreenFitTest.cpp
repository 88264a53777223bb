#include "platform/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenFit, MovedInWhereItCrossesShrunkOnlyWhenTooLarge) {
  const QRect screen(0, 0, 1000, 1000);
  struct Case {
    const char* what;
    QRect frame, expected;
  };
  const Case cases[] = {
      {"inside stays", {100, 200, 300, 400}, {100, 200, 300, 400}},
      {"touching every edge stays", {0, 0, 1000, 1000}, {0, 0, 1000, 1000}},
      {"below the bottom edge", {800, 598, 800, 417}, {200, 583, 800, 417}},
      {"right of the right edge", {950, 10, 100, 100}, {900, 10, 100, 100}},
      {"above and left of the screen", {-50, -20, 300, 200}, {0, 0, 300, 200}},
      {"taller than the screen", {10, 300, 400, 1200}, {10, 0, 400, 1000}},
      {"wider and taller", {-5, -5, 1500, 1100}, {0, 0, 1000, 1000}},
  };
  for (const Case& c : cases) EXPECT_EQ(screenfit::fitted(c.frame, screen), c.expected) << c.what;
  // A screen whose available area does not start at 0 (a panel at the top left).
  EXPECT_EQ(screenfit::fitted({0, 0, 200, 100}, {40, 30, 500, 400}), QRect(40, 30, 200, 100));
}

}  // namespace
