#pragma once
// Pelmora's own executable in a process of its own, run the way a user runs
// it: on a private X server with a window manager, worked with that server's
// keyboard and mouse (xdotool) and looked at through screen grabs. For what
// only the whole program shows: how it ends, how its windows share a screen.

#include "TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace testing_support {

class ProgramOnScreen {
 public:
  // Starts the X server and the window manager. The program folder is a
  // fresh one with the help pages and pictures of the build's, and start
  // tips turned off (they would stand over the windows looked at).
  explicit ProgramOnScreen(const QSize& screen = QSize(1280, 800));
  ~ProgramOnScreen();
  ProgramOnScreen(const ProgramOnScreen&) = delete;
  ProgramOnScreen& operator=(const ProgramOnScreen&) = delete;

  // Empty when the screen is up; otherwise why it is not (a missing tool).
  QString unavailable() const { return unavailable_; }
  QString home() const { return folder_.path(); }

  // Starts the program (again, once it has ended); true once its main
  // window is on the screen.
  bool start();
  // The main window's X id.
  QString mainWindow() const { return main_; }

  // The first visible window whose title matches the extended regular
  // expression; empty when none came within ms.
  QString waitForWindow(const QString& titlePattern, int ms = 30000) const;
  // The visible windows of the program (menus and pop-ups too).
  QStringList visibleWindows() const;
  // The windows the window manager keeps, from the bottom to the top.
  QStringList stackingOrder() const;
  // Brings a window to the front and gives it the keyboard, as a click on
  // its title bar does.
  bool activate(const QString& window) const;
  // xdotool key names: "ctrl+o", "F12", "Return".
  void key(const QString& keys) const;
  void type(const QString& text) const;
  // A click at x, y inside the window.
  void click(const QString& window, int x, int y) const;
  // The left button pressed at from and let go at to (points on the
  // screen), the mouse moving between them in steps as a hand moves it. The
  // same point twice is a click there.
  void drag(const QPoint& from, const QPoint& to, int steps = 10) const;
  // Where the window is on the screen.
  QRect area(const QString& window) const;
  // The same with the frame the window manager put around it.
  QRect frame(const QString& window) const;
  // What the screen shows where the window is.
  QImage grab(const QString& window) const;
  // The whole screen.
  QImage screen() const;

  // Runs the current test again, alone, in a second run of this test
  // program on the screen, which finds itself on an X server there and does
  // the work; for what only a real X server does (its drag loop). The
  // second run's exit code, what it wrote in *output; -1 when it had to be
  // ended after ms.
  int runThisTest(QString* output, int ms = 100000) const;

  // Waits for the program to end; false when it still runs after ms.
  bool waitForEnd(int ms = 30000) const;
  bool crashed() const;
  int exitCode() const;
  // What the program wrote to its output and error streams.
  QString log() const;

  // A regular expression matching the text as it stands.
  static QString literal(const QString& text);

 private:
  QByteArray run(const QString& tool, const QStringList& args) const;
  QProcessEnvironment screenEnvironment() const;

  TempProgramFolder folder_;
  QString unavailable_;
  QString display_;
  QString main_;
  std::unique_ptr<QProcess> xserver_;
  std::unique_ptr<QProcess> windowManager_;
  std::unique_ptr<QProcess> program_;
  mutable QString output_;  // the program's output read so far
};

// The share of pixels in the picture that are near black (0 to 1).
double darkShare(const QImage& image);
// The share of pixels within a small distance of the colour.
double colourShare(const QImage& image, const QColor& colour);

}  // namespace testing_support
