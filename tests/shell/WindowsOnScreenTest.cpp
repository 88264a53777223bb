// Where the program's windows come up on a real screen with a window
// manager: inside the screen, and dialogs above the stay-on-top window they
// were opened from. Only a real X server shows the stacking.

#include "ProgramOnScreen.h"

#include "core/Globals.h"
#include "core/Settings.h"

#include <QRect>

#include <gtest/gtest.h>

using testing_support::ProgramOnScreen;
using testing_support::waitUntil;

namespace {

// The helper's screen.
const QRect kScreen(0, 0, 1280, 800);

// A new user has the start tips on.
void turnStartTipsOn(const QString& folder) {
  const QString options = folder + QStringLiteral("/Options.INI");
  TMainWindowSettings window;
  LoadOptions(options, window);
  AppGlobals.ShowStartTips = true;
  SaveOptions(options, window);
  AppGlobals = TGlobals{};
}

// Waits until the window stands still; where it then is.
QRect settled(const ProgramOnScreen& program, const QString& window) {
  QRect last;
  int still = 0;
  waitUntil(
      [&] {
        const QRect now = program.area(window);
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 3;
      },
      5000);
  return last;
}

}  // namespace

// The e-mail window stays on top. Opened without an account it brings up
// the accounts dialog, and the start tips describe it: both used to open
// behind it, and its bottom buttons ran off a 1280 x 1024 screen.
TEST(WindowsOnScreen, EMailWindowFitsAndItsDialogsShowAboveIt) {
  ProgramOnScreen program;
  if (!program.unavailable().isEmpty()) GTEST_SKIP() << program.unavailable().toStdString();
  turnStartTipsOn(program.home());
  ASSERT_TRUE(program.start()) << program.log().toStdString();

  program.key(QStringLiteral("ctrl+r"));
  const QString notice = program.waitForWindow(QStringLiteral("^Pelmora Information$"));
  ASSERT_FALSE(notice.isEmpty()) << "no notice that there is no account";
  ASSERT_TRUE(program.activate(notice));
  program.key(QStringLiteral("Return"));

  const QString mail = program.waitForWindow(QStringLiteral("^Send and Receive EMail with Pictures$"));
  const QString accounts = program.waitForWindow(QStringLiteral("^EMail Configuration$"));
  const QString tips = program.waitForWindow(QStringLiteral("^Getting Started with Pelmora$"));
  ASSERT_FALSE(mail.isEmpty() || accounts.isEmpty() || tips.isEmpty()) << program.log().toStdString();

  for (const QString& w : {mail, accounts, tips}) {
    const QRect area = settled(program, w);
    EXPECT_TRUE(kScreen.contains(area)) << "window " << w.toStdString() << " at " << area.x() << "," << area.y() << " "
                                        << area.width() << "x" << area.height();
  }
  EXPECT_TRUE(waitUntil([&] {
    const QStringList order = program.stackingOrder();
    return order.indexOf(accounts) > order.indexOf(mail) && order.indexOf(tips) > order.indexOf(mail) &&
           order.indexOf(mail) >= 0;
  }, 5000)) << "bottom to top: " << program.stackingOrder().join(QLatin1Char(' ')).toStdString()
            << "; mail " << mail.toStdString() << ", accounts " << accounts.toStdString() << ", tips " << tips.toStdString();
}
