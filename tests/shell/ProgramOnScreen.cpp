/*
 * Drives a program through command line tools: nearly everything asked of the screen is a short
 * process started by run(), whose text output the callers parse. The constructor brings up the X
 * server, then the window manager, and records any failure in unavailable_, which start() and
 * runThisTest() check first. Windows are passed around as decimal id strings, as xdotool prints
 * them. Since X clients act in their own time, the code polls with waitUntil for the state it
 * needs. The free functions at the end measure colours in the grabs.
 */
#include "ProgramOnScreen.h"

#include "core/Globals.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <utility>

namespace testing_support {

namespace {

const char* const kTools[] = {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import"};

// The options a first start writes, with the start tips turned off.
void writeOptionsWithoutTips(const QString& folder) {
  // The defaults are built in this test process's own AppGlobals, because SaveOptions writes from
  // there. The tips flag is cleared after the defaults are set, so that they cannot overwrite it.
  TMainWindowSettings window;
  InitDefaults(window);
  DefaultColors();
  DefaultOptions();
  AppGlobals.ShowStartTips = false;
  SaveOptions(folder + QStringLiteral("/Options.INI"), window);
  // Puts this process's globals back to their initial state, so the defaults don't leak into the
  // test. The reset also clears ProgramFolder, hence the assignment after it.
  AppGlobals = TGlobals{};
  AppGlobals.ProgramFolder = folder;
}

}  // namespace

ProgramOnScreen::ProgramOnScreen(const QSize& screen) {
  // Goes through the whole list before giving up, so the message names every missing tool at once.
  for (const char* tool : kTools)
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      unavailable_ += QStringLiteral("%1 is not installed. ").arg(QString::fromLatin1(tool));
  if (!unavailable_.isEmpty()) return;
  copyProgramData(home());
  writeOptionsWithoutTips(home());

  // The server picks a free display and names it on its output.
  xserver_ = std::make_unique<QProcess>();
  xserver_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"),
                                           QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp")});
  // The number may arrive in pieces, so they are gathered until the newline shows it is complete:
  // "9" and then "9\n" give display ":99". A server that exits early ends the wait as well.
  QByteArray number;
  waitUntil([&] {
    number += xserver_->readAllStandardOutput();
    return number.contains('\n') || xserver_->state() == QProcess::NotRunning;
  });
  if (!number.contains('\n')) {
    unavailable_ = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(xserver_->readAllStandardError());
    return;
  }
  display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

  // openbox runs its startup command once it is up, so the file's appearance tells that windows
  // will be managed from here on.
  const QString ready = home() + QStringLiteral("/.window-manager-ready");
  windowManager_ = std::make_unique<QProcess>();
  windowManager_->setProcessEnvironment(screenEnvironment());
  windowManager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                                    QStringLiteral("touch ") + ready});
  if (!waitUntil([&] { return QFile::exists(ready); }))
    unavailable_ = QStringLiteral("The window manager did not start.");
}

