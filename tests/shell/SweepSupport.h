#pragma once
// Uses the running program the way a person does, one step at a time, and
// watches it while it runs: a guard answers every modal dialog and popup, a
// watchdog ends the run when the event loop stops turning or a step never
// returns, and every notice, dialog text and toolkit warning is kept so the
// test can fail on internal errors.
//
// Each command or button is used twice when it asks the user something: once
// cancelled (questions No, choosers and dialogs cancelled, the dialog's
// Cancel pressed with the mouse and expected to close it) and once completed
// (questions Yes, choosers answered, the dialog given a row of valid input
// and its OK pressed). After each use the effect table says what a user sees
// change; a use whose effect does not come fails with the command's name.

#include "platform/Notices.h"

#include <QByteArray>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace sweep {

// What a use may change that a user sees.
enum Effect : unsigned {
  Nothing = 0,
  Opens = 1u << 0,      // a window came up (and stays)
  Closes = 1u << 1,     // a window went
  Dialog = 1u << 2,     // a dialog came up (answered by the sweep)
  Caption = 1u << 3,    // a window's caption
  Status = 1u << 4,     // the main window's status bar (the clock aside)
  Picture = 1u << 5,    // a picture's size, pixels or zoom
  Records = 1u << 6,    // the catalogue's rows
  Files = 1u << 7,      // a file written, moved or removed in the fixture, output or program folder
  Clipboard = 1u << 8,  // what the clipboard holds
  Controls = 1u << 9,   // the used window's fields, lists, checks, shown or enabled parts, colours
  Trees = 1u << 10,     // the main window's trees
  Notice = 1u << 11,    // a message told the user something
  Outside = 1u << 12,   // what the test watches outside the program (the mail servers)
  Media = 1u << 13,     // a player's state or place
  Menu = 1u << 14,      // a menu pops up
  Drawing = 1u << 15,   // what the next stroke or shadow is drawn with (object, colours, sizes)
  MainWindow = 1u << 16,  // the main window's controls (its pager, pages, trees' panes)
  OtherWindows = 1u << 17,  // the controls of the other windows shown (the e-mail window beside a dialog)
};
QString effectNames(unsigned effects);

// One row of the effect table: the commands it covers, what they change.
struct EffectRow {
  QString window;   // regular expression found in the window label; empty: every window
  QString command;  // regular expression on the command key ("button TSaveBtn", "menu &Image > FlipImage1")
  unsigned effects = Nothing;  // any one of these shows the use did its work; Nothing: see why
  QString why = {};            // why the use rightly changes nothing here (or a note on the row)
  QString answer = {};         // part of an "Error! " notice that is the command's answer in this state
  // Puts the window in the state the command acts on (a field typed into
  // before Save ...); run before each use.
  std::function<void(QWidget*)> prepare = {};
  // Looks closer once the effect came (the stored row holds what was typed
  // ...): what is wrong, empty when all is well.
  std::function<QString(QWidget*)> verify = {};
};

// A row of valid input for a dialog, and how it is completed.
struct DialogInput {
  QString dialog;  // the dialog's object name or class
  // What a user gives it; empty: its defaults are valid. showing counts
  // the completions of this dialog in the run, from 0.
  std::function<void(QWidget*, int showing)> fill = {};
  QStringList accept = {QStringLiteral("OK")};  // buttons pressed in turn (object names or texts)
  // How a user cancels it when it has no Cancel button (Esc ...).
  std::function<void(QWidget*)> cancel = {};
  // Completed by waiting until it closes by itself (a show run to its end).
  bool endsByItself = false;
  // Its OK does its work and leaves it up (a print, an address added).
  bool staysUp = false;
  int showings = 0;
};

// How the uses of a step answer what they ask.
enum class Answering {
  Plain,     // reaching windows: questions No, choosers answered, dialogs cancelled
  Cancel,    // questions No, choosers cancelled, dialogs cancelled
  Complete,  // questions Yes, choosers answered, dialogs completed
};

// Notices answered as the step's answering says; file choosers take fixture
// files and save choosers get fresh names in the output folder; folder
// choosers a fresh folder there. Everything is logged.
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
  std::optional<QColor> colour(QWidget*, const QColor& initial) override;
  std::optional<QFont> font(QWidget*, const QFont& initial) override;

  // The next open choosers take these files, in order; after them a
  // fixture file that the chooser's filter takes.
  std::deque<QString> nextOpen;
  // The next colour choosers answer these, in order (in any answering but
  // cancelling); after them a colour plainly other than the one shown.
  std::deque<QColor> nextColours;
  // The next folder choosers answer these, in order; after them a fresh
  // folder in the output folder.
  std::deque<QString> nextFolder;
  // Questions answered Yes (the user confirming that the program may end).
  bool yesToQuestions = false;
  Answering answering = Answering::Plain;
  int asked = 0;  // questions and choosers so far
  std::function<void(const QString&)> log;  // every notice and choice
  std::function<void(const QString& caption, const QString& text)> shown;  // every message shown

 private:
  bool cancels() const { return answering == Answering::Cancel; }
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

