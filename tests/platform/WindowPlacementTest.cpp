#include "platform/WindowPlacement.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

class WindowPlacement : public ::testing::Test {
 protected:
  void SetUp() override { placement::install(); }
  QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// Shown anywhere, at any size: inside the screen, at its own size where
// that fits.
TEST_F(WindowPlacement, EveryWindowAndDialogShowsInsideTheScreen) {
  const QRect screen = available();
  struct Case {
    const char* what;
    Qt::WindowFlags flags;
    QRect asked;
    bool fits;  // else it takes the whole available area
  };
  const Case cases[] = {
      {"window past the bottom", Qt::Window, {screen.width() / 3, screen.height() / 2, 500, 400}, true},
      {"dialog past the right edge", Qt::Dialog, {screen.right() - 50, 20, 300, 200}, true},
      {"stay-on-top window above the top", Qt::Window | Qt::WindowStaysOnTopHint, {10, -150, 300, 200}, true},
      {"window larger than the screen", Qt::Window, {0, 0, screen.width() + 200, screen.height() + 100}, false},
  };
  for (const Case& c : cases) {
    QWidget w(nullptr, c.flags);
    w.setGeometry(c.asked);
    w.show();
    ASSERT_TRUE(waitUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); })) << c.what;
    EXPECT_TRUE(screen.contains(w.frameGeometry())) << c.what;
    if (c.fits)
      EXPECT_EQ(w.size(), c.asked.size()) << c.what;
    else
      EXPECT_EQ(w.frameGeometry().size(), screen.size()) << c.what;
  }
}

// A dialog belongs to the window it was opened from, so the window manager
// keeps it above that window; while a stay-on-top window is up, a dialog
// opened from a window below it belongs to the stay-on-top one (or it
// would open behind it).
TEST_F(WindowPlacement, DialogsBelongToTheWindowTheyWereOpenedFromOrTheStayOnTopOne) {
  QWidget main;
  main.setGeometry(0, 0, 400, 300);
  main.show();
  QWidget mail(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  mail.setGeometry(50, 50, 300, 200);
  mail.show();
  ASSERT_TRUE(waitUntil([&] { return main.windowHandle()->isExposed() && mail.windowHandle()->isExposed(); }));

  const auto ownerOf = [](QWidget& from, QDialog& d) {
    QApplication::setActiveWindow(&from);
    waitUntil([&] { return QApplication::activeWindow() == &from; });
    d.show();
    const QWindow* owner = d.windowHandle()->transientParent();
    d.hide();
    return owner;
  };
  QDialog accounts;
  EXPECT_EQ(ownerOf(mail, accounts), mail.windowHandle()) << "opened from the stay-on-top window";
  QDialog other;
  EXPECT_EQ(ownerOf(main, other), mail.windowHandle()) << "opened from the main window while it is up";
  mail.hide();
  EXPECT_EQ(ownerOf(main, other), main.windowHandle()) << "no stay-on-top window up";
}

}  // namespace