ProgramOnScreen::~ProgramOnScreen() {
  // Clients end before the server they are connected to, so the program can still close its
  // windows in order. The pointers are null for whatever was never started. Each process gets five
  // seconds to end by itself before it is killed.
  for (auto* p : {program_.get(), windowManager_.get(), xserver_.get()}) {
    if (!p || p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

QProcessEnvironment ProgramOnScreen::screenEnvironment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display_);
  // Overrides a platform set for the test run itself, such as offscreen, which would keep the
  // windows off this server.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return env;
}

bool ProgramOnScreen::start() {
  if (!unavailable_.isEmpty()) return false;
  QProcessEnvironment env = screenEnvironment();
  env.insert(QStringLiteral("PELMORA_HOME"), home());
  // Run by root the browser engine starts only with its sandbox turned off,
  // as such a user has to do; the engine's pages are part of what is seen.
  if (geteuid() == 0) env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
  // Emptied so that log() tells of this run alone.
  output_.clear();
  program_ = std::make_unique<QProcess>();
  program_->setProcessEnvironment(env);
  program_->setWorkingDirectory(home());
  program_->setProcessChannelMode(QProcess::MergedChannels);
  program_->start(QStringLiteral(PELMORA_PROGRAM_DIR "/Pelmora"), {});
  main_ = waitForWindow(QStringLiteral("^Pelmora 7\\.6"));
  // The main window can be visible before it accepts the keyboard, so the activation is repeated
  // until it holds.
  return !main_.isEmpty() && waitUntil([&] { return activate(main_); });
}

int ProgramOnScreen::runThisTest(QString* output, int ms) const {
  if (!unavailable_.isEmpty()) return -1;
  const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess again;
  again.setProcessEnvironment(screenEnvironment());
  again.setProcessChannelMode(QProcess::MergedChannels);
  again.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(self->test_suite_name()),
                                                          QString::fromLatin1(self->name()))});
  const bool ended = again.waitForFinished(scaledMs(ms));
  if (!ended) {
    again.kill();
    again.waitForFinished(5000);
  }
  if (output) *output = QString::fromLocal8Bit(again.readAll());
  // A crash gives -1 too, as its exit code would mean nothing.
  return ended && again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
}

QByteArray ProgramOnScreen::run(const QString& tool, const QStringList& args) const {
  QProcess p;
  p.setProcessEnvironment(screenEnvironment());
  p.start(tool, args);
  // A tool that hangs is killed after 20 seconds and one that fails to start yields nothing;
  // callers see only shortened or empty output, not an error.
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished(5000);
  }
  return p.readAllStandardOutput();
}

QStringList ProgramOnScreen::visibleWindows() const {
  const QString out = QString::fromLatin1(
      run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                      QStringLiteral("^Pelmora$")}));
  return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ProgramOnScreen::stackingOrder() const {
  // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400006, 0x40001e"
  const QString out = QString::fromLatin1(
      run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
  QStringList windows;
  // Turns xprop's hexadecimal ids into xdotool's decimal form, so they compare equal to the ids
  // from the other methods: 0x400006 becomes "4194310".
  for (const QString& hex : out.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
    windows << QString::number(hex.trimmed().toULongLong(nullptr, 16));
  return windows;
}

QString ProgramOnScreen::waitForWindow(const QString& titlePattern, int ms) const {
  QString found;
  waitUntil(
      [&] {
        found = QString::fromLatin1(run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                     QStringLiteral("--name"), titlePattern}))
                    .section(QLatin1Char('\n'), 0, 0);
        // Once the program has ended there is no point in waiting out the time, so the search
        // stops with whatever it found.
        return !found.isEmpty() || (program_ && program_->state() == QProcess::NotRunning);
      },
      ms);
  return found;
}

bool ProgramOnScreen::activate(const QString& window) const {
  run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), window});
  return waitUntil(
      [&] { return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() == window.toLatin1(); },
      5000);
}