// What a user sees of the program at one moment, in the parts a use is
// expected to change.
struct Observation {
  unsigned parts = 0;
  std::vector<std::pair<QPointer<QWidget>, QString>> windows;  // shown windows and their captions
  QByteArray status, pictures, records, files, clipboard, controls, trees, outside, media, drawing, mainWindow, menus, others;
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
  // caused run. An "Error! " notice in it fails the run unless allowed.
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
  // One command used the way sweepWindow uses each (cancelled, then
  // completed when it asks something; its effect checked): key names it
  // in the effect table under the window label.
  void use(const QString& label, const QString& key, const std::function<void()>& fn, QWidget* window = nullptr);

  // Closes every window but the main window, the way the user would.
  void closeAllButMain();
  // Waits until the program's background work has finished.
  bool waitForBackgroundWork();

  // Object names or texts of buttons the modal guard never presses.
  QStringList guardSkips;
  // The effect table and the dialogs' input rows (the caller's).
  std::vector<EffectRow> effects;
  std::vector<DialogInput> dialogs;
  // What the test watches outside the program, for the Outside effect.
  std::function<QByteArray()> outside;
  // Folders whose files the Files effect looks at (the databases aside:
  // their rows are the Records effect).
  QStringList watchedFolders;
  // Finding the effects: every use is watched in every part and what
  // changed is logged ("effect seen"); a missing row is only logged.
  bool discover = qEnvironmentVariableIsSet("PELMORA_SWEEP_DISCOVER");
  // How the uses outside sweepWindow and use answer (the login at start ...).
  Answering answering = Answering::Plain;
  // An "Error! " notice holding this text is the answer of the next steps
  // (until cleared) wherever no effect row says otherwise.
  QString expectedError;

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
  QString currentStep() const;

  // What a user sees now in the parts given, window the one in use.
  Observation observe(unsigned parts, QWidget* window) const;
  // The parts that differ between two observations, dialogs and notices of
  // the use added by the caller.
  static unsigned changed(const Observation& before, const Observation& after);

 private:
  struct Guarded;
  struct ShownNotice {
    QString caption, text;
    bool claimed = false;
  };
  class HideWatcher;
  std::unique_ptr<HideWatcher> hideWatcher_;
  void guardTick();
  void heartbeat();
  Exercised& entry(const QString& window);
  // The row of a command; rowFor says so when there is none.
  const EffectRow* findRow(const QString& label, const QString& key);
  const EffectRow* rowFor(const QString& label, const QString& key);
  DialogInput* inputFor(QWidget* dialog);
  // Runs fn as the named step, answering as how says.
  void runStep(const QString& what, Answering how, const std::function<void()>& fn);
  // A use, and when it asked the user something, the same use completed;
  // ready brings the window to use (again: for the completed use), nothing
  // when it cannot be used.
  void useTwice(const QString& label, const QString& key, const std::function<void()>& fn,
                const std::function<std::optional<QWidget*>(bool again)>& ready, bool isButton);
  // One pass of a use: before, the step, the effect. Returns whether it
  // asked the user something (a question, a chooser, a dialog).
  bool usePass(const QString& label, const QString& key, const EffectRow* row, const std::function<void()>& fn,
               QWidget* window, Answering answering);
  // After a use: what changed logged (discovering), or the row's effect
  // awaited when check is set.
  void afterUse(const QString& label, const QString& key, const QString& where, const EffectRow* row,
                const Observation& before, QWidget* window, unsigned seen, const QString& asked, bool check);
  // Waits for the row's effect after a use begun at `before`; a problem when
  // it does not come.
  void expectEffect(const QString& where, const EffectRow* row, const Observation& before, QWidget* window,
                    unsigned seen);
  // Error notices since mark that no row allows; the notices told since.
  unsigned checkNotices(const QString& where, const EffectRow* row, size_t mark);
  // Dialogs shown without a modal loop during a use: cancelled or completed.
  int answerModelessDialogs(const QList<QPointer<QWidget>>& before, Answering answering);
  // Gives the dialog its input and presses its accepting buttons. A modal
  // one is left to its own loop: returns what should have closed it, for
  // the guard to check.
  QString completeDialog(QWidget* dialog, DialogInput* input, bool modal);

  std::unique_ptr<notices::Service> previousNotices_;
  std::unique_ptr<QTimer> guard_, beat_;
  std::map<QWidget*, std::shared_ptr<Guarded>> guarded_;
  std::vector<ShownNotice> notices_;
  std::vector<std::pair<QRegularExpression, QRegularExpression>> compiled_;  // the rows' window and command
  std::vector<std::unique_ptr<DialogInput>> guessed_;  // discovering: inputs guessed for dialogs without a row
  int dialogsShown_ = 0;  // dialogs the guard or a use answered
  int popupsShown_ = 0;   // popup menus the guard closed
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
