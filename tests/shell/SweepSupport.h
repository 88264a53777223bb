#pragma once
// Uses the running program the way a person does, one step at a time, and
// watches it while it runs: a guard answers every modal dialog and popup, a
// watchdog ends the run when the event loop stops turning or a step never
// returns, and every notice, dialog text and toolkit warning is kept so the
// test can fail on internal errors.

#include "platform/Notices.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace sweep {

// Notices answered the careful way: questions No (Cancel where there is no
// No), OK where OK is all there is; file choosers take fixture files and
// save choosers get fresh names in the output folder; folder choosers a
// fresh folder there. Everything is logged.
class SweepNotices : public notices::Service {
 public:
  SweepNotices(QString fixtureDir, QString outDir);
  notices::Answer message(QWidget*, const QString& caption, const QString& text, notices::Icon,
                          notices::Buttons buttons) override;
  QString openFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter,
                       int* filterIndex) override;
  QString saveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter,
                       int* filterIndex) override;
  QStringList openFileNames(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
  QString folder(QWidget*, const QString& caption, const QString& dir) override;
  std::optional<QColor> colour(QWidget*, const QColor& initial) override { return initial; }
  std::optional<QFont> font(QWidget*, const QFont& initial) override { return initial; }

  // The next open choosers take these files, in order; after them a
  // fixture file that the chooser's filter takes.
  std::deque<QString> nextOpen;
  // Questions answered Yes (the user confirming that the program may end).
  bool yesToQuestions = false;
  std::function<void(const QString&)> log;  // every notice and choice
  std::function<void(const QString& caption, const QString& text)> shown;  // every message shown

 private:
  QString fixtureFor(const QString& filter) const;
  QString fresh(const QString& stem, const QString& ext);
  QString fixtureDir_, outDir_;
  int made_ = 0;
};

// How many commands (menu and tool bar actions) and buttons one window had
// used on it.
struct Exercised {
  QString window;
  int commands = 0;
  int buttons = 0;
  int total() const { return commands + buttons; }
};

class Sweeper {
 public:
  // fixtureDir: the files the choosers hand out; outDir: where anything the
  // program is asked to write goes.
  Sweeper(const QString& fixtureDir, const QString& outDir);
  ~Sweeper();
  Sweeper(const Sweeper&) = delete;
  Sweeper& operator=(const Sweeper&) = delete;

  // Runs fn as one named step under the watchdog, then lets the events it
  // caused run.
  void step(const QString& what, const std::function<void()>& fn);

  // Reaches a window by the user's path (reach returns it, or null when it
  // did not open) and uses every enabled command of its menus and tool bars
  // and every enabled push button once, in a fixed order. A window a
  // command closed is reached again for the next one; windows a command
  // opened are closed after it. skip: object names or texts of commands
  // left alone (each with its reason at the caller). Returns the count used
  // and adds it to exercised.
  // gestures: what a window offers beyond commands and buttons (a double
  // click on an item ...), each used once after them like a command.
  struct Gesture {
    QString name;
    std::function<void(QWidget*)> run;
  };
  int sweepWindow(const QString& label, const std::function<QWidget*()>& reach, const QStringList& skip = {},
                  const std::vector<Gesture>& gestures = {});

  // Closes every window but the main window, the way the user would.
  void closeAllButMain();
  // Waits until the program's background work has finished.
  bool waitForBackgroundWork();

  // Object names or texts of buttons the modal guard never presses.
  QStringList guardSkips;

  SweepNotices* notices = nullptr;  // owned by the notices service
  // A deque: entries keep their place while the guard adds dialogs.
  std::deque<Exercised> exercised;
  QStringList problems;  // internal errors shown, toolkit warnings about broken connections
  QStringList log;

  // Records a line; "problem" lines fail the test.
  void note(const QString& line);
  void problem(const QString& line);
  // Checks a text the user sees for words that only an internal fault shows.
  void checkShownText(const QString& where, const QString& text);

 private:
  struct Guarded;
  class HideWatcher;
  std::unique_ptr<HideWatcher> hideWatcher_;
  void guardTick();
  void heartbeat();
  Exercised& entry(const QString& window);

  std::unique_ptr<notices::Service> previousNotices_;
  std::unique_ptr<QTimer> guard_, beat_;
  std::map<QWidget*, std::shared_ptr<Guarded>> guarded_;
  bool guardBusy_ = false;
  bool stuckReported_ = false;
  struct Watchdog;
  std::unique_ptr<Watchdog> watchdog_;
  QString currentStep_;
};

// A window's commands as the sweep uses them: each a stable key to find it
// again in a new instance of the window.
QStringList commandKeys(QWidget* window);

}  // namespace sweep