void ProgramOnScreen::key(const QString& keys) const {
  run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void ProgramOnScreen::type(const QString& text) const {
  run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
}

void ProgramOnScreen::click(const QString& window, int x, int y) const {
  // A window may still be moving itself to its place (dialogs do as they
  // come up): the click waits until it stands still.
  QRect last;
  // exchange returns the previous area while storing the new one, so the wait ends when two polls
  // in a row agree. A window that is gone gives a null area, equal to the initial one, and ends it
  // at once. After three seconds the click goes ahead regardless.
  waitUntil(
      [&] {
        const QRect now = area(window);
        return std::exchange(last, now) == now;
      },
      3000);
  run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                                  QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

void ProgramOnScreen::drag(const QPoint& from, const QPoint& to, int steps) const {
  const auto moveTo = [&](const QPoint& p) {
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
  };
  moveTo(from);
  run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
  // Multiplying before dividing makes the last step land exactly on the target: from (100,100) to
  // (200,150) in 10 steps goes by (110,105) and ends at (200,150).
  if (from != to)
    for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * i / steps);
  run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

QRect ProgramOnScreen::area(const QString& window) const {
  const QString info = QString::fromLatin1(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}));
  const auto value = [&](const char* label) {
    const QString key = QString::fromLatin1(label);
    return info.mid(info.indexOf(key) + key.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
  };
  // Without this check a missing label would make value() read numbers out of unrelated text. The
  // null rectangle tells callers the window could not be found.
  if (!info.contains(QLatin1String("Absolute upper-left X:"))) return {};
  return {value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:")};
}

QRect ProgramOnScreen::frame(const QString& window) const {
  // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4": left, right, top, bottom
  const QString out = QString::fromLatin1(
      run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}));
  const QStringList sides = out.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
  const auto side = [&](int i) { return sides.value(i).trimmed().toInt(); };
  // QMargins takes left, top, right, bottom, so the middle two are swapped. With extents 1, 1, 22,
  // 4 an area at (100,100) of 400x300 becomes (99,78) of 402x326. A window without the property
  // gets zero margins.
  return area(window).marginsAdded(QMargins(side(0), side(2), side(1), side(3)));
}

QImage ProgramOnScreen::grab(const QString& window) const {
  // The screen where the window is: a window's own grab is black where
  // another window stands over it.
  const QRect where = area(window);
  // QImage::copy takes a null rectangle to mean the whole image, so a missing window would
  // otherwise come back as the full screen.
  if (where.isEmpty()) return {};
  return screen().copy(where);
}

QImage ProgramOnScreen::screen() const {
  return QImage::fromData(
      run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}));
}

bool ProgramOnScreen::waitForEnd(int ms) const {
  // A program that was never started counts as ended.
  return !program_ || waitUntil([&] { return program_->state() == QProcess::NotRunning; }, ms);
}

bool ProgramOnScreen::crashed() const { return program_ && program_->exitStatus() == QProcess::CrashExit; }

int ProgramOnScreen::exitCode() const { return program_ ? program_->exitCode() : -1; }

QString ProgramOnScreen::log() const {
  // readAll hands out each byte once, so what it gives is added to output_ and repeated calls
  // still return the full text.
  if (program_) output_ += QString::fromLocal8Bit(program_->readAll());
  return output_;
}

QString ProgramOnScreen::literal(const QString& text) {
  QString out;
  for (const QChar c : text) {
    // Puts a backslash before each character special to regular expressions: "Pelmora 7.6" becomes
    // "Pelmora 7\.6".
    if (QStringLiteral("\\.[]()*+?{}|^$").contains(c)) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

namespace {

double share(const QImage& image, const std::function<bool(QRgb)>& counts) {
  // Also keeps the division below from a zero pixel count.
  if (image.isNull()) return 0;
  // In this format each pixel is one QRgb, which the cast of the scan line relies on.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  qint64 counted = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x)
      if (counts(line[x])) ++counted;
  }
  return double(counted) / (qint64(rgb.width()) * rgb.height());
}

}  // namespace

double darkShare(const QImage& image) {
  // A missing picture counts as entirely dark, unlike in share(), so a check that little is black
  // fails on it.
  if (image.isNull()) return 1;
  return share(image, [](QRgb p) { return qRed(p) < 24 && qGreen(p) < 24 && qBlue(p) < 24; });
}

double colourShare(const QImage& image, const QColor& colour) {
  return share(image, [&](QRgb p) {
    // The three channel differences are added up, not tested one by one. For (30,90,160) a pixel
    // of (37,97,167) differs by 21 and counts; (38,98,168) differs by 24 and does not.
    return qAbs(qRed(p) - colour.red()) + qAbs(qGreen(p) - colour.green()) + qAbs(qBlue(p) - colour.blue()) < 24;
  });
}

}  // namespace testing_support
