// The program as a user runs it: its own executable on a screen with a
// window manager, worked with keys and clicks. What happens at its end and
// how windows of different kinds live together in the main window are only
// seen this way.

#include "HttpTestServer.h"
#include "ProgramOnScreen.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using testing_support::HttpTestServer;
using testing_support::ProgramOnScreen;
using testing_support::waitUntil;

namespace {

QByteArray pngOf(const QColor& colour) {
  QImage image(120, 90, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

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
  server.route(QStringLiteral("/photo.png"), {200, pngOf(Qt::darkCyan)});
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

}  // namespace
