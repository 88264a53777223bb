// The program as a user runs it: its own executable on a screen with a
// window manager, worked with keys and clicks. What happens at its end and
// how windows of different kinds live together in the main window are only
// seen this way.

#include "HttpTestServer.h"
#include "MediaFixtures.h"
#include "ProgramOnScreen.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::encodedPicture;
using testing_support::HttpTestServer;
using testing_support::ProgramOnScreen;
using testing_support::waitUntil;

namespace {

QStringList linesOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the last line's end
  return lines;
}

// Opens the address through the internet dialog, typed into its address
// box; the dialog's X id.
QString openAddress(const ProgramOnScreen& program, const QString& address) {
  if (!program.activate(program.mainWindow())) return {};
  program.key(QStringLiteral("ctrl+i"));
  const QString dialog = program.waitForWindow(QStringLiteral("^Get Pictures and Multimedia Files on the Internet$"));
  if (dialog.isEmpty() || !program.activate(dialog)) return {};
  program.click(dialog, 100, 50);  // the address box, under the heading
  program.key(QStringLiteral("ctrl+a"));
  program.type(address);
  program.key(QStringLiteral("Return"));
  return dialog;
}

// Maximised, a viewer's caption shows in the main window's title; the
// window with that title.
QString mainWindowShowing(const ProgramOnScreen& program, const QString& item) {
  return program.waitForWindow(QStringLiteral("^Pelmora 7\\.6 - ") + ProgramOnScreen::literal(item));
}

// The internet picture window is the one viewer without a tab. Ending the
// program with it open read a freed list as the windows were freed: the
// process went down in most runs, not all, so the test ends it three times.
TEST(ProgramRun, ExitWithAnInternetPictureOpenEndsWellAndWritesTheOptions) {
  HttpTestServer server;
  server.route(QStringLiteral("/photo.png"), {200, encodedPicture(Qt::darkCyan)});
  const QString address = server.url(QStringLiteral("/photo.png"));
  ProgramOnScreen program;
  if (!program.unavailable().isEmpty()) GTEST_SKIP() << program.unavailable().toStdString();
  const QString options = program.home() + QStringLiteral("/Options.INI");

  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(program.start()) << program.log().toStdString();
    ASSERT_FALSE(openAddress(program, address).isEmpty());
    ASSERT_FALSE(mainWindowShowing(program, address).isEmpty());

    const QDateTime beforeExit = QFileInfo(options).lastModified();
    ASSERT_TRUE(program.activate(program.mainWindow()));
    program.key(QStringLiteral("F12"));
    ASSERT_TRUE(program.waitForEnd());
    ASSERT_FALSE(program.crashed()) << program.log().toStdString();
    ASSERT_EQ(program.exitCode(), 0) << program.log().toStdString();
    EXPECT_GT(QFileInfo(options).lastModified(), beforeExit);
    EXPECT_EQ(linesOf(options).size(), 44);
  }
}

// A web page needs the main window drawn through OpenGL. Switched to it
// only when the first page opened, the window was made anew: with the
// player's video in it the program went down or the window went black, and
// the tool windows kept above it fell behind it.
TEST(ProgramRun, WebPageAfterAPictureAndThePlayerLeavesTheMainWindowDrawnAndItsMenusWorking) {
  QTemporaryDir files;
  const QString picture = files.filePath(QStringLiteral("photo.png"));
  {
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(encodedPicture(Qt::darkCyan));
  }
  const QColor pageColour(0x20, 0xa0, 0x40);
  HttpTestServer server;
  server.route(QStringLiteral("/page.htm"),
               {200, "<html><head><title>Green</title></head><body style=\"background:#20a040\"><h1>A page</h1></body></html>",
                "text/html"});
  const QString page = server.url(QStringLiteral("/page.htm"));
  ProgramOnScreen program;
  if (!program.unavailable().isEmpty()) GTEST_SKIP() << program.unavailable().toStdString();
  ASSERT_TRUE(program.start()) << program.log().toStdString();

  for (const QString& file : {picture, testing_support::mediaFile(QStringLiteral("keys.mp4"))}) {
    ASSERT_TRUE(program.activate(program.mainWindow()));
    program.key(QStringLiteral("ctrl+o"));
    const QString chooser = program.waitForWindow(QStringLiteral("^Open$"));
    ASSERT_FALSE(chooser.isEmpty()) << file.toStdString();
    ASSERT_TRUE(program.activate(chooser));
    program.type(file);  // the file name box has the keyboard
    program.key(QStringLiteral("Return"));
    ASSERT_FALSE(mainWindowShowing(program, file).isEmpty()) << file.toStdString() << "\n" << program.log().toStdString();
  }
  const QString dialog = openAddress(program, page);
  ASSERT_FALSE(dialog.isEmpty());
  const QString main = mainWindowShowing(program, page);
  ASSERT_FALSE(main.isEmpty()) << program.log().toStdString();
  EXPECT_EQ(main.toStdString(), program.mainWindow().toStdString()) << "the main window was made anew";

  // The page shows in the main window, which is not black.
  QImage shown;
  EXPECT_TRUE(waitUntil([&] {
    shown = program.grab(main);
    return testing_support::colourShare(shown, pageColour) > 0.2;
  })) << program.log().toStdString();
  EXPECT_LT(testing_support::darkShare(shown), 0.2);

  // The internet dialog stays above the main window when that is clicked.
  ASSERT_TRUE(program.activate(main));
  const QStringList stacking = program.stackingOrder();
  EXPECT_GT(stacking.indexOf(dialog), stacking.indexOf(main));

  // The File menu opens, drawn (a tip that comes up meanwhile is not it:
  // the menu holds eight commands).
  const QStringList before = program.visibleWindows();
  program.key(QStringLiteral("alt+f"));
  QImage menu;
  EXPECT_TRUE(waitUntil([&] {
    for (const QString& w : program.visibleWindows())
      if (!before.contains(w) && (menu = program.grab(w)).height() > 150) return true;
    return false;
  }));
  EXPECT_LT(testing_support::darkShare(menu), 0.2);
  program.key(QStringLiteral("Escape"));
}

}  // namespace
