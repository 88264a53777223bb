// The tips beside the window they describe, in the whole program on a
// screen of a user's size with the main window filling it: nowhere beside a
// window is free then, and the tips must still leave everything the user
// works the window with in sight. Their heading is the one of the tip they
// show.

#include "MainWindowFixture.h"
#include "ProgramOnScreen.h"

#include "browse/ExplorerWindow.h"
#include "output/DistributionWindow.h"
#include "picture/PictureWindow.h"
#include "picture/PictureView.h"
#include "platform/StyledWidgets.h"
#include "platform/WindowPlacement.h"
#include "shell/QuickTips.h"
#include "shell/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <set>

using namespace mainwindow_test;

namespace {

const QSize kUsersScreen(1280, 800);

// The headless screen is smaller than a user's: the test runs again in a
// second run of this program on an offscreen screen of a user's size.
// True when it ran there (its result is this test's).
bool ranOnUsersScreen() {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() >= kUsersScreen.width() && screen.height() >= kUsersScreen.height()) return false;
  if (qEnvironmentVariableIsSet("PELMORA_USERS_SCREEN_RUN")) {
    ADD_FAILURE() << "the second run's screen is " << screen.width() << "x" << screen.height();
    return true;
  }
  QTemporaryDir dir;
  QFile config(dir.filePath(QStringLiteral("screen.json")));
  EXPECT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(QStringLiteral(R"({"screens": [{"name": "User", "x": 0, "y": 0, "width": %1, "height": %2,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(kUsersScreen.width())
                   .arg(kUsersScreen.height())
                   .toUtf8());
  config.close();
  const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
  env.insert(QStringLiteral("PELMORA_USERS_SCREEN_RUN"), QStringLiteral("1"));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
  const bool ended = run.waitForFinished(testing_support::scaledMs(110000));
  if (!ended) run.kill();
  const QString out = QString::fromLocal8Bit(run.readAll());
  EXPECT_TRUE(ended && run.exitCode() == 0 && out.contains(QStringLiteral("[  PASSED  ] 1 test")))
      << "the run on a " << kUsersScreen.width() << "x" << kUsersScreen.height() << " screen:\n" << out.toStdString();
  return true;
}

// Runs the current test again on an X server of a user's size with a window
// manager (its result is this test's); why it could not, when it could not.
QString runOnAWindowManagersScreen() {
  testing_support::ProgramOnScreen screen(kUsersScreen);
  if (!screen.unavailable().isEmpty()) return screen.unavailable();
  QString output;
  EXPECT_EQ(screen.runThisTest(&output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
  return {};
}

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

QRect onScreen(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

class TipsBesideTheirWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    placement::install();
    RegisterWindows();
    // The program's own tip files, as the build puts them in its folder.
    for (const char* name : {"StartTip.Txt", "TipHelp.Txt"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(PELMORA_PROGRAM_DIR "/") + QLatin1String(name),
                              folder.file(QLatin1String(name))));
  }
  void TearDown() override {
    windows::destroyForms();
    AppGlobals = TGlobals{};
  }

  // The program as main starts it, its main window filling the screen, a
  // new user's start tips on.
  bool start() {
    windows::createForms();
    if (!Tessary1 || !QuikTips1) return false;
    Tessary1->showMaximized();
    if (!QTest::qWaitForWindowExposed(Tessary1) || !waitFor([] { return !Tessary1->Trees->anyLoaderRunning(); }))
      return false;
    AppGlobals.ShowStartTips = true;
    AppGlobals.MaximizeWindows = true;
    return true;
  }

  // Waits until the tips are up and have stopped moving.
  static bool tipsSettled() {
    QRect last;
    int still = 0;
    return waitFor([&] {
      const QRect now = QuikTips1->isVisible() ? QuikTips1->frameGeometry() : QRect();
      still = now.isValid() && now == last ? still + 1 : 0;
      last = now;
      QTest::qWait(20);
      return still >= 5;
    });
  }

  // What the user works the window with that the tips stand over: every
  // button, field, box and captioned label of it, and the main window's
  // menus and tool bar above it.
  static QStringList covered(const QWidget* window) {
    QStringList out;
    const QRect tips = QuikTips1->frameGeometry();
    const auto check = [&](const QWidget* w, const QString& what) {
      if (w->isVisible() && onScreen(w).intersects(tips))
        out << what + QStringLiteral(" at ") + QString::fromStdString(text(onScreen(w)));
    };
    for (const QWidget* w : window->findChildren<QWidget*>()) {
      const auto* label = qobject_cast<const QLabel*>(w);
      const auto* button = qobject_cast<const QAbstractButton*>(w);
      if (button)
        check(w, QStringLiteral("button \"%1\" %2").arg(button->text(), w->objectName()));
      else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
               (label && !label->text().isEmpty()))
        check(w, w->metaObject()->className() + QStringLiteral(" ") + w->objectName());
    }
    check(Tessary1->menuBar(), QStringLiteral("the main window's menu bar"));
    const QPoint top = Tessary1->mapToGlobal(QPoint(0, 0));
    const QRect above(top, QSize(Tessary1->width(), window->mapToGlobal(QPoint(0, 0)).y() - top.y()));
    if (above.intersects(tips)) out << QStringLiteral("the main window's menus and tool bar");
    return out;
  }

  // The window of the main window's active tab once it is up, if it is a W.
  template <class W>
  static W* activeChild() {
    W* found = nullptr;
    waitFor([&] {
      QMdiSubWindow* sub = Tessary1->MdiArea()->activeSubWindow();
      found = sub ? qobject_cast<W*>(sub->widget()) : nullptr;
      return found && found->isVisible();
    });
    return found;
  }
  static std::string heading() { return QuikTips1->Label1->text().toStdString(); }
  static QString tip() { return QuikTips1->Memo1->toPlainText().trimmed(); }
  // What the tips cover, for a failure message; empty when nothing.
  static std::string over(const QWidget* window) {
    const QStringList list = covered(window);
    if (list.isEmpty()) return {};
    return "tips at " + text(QuikTips1->frameGeometry()) + " over " + list.join(QStringLiteral("; ")).toStdString();
  }

  // The lines of a tip file of the program folder.
  QStringList tipLines(const char* name) const {
    QFile f(folder.file(QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList out;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (!line.trimmed().isEmpty())
        out << QString::fromLatin1(line.trimmed()).replace(QLatin1Char('|'), QLatin1Char('\n'));
    return out;
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notices;
};

}  // namespace

// A picture opened with the tool bar's Open: the start tips, then Ctrl+Q
// pressed in the picture for a quick tip. The picture window fills the main
// window: the tips used to cover its lower tool bar (Flip, Rotate, Resize),
// and after Ctrl+Q kept the pictures' heading over a tip about anything.
TEST_F(TipsBesideTheirWindow, PictureWindowsToolBarsStayInSightAndTheHeadingFollowsTheTip) {
  if (ranOnUsersScreen()) return;
  ASSERT_TRUE(start());
  const QString file = folder.file(QStringLiteral("harbour.png"));
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(QColor(30, 90, 160));
  ASSERT_TRUE(picture.save(file));
  notices->fileNames = {file};
  QTest::mouseClick(Tessary1->Button(QStringLiteral("TOpenBtn")), Qt::LeftButton);
  TMDIChild1* window = activeChild<TMDIChild1>();
  ASSERT_TRUE(window);
  ASSERT_TRUE(Tessary1->MdiArea()->activeSubWindow()->isMaximized());
  for (const char* name : {"TFlipBtn", "TRotateBtn", "TResizeBtn"}) {
    const auto* b = window->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_TRUE(b && b->isVisible()) << name;
    ASSERT_TRUE(window->AdvToolBar2->isAncestorOf(b)) << name << " is on the lower tool bar";
  }

  ASSERT_TRUE(tipsSettled());
  EXPECT_EQ(heading(), "Getting Started with Viewing and Editing Pictures.");
  EXPECT_EQ(tip().toStdString(), tipLines("StartTip.Txt").value(0).toStdString());
  EXPECT_EQ(over(window), "") << "start tips";

  // Ctrl+Q as a key to the picture, which has the focus.
  QTest::mouseClick(window->Image1->viewport(), Qt::LeftButton, {}, window->Image1->viewport()->rect().center());
  ASSERT_TRUE(waitFor([&] { return window->isAncestorOf(QApplication::focusWidget()); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
  ASSERT_TRUE(tipsSettled());
  const QStringList quick = tipLines("TipHelp.Txt");
  for (int next = 0; next < 3; ++next) {
    SCOPED_TRACE(next);
    EXPECT_EQ(heading(), "Quick Tips");
    EXPECT_TRUE(quick.contains(tip())) << tip().toStdString();
    QTest::mouseClick(QuikTips1->OKBtn1, Qt::LeftButton);
  }
  EXPECT_EQ(over(window), "") << "quick tips";

  // Back to the pictures' topic with the window's Getting Started.
  window->findChild<QAction*>(QStringLiteral("GettingStarted1"))->trigger();
  ASSERT_TRUE(tipsSettled());
  EXPECT_EQ(heading(), "Getting Started with Viewing and Editing Pictures.");
  EXPECT_EQ(tip().toStdString(), tipLines("StartTip.Txt").value(0).toStdString());
}

// Import Packages from the Distribute menu, its package chooser cancelled:
// the start tips that come up describe the distribution window, not the
// explorer, and leave its controls in sight (they used to cover the
// package path field).
TEST_F(TipsBesideTheirWindow, DistributionWindowsTipsAreItsOwnAndLeaveItsFieldsInSight) {
  if (ranOnUsersScreen()) return;
  ASSERT_TRUE(start());
  notices->fileNames = {QString()};
  Tessary1->Action(QStringLiteral("mnuImportPackages1"))->trigger();
  TMDIChild7* window = activeChild<TMDIChild7>();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->DSText1->isVisible());
  ASSERT_TRUE(tipsSettled());

  EXPECT_EQ(heading(), "Getting Started with Distributing Files and Packages.");
  // The topic's tips are the window's own: they name it and its location
  // box, and none is one of the explorer's.
  const QStringList explorers = tipLines("StartTip.Txt").mid(33, 2);
  std::set<QString> seen;
  for (int next = 0; next < 5; ++next) {
    EXPECT_FALSE(explorers.contains(tip())) << tip().toStdString();
    seen.insert(tip());
    QTest::mouseClick(QuikTips1->OKBtn1, Qt::LeftButton);
  }
  EXPECT_EQ(seen.size(), 4u);
  const auto named = [&seen](const char* what) {
    return std::any_of(seen.begin(), seen.end(), [what](const QString& t) { return t.contains(QLatin1String(what)); });
  };
  EXPECT_TRUE(named("Distribute Files"));
  EXPECT_TRUE(named("location box"));
  EXPECT_EQ(over(window), "");
}

// On a screen with a window manager, which puts a frame (title bar and
// borders) round the tips: the frame as the window manager reports it
// stands clear of the window's controls too. The distribution window's
// start tips, also while the main window is restored and maximized under
// them; the Help menu's Quick Tips asked for in it; the explorer's start
// tips. The frame is placed before the window manager reports it, and again
// once it does.
TEST_F(TipsBesideTheirWindow, TheirFrameOnAWindowManagersScreenLeavesTheControlsInSight) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    const QString skipped = runOnAWindowManagersScreen();
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
    return;
  }
  ASSERT_TRUE(start());
  // The window manager's frame is there to be counted.
  const auto framed = [] { return QuikTips1->frameGeometry().height() > QuikTips1->geometry().height(); };

  Tessary1->Action(QStringLiteral("mnuExportPackages1"))->trigger();
  TMDIChild7* distribution = activeChild<TMDIChild7>();
  ASSERT_TRUE(distribution);
  ASSERT_TRUE(tipsSettled());
  ASSERT_TRUE(framed());
  EXPECT_EQ(heading(), "Getting Started with Distributing Files and Packages.");
  EXPECT_EQ(over(distribution), "") << "start tips";
  // The window changes size under them: they follow.
  Tessary1->showNormal();
  ASSERT_TRUE(waitFor([] { return !Tessary1->isMaximized(); }));
  ASSERT_TRUE(tipsSettled());
  EXPECT_EQ(over(distribution), "") << "start tips, the main window restored";
  for (const QSize size : {QSize(1100, 700), QSize(900, 640), QSize(1200, 760)}) {
    Tessary1->resize(size);
    ASSERT_TRUE(waitFor([&] { return Tessary1->size() == size; }));
    ASSERT_TRUE(tipsSettled());
    EXPECT_EQ(over(distribution), "") << "start tips, the main window " << size.width() << "x" << size.height();
  }
  Tessary1->showMaximized();
  ASSERT_TRUE(waitFor([] { return Tessary1->isMaximized(); }));
  ASSERT_TRUE(tipsSettled());
  EXPECT_EQ(over(distribution), "") << "start tips, the main window maximized again";

  Tessary1->Action(QStringLiteral("QuickTips1"))->trigger();
  ASSERT_TRUE(waitFor([] { return heading() == "Quick Tips"; }));
  ASSERT_TRUE(tipsSettled());
  EXPECT_EQ(over(distribution), "") << "quick tips";

  QTest::mouseClick(Tessary1->Button(QStringLiteral("TSearchBtn")), Qt::LeftButton);
  TMDIChild8* explorer = activeChild<TMDIChild8>();
  ASSERT_TRUE(explorer);
  ASSERT_TRUE(waitFor([] { return heading() == "Getting Started with Finding Multimedia Files to Add to Lists."; }));
  ASSERT_TRUE(tipsSettled());
  EXPECT_EQ(over(explorer), "") << "the explorer's start tips";
}

// The tips placed before their first showing, their frame not known yet, on
// a screen where the only window up is the maximized main window, whose
// frame is its title bar alone: the frame they get (borders round it too)
// still stands clear of a control just below where a frame of that title
// bar alone would end. Their frame used to be guessed from the main
// window's and came down over the top of the control below until they were
// placed again; on a loaded machine that came late or not at all.
TEST_F(TipsBesideTheirWindow, PlacedBeforeTheWindowManagerFramesThemTheyStillClearTheControlBelow) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    const QString skipped = runOnAWindowManagersScreen();
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.toStdString();
    return;
  }
  ASSERT_TRUE(start());
  ASSERT_TRUE(waitFor([] { return Tessary1->frameGeometry().top() < Tessary1->geometry().top(); }));
  ASSERT_FALSE(QuikTips1->isVisible());
  const int titleBar = Tessary1->geometry().top() - Tessary1->frameGeometry().top();
  const QRect near(100, 120, 200, 200);
  const QRect control(near.right() + 1, near.top() + QuikTips1->height() + titleBar, 120, 24);

  placement::placeBeside(QuikTips1, near, {control});
  QuikTips1->show();
  ASSERT_TRUE(waitFor([] { return QuikTips1->frameGeometry().height() > QuikTips1->geometry().height(); }));
  ASSERT_TRUE(tipsSettled());
  EXPECT_FALSE(QuikTips1->frameGeometry().intersects(control))
      << "tips at " << text(QuikTips1->frameGeometry()) << " over the control at " << text(control);
}
