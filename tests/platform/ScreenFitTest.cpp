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

// A window beside another: the first place that covers none of what must
// stay clear, right, left, below, above, then the corners; the place that
// covers least where none is clear.
TEST(ScreenFit, BesideTakesTheFirstClearPlaceOrTheOneCoveringLeast) {
  const QRect screen(0, 0, 1280, 800);
  const QRect menus(0, 0, 1280, 80);
  struct Case {
    const char* what;
    QRect near;
    QPoint expected;
  };
  const Case cases[] = {
      {"room on the right", {100, 100, 400, 300}, {500, 100}},
      {"no room on the right: left", {700, 100, 400, 300}, {340, 100}},
      {"wide: below", {100, 100, 1100, 300}, {100, 400}},
      {"wide and low: above", {100, 450, 1100, 300}, {100, 150}},
  };
  for (const Case& c : cases) {
    const QRect r = screenfit::beside({360, 300}, c.near, {c.near, menus}, screen);
    EXPECT_EQ(r.topLeft(), c.expected) << c.what;
    EXPECT_TRUE(screen.contains(r)) << c.what;
  }
  // Nowhere clear: the corner that covers least of the window and nothing
  // of the menus.
  const QRect large(0, 0, 1200, 800);
  EXPECT_EQ(screenfit::beside({360, 300}, large, {large, menus}, screen), QRect(920, 500, 360, 300));
}

// No room beside a window that fills the screen: the frame goes over it,
// over none of its controls where it can, then over as little of it as it
// can, nearest its lower right corner.
TEST(ScreenFit, OverAWindowItLeavesTheControlsClear) {
  const QRect screen(0, 0, 1280, 800);
  const QRect menus(0, 0, 1280, 100);
  const auto place = [&](const QRect& window, QList<QRect> controls) {
    return screenfit::beside({480, 360}, window, controls << menus, screen, {window});
  };
  const QRect beside(250, 100, 1030, 660);  // a panel of the main window on its left
  const QRect whole(0, 100, 1280, 660);
  EXPECT_EQ(place(beside, {{250, 100, 1030, 60}, {250, 700, 1030, 30}}), QRect(0, 340, 480, 360))
      << "tool bars at the top and the bottom: over the panel, above the bottom bar";
  EXPECT_EQ(place(whole, {{0, 100, 1280, 60}, {0, 700, 1280, 30}}), QRect(800, 340, 480, 360))
      << "the same across the whole screen: its lower right";
  EXPECT_EQ(place(whole, {{10, 110, 40, 200}, {50, 730, 600, 24}, {1050, 180, 110, 500}}), QRect(570, 370, 480, 360))
      << "a button column on the left, a field at the bottom, buttons on the right: between them";
  EXPECT_EQ(place(whole, {{0, 100, 1280, 200}, {0, 560, 1280, 200}}), QRect(800, 300, 480, 360))
      << "no room between the bars: over the least of them";
}

}  // namespace
