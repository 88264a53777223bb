/*
 * Drives the program's real windows as a user would and checks that each use changes something
 * visible. sweepWindow lists a window's commands by key, useTwice runs each one cancelled and, if
 * it asked something, again completed, and usePass compares hashed observations from before and
 * after. Meanwhile guardTick answers modal dialogs from a timer, SweepNotices answers messages and
 * choosers, and a watchdog thread ends the process when the GUI thread hangs. Findings gather in
 * the Sweeper's log and problems under messagesMutex. The Sweeper must outlive all uses, since its
 * constructor installs these services and its destructor puts the former ones back.
 */
#include "SweepSupport.h"

#include "core/FileNames.h"
#include "core/Globals.h"
#include "picture/Drawing.h"
#include "picture/DrawingTool.h"
#include "picture/PictureView.h"
#include "browse/SlideView.h"
#include "platform/TextView.h"
#include "browse/WebView.h"
#include "picture/PictureWindow.h"
#include "platform/Paths.h"
#include "platform/db/Database.h"
#include "platform/media/Player.h"
#include "platform/work/Background.h"
#include "shell/MainWindow.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace sweep {
namespace {

// Sets the bit of OtherWindows and all bits below it: were that bit 8, the value would be 16 - 1 =
// 15. An effect bit added above OtherWindows would be missing from it.
constexpr unsigned kEverything = (OtherWindows << 1) - 1;

// Read from the steady clock, so a change of the system time during a run cannot make a step look
// stalled or overlong.
qint64 nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A variable that is unset, not a number, zero or negative gives the fallback, so no setting can
// switch a limit off by making it 0.
int envMs(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok && v > 0 ? v : fallback;
}

// Words a person never sees from a sound program: they come from the
// database layer, the toolkit or a null pointer.
const QRegularExpression& internalWords() {
  // Built once, on first use. The word boundaries make each alternative match whole words, and the
  // \w* tails take in longer names: "sqlite3_step" matches, while "unknown" inside a longer word
  // does not.
  static const QRegularExpression re(
      QStringLiteral(R"(\b(sql\w*|sqlite\w*|SQLITE_\w+|sqlcipher|nullptr|null pointer|unknown|QObject|QWidget|)"
                     R"(no such (table|column|function)|syntax error|constraint failed|database is locked|)"
                     R"(database disk image|file is not a database|internal data stream error)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Toolkit and library warnings a sound run still gives, each with why it
// is no fault of the program's. Every other warning fails the run.
struct AllowedWarning {
  const char* part;
  const char* why;
};
const AllowedWarning kAllowedWarnings[] = {
    {"This plugin does not support", "the offscreen platform says so for every raise, move and size hint"},
    // No sound server runs where the tests run: the media back end says so
    // and plays into a silent sink.
    {"pa_context_connect() failed", "no sound server in the test session; the player plays into a silent sink"},
    {"Failed to connect: Connection refused", "the same, from the sound server's client library"},
    {"No RHI backend. Using CPU conversion.", "no graphics device offscreen: video frames are converted on the CPU"},
};

// The Sweeper that toolkit messages are reported to; null outside its lifetime, when onMessage
// only passes messages on. There is one such pointer, so one Sweeper may exist at a time. Read and
// written under messagesMutex.
Sweeper* current = nullptr;
QString currentStepText;  // under messagesMutex: warnings come from other threads too
QtMessageHandler previousHandler = nullptr;
QMutex messagesMutex;

// A press inside a dialog named in what the warnings report while it lasts:
// a dialog's Help and OK run inside the step that brought the dialog up.
class PressContext {
 public:
  // Pressing "button Help" during the step "Main: menu File > Open" makes the text "button Help,
  // in step Main: menu File > Open". Contexts may nest, as each one keeps the text it found and
  // puts it back; that works because they are locals, destroyed in reverse order.
  explicit PressContext(const QString& press) {
    QMutexLocker lock(&messagesMutex);
    previous_ = currentStepText;
    currentStepText = press + QStringLiteral(", in step ") + previous_;
  }
  ~PressContext() {
    QMutexLocker lock(&messagesMutex);
    currentStepText = previous_;
  }
  PressContext(const PressContext&) = delete;
  PressContext& operator=(const PressContext&) = delete;

 private:
  QString previous_;
};

// Runs on whichever thread gave the message. An allowed message goes to the log alone and is not
// handed to the previous handler; anything else is handed on first and then, from warning level
// up, becomes a problem of the current step.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  for (const AllowedWarning& a : kAllowedWarnings)
    if (message.contains(QLatin1String(a.part))) {
      QMutexLocker lock(&messagesMutex);
      if (current) current->log << QStringLiteral("toolkit (allowed): ") + message;
      return;
    }
  // Called before the lock is taken, so that whatever the previous handler does runs without
  // messagesMutex held.
  if (previousHandler) previousHandler(type, context, message);
  QMutexLocker lock(&messagesMutex);
  if (!current || type == QtDebugMsg || type == QtInfoMsg) return;
  QString line;
  // The help browser's word for a page it cannot find.
  if (message.contains(QLatin1String("No document for")))
    line = QStringLiteral("a help page is missing, in step %1: %2").arg(currentStepText, message);
  else
    line = QStringLiteral("a toolkit warning in step %1: %2").arg(currentStepText, message);
  current->problems << line;
  std::fprintf(stderr, "sweep problem: %s\n", qPrintable(line));
}

// Whether o lies inside window w, not inside another window or MDI child
// (menus pass: they are windows of their own but belong to their owner).
bool belongs(const QObject* o, const QWidget* w) {
  for (const QObject* p = o; p; p = p->parent()) {
    if (p == w) return true;
    // The object itself is not tested as a barrier, so a menu or window asked about directly still
    // reaches its owner. For a button in a dialog owned by w, the walk meets the dialog first,
    // which is a window, and the answer is false; for an action in a menu of w the menu is passed
    // over and the answer is true.
    if (p == o || !p->isWidgetType()) continue;
    const auto* pw = static_cast<const QWidget*>(p);
    if (qobject_cast<const QMenu*>(pw)) continue;
    if (pw->isWindow() || qobject_cast<const QMdiSubWindow*>(pw)) return false;
  }
  return false;
}

// The object name is preferred because it stays the same when a caption changes, and keys must be
// found again later. Without a name of its own, or with a toolkit name starting with "qt_", the
// text serves, less its mnemonic marks: "&Open" gives "Open".
QString nameOf(const QObject* o, const QString& text) {
  QString t = text;
  t.remove(QLatin1Char('&'));
  return o->objectName().isEmpty() || o->objectName().startsWith(QLatin1String("qt_")) ? t : o->objectName();
}

QString plainText(const QAbstractButton* b) {
  QString t = b->text();
  t.remove(QLatin1Char('&'));
  return t.trimmed();
}

// Check boxes and radio buttons are not pressable in this sense: they are neither push buttons nor
// tool buttons, so the sweep does not list them as commands.
bool isPressable(const QAbstractButton* b) {
  if (qobject_cast<const QPushButton*>(b)) return true;
  // Tool buttons of tool bars are their actions; the toolkit's own (tab
  // scrollers, edit clear buttons) carry no name of ours.
  return qobject_cast<const QToolButton*>(b) && !qobject_cast<const QToolBar*>(b->parentWidget()) &&
         !b->objectName().isEmpty() && !b->objectName().startsWith(QLatin1String("qt_"));
}

// One of the two is set, the other null; callers test the action first. Both are QPointers because
// using a command may delete the window that holds it.
struct Command {
  QPointer<QAction> action;
  QPointer<QAbstractButton> button;
};

// Every command of a window by its key, in a fixed order: the actions of
// its menus (creation order), of its tool bars, then its buttons.
std::vector<std::pair<QString, Command>> commandsOf(QWidget* w) {
  std::vector<std::pair<QString, Command>> out;
  QSet<QString> keys;
  QSet<QAction*> seen;
  const auto add = [&](QString key, Command c) {
    // Makes a repeated key unique by a running number: a second "menu File > Open" becomes "menu
    // File > Open#2". The part before the first '#' is taken afresh on each round, so the third
    // becomes "#3" and not "#2#3". The numbers follow the order of collection, which must
    // therefore stay the same from call to call.
    for (int n = 2; keys.contains(key); ++n) key = key.section(QLatin1Char('#'), 0, 0) + QStringLiteral("#%1").arg(n);
    keys.insert(key);
    out.emplace_back(key, c);
  };
  QList<QMenu*> menus;
  for (QMenu* m : w->findChildren<QMenu*>())
    if (belongs(m, w)) menus << m;
  // Menus that the window offers through ChildMenus need not be its QObject children, so
  // findChildren can miss them. They are added without the belongs test, and only if not already
  // listed.
  if (auto* own = dynamic_cast<windows::ChildMenus*>(w))
    for (QMenu* m : own->childMenus())
      if (!menus.contains(m)) menus << m;
  for (QMenu* m : menus)
    for (QAction* a : m->actions()) {
      // An action that sits in several menus, or in a menu and a tool bar, is listed once, under
      // the first place it was met. Separators and actions that merely open a submenu are no
      // commands.
      if (a->isSeparator() || a->menu() || seen.contains(a)) continue;
      seen.insert(a);
      add(QStringLiteral("menu %1 > %2").arg(nameOf(m, m->title()), nameOf(a, a->text())), {a, {}});
    }
  for (QToolBar* bar : w->findChildren<QToolBar*>()) {
    if (!belongs(bar, w)) continue;
    for (QAction* a : bar->actions()) {
      // A QWidgetAction stands for a widget placed in the bar, such as a combo box; triggering it
      // would not be what a user does with that widget.
      if (a->isSeparator() || a->menu() || seen.contains(a) || qobject_cast<QWidgetAction*>(a)) continue;
      seen.insert(a);
      add(QStringLiteral("tool %1 > %2").arg(nameOf(bar, bar->windowTitle()), nameOf(a, a->text())), {a, {}});
    }
  }
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (belongs(b, w) && isPressable(b)) add(QStringLiteral("button ") + nameOf(b, b->text()), {{}, b});
  return out;
}

// Empty parts are passed over because every string contains the empty one: without the test, a
// list split from "open||save" would match all keys.
bool matchesAny(const QString& key, const QStringList& parts) {
  for (const QString& p : parts)
    if (!p.isEmpty() && key.contains(p, Qt::CaseInsensitive)) return true;
  return false;
}

// A picture of what is open at one moment, to be compared with a later one. The QPointers matter:
// a window deleted since turns null here, so a new window that happens to get the same address is
// not taken for the old one.
struct Shown {
  QList<QPointer<QWidget>> windows;
  QList<QPointer<QMdiSubWindow>> children;
  bool has(QWidget* w) const {
    for (const auto& p : windows)
      if (p == w) return true;
    return false;
  }
  bool has(QMdiSubWindow* s) const {
    for (const auto& p : children)
      if (p == s) return true;
    return false;
  }
};

QMdiArea* mdiArea() { return Tessary1 ? Tessary1->MdiArea() : nullptr; }

// Menus, tool tips and popups are left out as passing things: a popup counts through popupsShown_
// instead, and the guard closes it.
bool isShownWindow(const QWidget* w) {
  return w->isVisible() && !qobject_cast<const QMenu*>(w) && w->windowType() != Qt::ToolTip &&
         w->windowType() != Qt::Popup;
}

Shown shownNow() {
  Shown s;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (isShownWindow(w)) s.windows << w;
  if (QMdiArea* a = mdiArea())
    for (QMdiSubWindow* sub : a->subWindowList()) s.children << sub;
  return s;
}

// Closes the windows and child windows shown since `before`, but keep.
void closeOpenedSince(const Shown& before, const QWidget* keep) {
  // Taken as QPointers before anything closes, since closing one window may delete others in the
  // list; each is tested for null when its turn comes. A child window is compared with `keep`
  // through the widget inside its frame, a top-level window directly.
  const Shown after = shownNow();
  for (const auto& sub : after.children)
    if (sub && !before.has(sub.data()) && sub->widget() != keep) sub->close();
  for (const auto& top : after.windows)
    if (top && !before.has(top.data()) && top != keep && top != Tessary1) top->close();
}

// Starts at the parent, so a top-level window, like a null one, gives null. Callers use that to
// choose between closing the MDI frame and closing the window itself; closing only the inner
// widget would leave its frame standing.
QMdiSubWindow* frameOf(QWidget* w) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
  return nullptr;
}

// Drains what a step queued, deferred deletes included (the step runs from
// the top of the script, never inside a handler).
void settle() {
  // Four rounds, because handling one event may post another. Work that chains further, or waits
  // for a timer or a thread, may still be open afterwards; pollUntil is there for that.
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// Runs the event loop until cond holds, checking every few milliseconds;
// false after ms (scaled).
bool pollUntil(const std::function<bool()>& cond, int ms, int everyMs = 25) {
  // The condition is tried first, so one that already holds returns at once. Between two tries the
  // event loop turns for everyMs, as conditions such as a full observation are too costly to
  // repeat on every turn. The bound is looked at only after a failed try, so the last slice of
  // waiting is followed by one more try.
  QElapsedTimer t;
  t.start();
  const int bound = testing_support::scaledMs(ms);
  while (!cond()) {
    if (t.elapsed() > bound) return false;
    QElapsedTimer slice;
    slice.start();
    while (slice.elapsed() < everyMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, everyMs);
      // Keeps the wait from using a whole processor core while no events arrive.
      QThread::msleep(1);
    }
  }
  return true;
}

// ---- what a user sees

void addText(QCryptographicHash& h, const QString& s) {
  h.addData(s.toUtf8());
  h.addData(QByteArrayView("\x1f", 1));
}

// The size goes in ahead of the bytes, since pictures of different shape can hold the same bytes.
// A null image adds its 0x0 size and no bytes, so a picture appearing or vanishing still changes
// the hash.
void addImage(QCryptographicHash& h, const QImage& img, const QString& more) {
  addText(h, QStringLiteral("%1x%2 %3").arg(img.width()).arg(img.height()).arg(more));
  if (!img.isNull()) h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
}

// The top-level windows shown, followed by the widgets inside the MDI frames. A child window is
// thus named itself, although it also lies within the main window; callers that search the
// children of each entry can meet it twice.
QList<QWidget*> allWindowsAndChildren() {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (isShownWindow(w)) out << w;
  if (QMdiArea* a = mdiArea())
    for (QMdiSubWindow* sub : a->subWindowList())
      if (sub->widget()) out << sub->widget();
  return out;
}

QByteArray picturesDigest() {
  QCryptographicHash h(QCryptographicHash::Sha1);
  QSet<QWidget*> seen;
  for (QWidget* w : allWindowsAndChildren()) {
    QList<TMDIChild1*> found;
    if (auto* p = qobject_cast<TMDIChild1*>(w)) found << p;
    found << w->findChildren<TMDIChild1*>();
    for (TMDIChild1* p : found) {
      // A picture window in the MDI area is found through the main window and again as an entry of
      // its own; `seen` lets it count once. One without a document has no picture to hash.
      if (seen.contains(p) || !p->Document) continue;
      seen.insert(p);
      const QImage img = p->Document->merged();
      // Its pixels, and where it lies in its view (zoom, placing, scrolling).
      const QRect at = p->Image1 ? p->Image1->pictureRect().toRect() : QRect();
      // The object's address is hashed too, so two windows with equal pictures stay distinct. It
      // also means that a digest can be compared only with others of the same run.
      addText(h, QStringLiteral("%1 %2x%3 %4,%5 %6x%7")
                     .arg(quintptr(p))
                     .arg(img.width())
                     .arg(img.height())
                     .arg(at.x())
                     .arg(at.y())
                     .arg(at.width())
                     .arg(at.height()));
      if (!img.isNull()) h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    }
  }
  return h.result();
}

// Hashes the content of a database and not its file, because the file can change while its rows
// stay the same. Tables go by name and rows by rowid, so equal content gives an equal hash.
void addDatabase(QCryptographicHash& h, const QString& path, const QString& key) {
  db::Error e;
  auto d = db::Database::openPrivate(path, key, &e);
  if (!d) {
    // A database that does not open adds this word instead of ending the sweep. One that becomes
    // readable, or stops being so, between two observations therefore shows as a change.
    addText(h, QStringLiteral("unreadable"));
    return;
  }
  QStringList tables;
  for (db::Statement s = d->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
       s.step();)
    tables << s.text(0);
  for (const QString& t : tables) {
    // SQLite keeps names with this prefix for its own bookkeeping tables, which hold none of the
    // user's records.
    if (t.startsWith(QLatin1String("sqlite_"))) continue;
    addText(h, t);
    db::Statement s = d->prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
    while (s.step()) {
      for (int i = 0; i < s.columnCount(); ++i) {
        if (s.type(i) == db::Statement::Type::Blob) {
          const QByteArrayView b = s.blobBytes(i);
          h.addData(b);
        } else {
          addText(h, s.text(i));
        }
      }
    }
  }
}

// The catalogue's rows and the mail accounts'.
QByteArray recordsDigest() {
  QCryptographicHash h(QCryptographicHash::Sha1);
  addDatabase(h, paths::join(AppGlobals.ProgramFolder, AppGlobals.CatalogFile), AppGlobals.DBPassword);
  // The mail accounts' database is opened with an empty key, the catalogue with the password in
  // the shared state at the time of the observation.
  addDatabase(h, paths::join(AppGlobals.ProgramFolder, files::MailConfig), {});
  return h.result();
}

// Takes each entry's path, size and time of last change; contents are not read, which keeps it
// quick enough to be polled. A file created, removed, renamed or rewritten at another size shows
// up.
QByteArray filesDigest(const QStringList& folders) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  for (const QString& folder : folders) {
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList lines;
    while (it.hasNext()) {
      const QFileInfo f(it.next());
      // Databases are left to recordsDigest: they and their journal files may change on disk while
      // no record does. "Data.MDB" and "data.mdb-wal" are both passed over, "data.mdb.txt" is not.
      static const QRegularExpression database(QStringLiteral(R"(\.MDB(-journal|-wal|-shm)?$)"),
                                               QRegularExpression::CaseInsensitiveOption);
      if (database.match(f.fileName()).hasMatch()) continue;
      lines << QStringLiteral("%1 %2 %3").arg(f.filePath()).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
    }
    // The order in which a directory lists its entries is not fixed; unsorted, the same files
    // could give two different hashes.
    lines.sort();
    for (const QString& l : lines) addText(h, l);
  }
  return h.result();
}

// Hashes the bytes of each format on offer and, where there is an image, its decoded pixels as
// well. No clipboard data at all gives an empty result, which differs from the hash of data that
// has no formats.
QByteArray clipboardDigest() {
  QCryptographicHash h(QCryptographicHash::Sha1);
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  if (!m) return {};
  for (const QString& f : m->formats()) {
    addText(h, f);
    h.addData(m->data(f));
  }
  if (m->hasImage()) {
    const QImage img = qvariant_cast<QImage>(m->imageData());
    addText(h, QStringLiteral("%1x%2").arg(img.width()).arg(img.height()));
    if (!img.isNull()) h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
  }
  return h.result();
}

// The counts cover the whole model, but texts are read from the first column of the first 200 rows
// and of up to 200 children of each open row. That bounds the cost for a long list: with 5000 rows
// a row added at the end still shows through the count, while a new text in row 300 does not.
void addItemView(QCryptographicHash& h, const QAbstractItemView* v) {
  const QAbstractItemModel* m = v->model();
  if (!m) return;
  const QModelIndex root = v->rootIndex();
  const int rows = m->rowCount(root);
  addText(h, QStringLiteral("rows %1 cols %2 current %3,%4 selected %5")
                 .arg(rows)
                 .arg(m->columnCount(root))
                 .arg(v->currentIndex().row())
                 .arg(v->currentIndex().column())
                 .arg(v->selectionModel() ? v->selectionModel()->selectedIndexes().size() : 0));
  if (const auto* list = qobject_cast<const QListView*>(v))
    addText(h, QStringLiteral("mode %1 icons %2x%3").arg(int(list->viewMode())).arg(list->iconSize().width()).arg(
                   list->iconSize().height()));
  // The texts of the first rows and what is open below them.
  const auto* tree = qobject_cast<const QTreeView*>(v);
  for (int r = 0; r < qMin(rows, 200); ++r) {
    const QModelIndex i = m->index(r, 0, root);
    addText(h, i.data().toString());
    if (tree && tree->isExpanded(i)) {
      const int children = m->rowCount(i);
      addText(h, QStringLiteral("open %1").arg(children));
      for (int c = 0; c < qMin(children, 200); ++c) addText(h, m->index(c, 0, i).data().toString());
    }
  }
}

// Hashes what the user can read or see in one window. A null window gives the fixed word "none",
// so a window that was deleted by the use compares as different from its earlier digest.
QByteArray controlsDigest(QWidget* window) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  if (!window) return QByteArrayLiteral("none");
  const auto colours = [&](const QWidget* w) {
    // Colours and font are part of the digest because a command may change nothing else, such as
    // one that sets the background of a list.
    const QPalette& p = w->palette();
    addText(h, QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(p.color(QPalette::Window).rgba())
                   .arg(p.color(QPalette::Base).rgba())
                   .arg(p.color(QPalette::Button).rgba())
                   .arg(p.color(QPalette::WindowText).rgba())
                   .arg(w->font().toString()));
  };
  addText(h, QStringLiteral("state %1 visible %2").arg(int(window->windowState())).arg(window->isVisible()));
  colours(window);
  QStatusBar* status = Tessary1 ? Tessary1->StatusBar1 : nullptr;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // The status bar (and its clock) is an effect of its own.
    if (!belongs(w, window) || (status && (w == status || status->isAncestorOf(w)))) continue;
    // Hidden widgets add their name and flags and nothing more: showing or hiding one counts as a
    // change, a new value in one the user cannot see does not.
    addText(h, QStringLiteral("%1 %2 %3").arg(w->objectName()).arg(w->isVisibleTo(window)).arg(w->isEnabled()));
    if (!w->isVisibleTo(window)) continue;
    colours(w);
    // The first class that fits decides what is recorded, so a case for a subclass must stand
    // above the case for its base; placed below, it would not be reached.
    if (auto* e = qobject_cast<QLineEdit*>(w))
      addText(h, e->text() + QLatin1Char('|') + e->selectedText());
    else if (auto* t = qobject_cast<QTextEdit*>(w))
      addText(h, t->toHtml());
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(w))
      addText(h, pt->toPlainText());
    else if (auto* c = qobject_cast<QComboBox*>(w))
      addText(h, QStringLiteral("%1 %2").arg(c->count()).arg(c->currentText()));
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
      addText(h, QStringLiteral("%1 %2 %3").arg(b->isChecked()).arg(b->text()).arg(b->icon().cacheKey()));
    else if (auto* pv = qobject_cast<PictureView*>(w))
      addImage(h, pv->picture(), QString::number(pv->zoom()));
    else if (auto* sv = qobject_cast<SlideView*>(w))
      addImage(h, sv->current(), {});
    else if (auto* tv = qobject_cast<TextView*>(w))
      addText(h, QStringLiteral("%1 %2 %3 %4")
                     .arg(qHash(tv->text()))
                     .arg(tv->selectionStart())
                     .arg(tv->selectionLength())
                     .arg(tv->font().toString()));
    else if (auto* l = qobject_cast<QLabel*>(w))
      addText(h, l->text() + QString::number(l->pixmap().cacheKey() != 0));
    else if (auto* s = qobject_cast<QAbstractSlider*>(w))
      addText(h, QString::number(s->value()));
    else if (auto* sp = qobject_cast<QAbstractSpinBox*>(w))
      addText(h, sp->text());
    else if (auto* pb = qobject_cast<QProgressBar*>(w))
      addText(h, QString::number(pb->value()));
    else if (auto* tw = qobject_cast<QTabWidget*>(w))
      addText(h, QString::number(tw->currentIndex()));
    else if (auto* tb = qobject_cast<QTabBar*>(w))
      addText(h, QStringLiteral("%1 %2").arg(tb->count()).arg(tb->currentIndex()));
    else if (auto* sw = qobject_cast<QStackedWidget*>(w))
      addText(h, QString::number(sw->currentIndex()));
    else if (auto* v = qobject_cast<QAbstractItemView*>(w))
      addItemView(h, v);
    else if (auto* split = qobject_cast<QSplitter*>(w))
      for (int size : split->sizes()) addText(h, QString::number(size));
    else if (auto* area = qobject_cast<QMdiArea*>(w))
      for (QMdiSubWindow* sub : area->subWindowList())
        addText(h, QStringLiteral("%1 %2,%3 %4x%5 %6 %7")
                       .arg(sub->windowTitle())
                       .arg(sub->x())
                       .arg(sub->y())
                       .arg(sub->width())
                       .arg(sub->height())
                       .arg(int(sub->windowState()))
                       .arg(area->activeSubWindow() == sub));
  }
  // A web page shown: where it is and what it is called.
  for (const WebView* web : window->findChildren<WebView*>())
    addText(h, web->url().toString() + QLatin1Char('|') + web->title());
  // The window's commands, in its menus and in those it lends the main
  // window: a check mark, a picture or a caption that changes.
  for (const auto& [key, c] : commandsOf(window))
    if (const QAction* a = c.action)
      addText(h, QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(key)
                     .arg(a->isChecked())
                     .arg(a->isEnabled())
                     .arg(a->isVisible())
                     .arg(a->text())
                     .arg(a->icon().cacheKey()));
  return h.result();
}

// The settings the next stroke of each picture window is drawn with.
QByteArray drawingDigest() {
  QCryptographicHash h(QCryptographicHash::Sha1);
  for (QWidget* w : allWindowsAndChildren()) {
    QList<TMDIChild1*> found;
    if (auto* p = qobject_cast<TMDIChild1*>(w)) found << p;
    found << w->findChildren<TMDIChild1*>();
    for (TMDIChild1* p : found) {
      // These two colours belong to the picture window and are hashed even when it has no drawing
      // tool; the tool's settings follow only when there is one. A window met twice in the list is
      // hashed twice, in both observations alike.
      addText(h, QStringLiteral("%1 %2").arg(p->ShadowColor.name(), p->ColorDialog1.name()));
      const DrawingTool* t = p->Drawing ? p->Drawing->Tool : nullptr;
      if (!t) continue;
      addText(h, QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
                     .arg(quintptr(p))
                     .arg(t->DrawObject)
                     .arg(t->ToolKind)
                     .arg(t->PenColor.Value)
                     .arg(t->PenThickness)
                     .arg(t->FillColor.Value)
                     .arg(t->AutoFillClosed)
                     .arg(t->FillClosedArmed)
                     .arg(t->EraserColor.Value)
                     .arg(t->PaintBrushColor.Value)
                     .arg(t->BrushSize)
                     .arg(t->BrushShape));
    }
  }
  return h.result();
}

// Covers the trees of the kinds 0 to 4; a kind for which the main window has no tree is passed
// over. Without a main window the result is empty.
QByteArray treesDigest() {
  QCryptographicHash h(QCryptographicHash::Sha1);
  if (!Tessary1) return {};
  for (int k = 0; k < 5; ++k)
    if (QTreeWidget* t = Tessary1->TreeOf(Kind(k))) addItemView(h, t);
  return h.result();
}

QByteArray mediaDigest(QWidget* window) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  if (!window) return {};
  for (media::Player* p : window->findChildren<media::Player*>()) {
    // A playing player's place moves by itself: only a stopped or paused
    // one's place counts.
    const bool playing = p->state() == media::Player::State::Playing;
    // The place is written as -1 during play. Otherwise two observations a moment apart would
    // differ by themselves, and a use that did nothing would pass.
    addText(h, QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(int(p->state()))
                   .arg(p->source().toString())
                   .arg(p->volume())
                   .arg(p->isMuted())
                   .arg(p->repeat())
                   .arg(playing ? -1 : p->position()));
  }
  return h.result();
}

}  // namespace

// Joined with "or" because a row is met as soon as one of its effects is seen. Files | Notice
// reads "a file or a message", in the order of the table and not of the bits' use; no bits give
// "nothing".
QString effectNames(unsigned effects) {
  static const std::pair<unsigned, const char*> names[] = {
      {Opens, "a window opens"},       {Closes, "a window closes"},     {Dialog, "a dialog comes up"},
      {Caption, "a caption"},          {Status, "the status bar"},      {Picture, "the picture"},
      {Records, "the catalogue"},      {Files, "a file"},               {Clipboard, "the clipboard"},
      {Controls, "the window's controls"}, {Trees, "the trees"},        {Notice, "a message"},
      {Outside, "the mail servers"},   {Media, "the player"},           {Menu, "a menu pops up"},
      {Drawing, "the drawing settings"},   {MainWindow, "the main window's controls"},
      {OtherWindows, "another window's controls"},
  };
  QStringList out;
  for (const auto& [bit, name] : names)
    if (effects & bit) out << QString::fromLatin1(name);
  return out.isEmpty() ? QStringLiteral("nothing") : out.join(QStringLiteral(" or "));
}

// ---------------------------------------------------------------- notices

SweepNotices::SweepNotices(QString fixtureDir, QString outDir)
    : fixtureDir_(std::move(fixtureDir)), outDir_(std::move(outDir)) {}

// Answers at once, without a window. Questions get Yes or Ok when a use is being completed or
// yesToQuestions is set, otherwise No or Cancel; a question with all three buttons gets No and not
// Cancel.
notices::Answer SweepNotices::message(QWidget*, const QString& caption, const QString& text, notices::Icon,
                                      notices::Buttons buttons) {
  const bool yes = yesToQuestions || answering == Answering::Complete;
  notices::Answer a = notices::Answer::Ok;
  switch (buttons) {
    case notices::Buttons::Ok: a = notices::Answer::Ok; break;
    case notices::Buttons::OkCancel: a = yes ? notices::Answer::Ok : notices::Answer::Cancel; break;
    case notices::Buttons::YesNo:
    case notices::Buttons::YesNoCancel: a = yes ? notices::Answer::Yes : notices::Answer::No; break;
  }
  // A notice with only an Ok button asks nothing. It must stay out of the count, because usePass
  // takes a rise of `asked` to mean that the use has to be run a second time, completed.
  if (buttons != notices::Buttons::Ok) ++asked;
  if (log) log(QStringLiteral("notice [%1] %2").arg(caption, text));
  if (shown) shown(caption, text);
  return a;
}

QString SweepNotices::fixtureFor(const QString& filter) const {
  static const QRegularExpression pattern(QStringLiteral(R"(\*\.(\w+))"));
  QStringList exts;
  for (auto it = pattern.globalMatch(filter); it.hasNext();) exts << it.next().captured(1).toLower();
  const QDir dir(fixtureDir_);
  const QStringList files = dir.entryList(QDir::Files, QDir::Name);
  if (exts.isEmpty()) return dir.filePath(QStringLiteral("photo.jpg"));
  for (const QString& e : exts)
    for (const QString& f : files)
      if (QFileInfo(f).suffix().toLower() == e) return dir.filePath(f);
  return {};
}

// Gives a path in the output folder without creating anything. One counter serves all stems, so a
// run yields "saved-1.jpg", "folder-2", "saved-3.png", and no name is handed out twice.
QString SweepNotices::fresh(const QString& stem, const QString& ext) {
  return QDir(outDir_).filePath(QStringLiteral("%1-%2%3").arg(stem).arg(++made_).arg(ext.isEmpty() ? QString() : "." + ext));
}

// A path waiting in nextOpen is taken only when the answer is not a cancel. So the cancelled pass
// of a use leaves it in the queue and the completed pass receives it.
QString SweepNotices::openFileName(QWidget*, const QString& caption, const QString&, const QString& filter, int*) {
  ++asked;
  QString f;
  if (cancels()) {
    // nothing chosen
  } else if (!nextOpen.empty()) {
    f = nextOpen.front();
    nextOpen.pop_front();
  } else {
    f = fixtureFor(filter);
  }
  if (log) log(QStringLiteral("open chooser [%1] %2 -> %3").arg(caption, filter, f));
  return f;
}

QString SweepNotices::saveFileName(QWidget*, const QString& caption, const QString&, const QString& filter,
                                   int* filterIndex) {
  ++asked;
  static const QRegularExpression pattern(QStringLiteral(R"(\*\.(\w+))"));
  const QStringList parts = filter.split(QStringLiteral(";;"));
  // The index counts from 0. A null pointer or an index outside the list falls back to the first
  // filter. With "JPEG (*.jpg);;PNG (*.png)" and index 1, the name ends in ".png".
  const int i = filterIndex && *filterIndex >= 0 && *filterIndex < parts.size() ? *filterIndex : 0;
  const auto m = pattern.match(parts.value(i));
  const QString f = cancels() ? QString() : fresh(QStringLiteral("saved"), m.hasMatch() ? m.captured(1) : QString());
  if (log) log(QStringLiteral("save chooser [%1] -> %2").arg(caption, f));
  return f;
}

// Goes through openFileName, so it shares its queue, its log line and its single count in `asked`;
// it yields one file at most.
QStringList SweepNotices::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter) {
  const QString f = openFileName(parent, caption, dir, filter, nullptr);
  return f.isEmpty() ? QStringList() : QStringList{f};
}

QString SweepNotices::folder(QWidget*, const QString& caption, const QString&) {
  ++asked;
  QString f;
  if (!cancels() && !nextFolder.empty()) {
    f = nextFolder.front();
    nextFolder.pop_front();
  } else if (!cancels()) {
    f = fresh(QStringLiteral("folder"), {});
    // A folder that a user picks exists, so the invented one is made before its path is returned.
    // A folder from the queue is returned as it was given.
    QDir().mkpath(f);
  }
  if (log) log(QStringLiteral("folder chooser [%1] -> %2").arg(caption, f));
  return f;
}

std::optional<QColor> SweepNotices::colour(QWidget*, const QColor& initial) {
  ++asked;
  if (log) log(QStringLiteral("colour chooser"));
  if (cancels()) return std::nullopt;
  if (!nextColours.empty()) {
    const QColor c = nextColours.front();
    nextColours.pop_front();
    return c;
  }
  if (answering == Answering::Plain) return initial;
  // A colour plainly other than the one the chooser started on.
  const QColor c = initial.isValid() ? initial : QColor(Qt::black);
  // Each mask is non-zero, so every channel changes, and a value of 0 to 255 stays in that range.
  // Black (0, 0, 0) becomes (128, 85, 170). Returning the initial colour would leave the digests
  // equal, and the use would look as if it had done nothing.
  return QColor(c.red() ^ 0x80, c.green() ^ 0x55, c.blue() ^ 0xAA);
}

std::optional<QFont> SweepNotices::font(QWidget*, const QFont& initial) {
  ++asked;
  if (log) log(QStringLiteral("font chooser"));
  if (cancels()) return std::nullopt;
  if (answering == Answering::Plain) return initial;
  QFont f = initial;
  // A 10 point font becomes 13 points. Qt reports -1 for a font sized in pixels; the lower limit
  // of 6 then makes it 9. The slant is turned round as well, so the answer differs from the
  // initial font in two ways.
  f.setPointSize(qMax(6, initial.pointSize()) + 3);
  f.setItalic(!initial.italic());
  return f;
}

// ---------------------------------------------------------------- watchdog

struct Sweeper::Watchdog {
  // Two separate limits: this one bounds the time without a turn of the event loop, the next one
  // the length of a whole step. A step may rightly take long while events are still handled, hence
  // 5 seconds against 45, before scaling.
  const int stallMs = envMs("PELMORA_SWEEP_STALL_MS", testing_support::scaledMs(5000));
  const int stepMs = envMs("PELMORA_SWEEP_STEP_MS", testing_support::scaledMs(45000));
  std::atomic<qint64> beat{nowMs()};
  // Start-up builds every window before the event loop first turns: until
  // then only the step bound applies.
  std::atomic<bool> armed{false};
  // Start of the running step in milliseconds, 0 between steps. Zero turns the step limit off, so
  // time spent between steps is not counted.
  std::atomic<qint64> stepStart{0};
  // Guards `step`, which the GUI thread writes and fail() reads on the watchdog's thread; the
  // numbers shared between the two threads are atomics.
  std::mutex mutex;
  std::string step;
  std::atomic<bool> stop{false};
  std::thread thread;

  Watchdog() {
    // Started in the constructor's body, when all members have been initialised, including `log`,
    // which is declared further down. The loop looks every 100 ms, so an overrun is reported about
    // that much late.
    thread = std::thread([this] {
      while (!stop.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const qint64 now = nowMs();
        const qint64 started = stepStart.load();
        if (armed.load() && now - beat.load() > stallMs) fail("the event loop was blocked for more than", stallMs);
        if (started && now - started > stepMs) fail("a step did not return within", stepMs);
      }
    });
  }
  ~Watchdog() {
    // The thread uses this object's members, so it has to be joined before they go. That takes at
    // most about one sleep of the loop.
    stop = true;
    thread.join();
  }
  QStringList* log = nullptr;
  // Called on the watchdog's thread. The stuck GUI thread may hold messagesMutex, so the log is
  // tried for 500 ms and left out if the lock cannot be had; an ordinary lock could hang the
  // watchdog too. At most the last 12 lines are printed. _Exit runs no destructors or exit
  // handlers, which is why stderr is flushed just before.
  [[noreturn]] void fail(const char* what, int ms) {
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "\nSWEEP FAILED: %s %d ms, in step: %s\n", what, ms, step.c_str());
    // What the guard and the notices saw last.
    if (log && messagesMutex.tryLock(500)) {
      for (qsizetype i = qMax<qsizetype>(0, log->size() - 12); i < log->size(); ++i)
        std::fprintf(stderr, "  last seen: %s\n", qPrintable(log->at(i)));
      messagesMutex.unlock();
    }
    std::fflush(stderr);
    // Nothing can be unwound from here: the GUI thread is stuck.
    std::_Exit(97);
  }
  void begin(const QString& what) {
    std::lock_guard lock(mutex);
    // Set together with the start time under the mutex, so a failure is not reported under a
    // half-written name.
    step = what.toStdString();
    stepStart = nowMs();
  }
  void end() { stepStart = 0; }
};

// ---------------------------------------------------------------- guard

class Sweeper::HideWatcher : public QObject {
 public:
  // Keeps a reference to the Sweeper's map, so it has to be destroyed before that map.
  explicit HideWatcher(std::map<QWidget*, std::shared_ptr<Guarded>>& guarded) : guarded_(guarded) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // Forgets the record as soon as the window hides, without waiting for the next tick: a form
    // hidden and shown again between two ticks would otherwise keep its old `answered` state. An
    // answer still running holds its own shared pointer to the record.
    if (e->type() == QEvent::Hide && o->isWidgetType()) guarded_.erase(static_cast<QWidget*>(o));
    return false;
  }

 private:
  std::map<QWidget*, std::shared_ptr<Guarded>>& guarded_;
};

// The state of one showing of one modal window. It goes from new to `busy` while its answer runs,
// then to `answered`; if the window is still up after that, guardTick first waits out `bound` and
// then begins to reject it. An empty `expected` means that no press was made that should have
// closed it, so there is nothing to wait for.
struct Sweeper::Guarded {
  QPointer<QWidget> window;
  QString label;
  QList<QPointer<QAbstractButton>> toPress;  // buttons that keep the dialog open come first
  QPointer<QAbstractButton> closer;
  Answering answering = Answering::Plain;
  bool busy = false;    // its answer is running
  bool answered = false;
  qint64 answeredAt = 0;
  QString expected;  // the press that should have closed it ("CancelBtn", "OKBtn1", "run")
  int bound = 1000;  // how long it may take to close after that, in ms
  int rejects = 0;
};

Sweeper::Sweeper(const QString& fixtureDir, const QString& outDir) {
  auto n = std::make_unique<SweepNotices>(fixtureDir, outDir);
  // Ownership moves to the notices service a few lines below; this plain pointer stays usable
  // until the destructor puts the previous service back.
  notices = n.get();
  notices->log = [this](const QString& line) { note(line); };
  notices->shown = [this](const QString& caption, const QString& text) {
    checkShownText(QStringLiteral("notice \"%1\"").arg(caption), text);
    if (text.trimmed().isEmpty()) problem(QStringLiteral("a notice \"%1\" with no text in step %2").arg(caption, currentStep_));
    notices_.push_back({caption, text});
  };
  previousNotices_ = notices::setService(std::move(n));
  {
    QMutexLocker lock(&messagesMutex);
    // Set before the message handler is installed, so that the first message it receives already
    // has a Sweeper to go to.
    current = this;
  }
  previousHandler = qInstallMessageHandler(onMessage);
  watchdog_ = std::make_unique<Watchdog>();
  // The watchdog reads the log from its own thread, and only under messagesMutex.
  watchdog_->log = &log;
  watchdog_->begin(QStringLiteral("start-up, before the event loop runs"));
  {
    QMutexLocker lock(&messagesMutex);
    currentStepText = QStringLiteral("start-up");
    currentStep_ = currentStepText;
  }
  beat_ = std::make_unique<QTimer>();
  QObject::connect(beat_.get(), &QTimer::timeout, [this] { heartbeat(); });
  // The beat comes every 50 ms, far more often than the default stall limit of 5 seconds, so a few
  // late ticks do no harm.
  beat_->start(50);
  guard_ = std::make_unique<QTimer>();
  QObject::connect(guard_.get(), &QTimer::timeout, [this] { guardTick(); });
  guard_->start(20);
}

// The order matters. The guard goes first, as its tick uses both the hide watcher and the
// watchdog; the beat timer goes before the watchdog, whose clock it sets. The handler is replaced
// before `current` is cleared, and the notices service, whose callbacks point to this object, goes
// last.
Sweeper::~Sweeper() {
  guard_.reset();
  hideWatcher_.reset();
  beat_.reset();
  watchdog_.reset();
  qInstallMessageHandler(previousHandler);
  {
    QMutexLocker lock(&messagesMutex);
    current = nullptr;
  }
  notices::setService(std::move(previousNotices_));
}

// Called by its own timer, by each guard tick and at the start of each step. Once armed, the stall
// check stays armed, so long work on the GUI thread must turn the event loop now and then.
void Sweeper::heartbeat() {
  watchdog_->beat = nowMs();
  // Timers also fire in the splash screen's processEvents(); only a running
  // event loop arms the stall check.
  if (QThread::currentThread()->loopLevel() > 0) watchdog_->armed = true;
}

// Takes the lock because toolkit messages from other threads append to the same log. Must not be
// called with messagesMutex held, as that mutex is not recursive. PELMORA_SWEEP_LIVE is read once,
// at the first note.
void Sweeper::note(const QString& line) {
  QMutexLocker lock(&messagesMutex);
  static const bool live = qEnvironmentVariableIsSet("PELMORA_SWEEP_LIVE");
  if (live) std::fprintf(stderr, "  note: %s\n", qPrintable(line));
  log << line;
}

// Collects the finding and lets the sweep go on, so one run can report many. Printed with fprintf
// and not qWarning, whose handler would try to lock the same mutex again.
void Sweeper::problem(const QString& line) {
  QMutexLocker lock(&messagesMutex);
  problems << line;
  std::fprintf(stderr, "sweep problem: %s\n", qPrintable(line));
}

QString Sweeper::currentStep() const { return currentStep_; }

// Looks for toolkit and database words in a text meant for the user: a notice saying "no such
// table: x" is reported, with the matching words and the step in which it came up.
void Sweeper::checkShownText(const QString& where, const QString& text) {
  const auto m = internalWords().match(text);
  if (m.hasMatch())
    problem(QStringLiteral("%1 shows an internal error (\"%2\") in step %3: %4")
                .arg(where, m.captured(0), currentStep_, text.simplified()));
}

// Finds the tally of a window or adds an empty one, so a window that was reached appears even if
// nothing in it was used. Callers use the reference at once and ask again next time, as a later
// call may add to the list.
Exercised& Sweeper::entry(const QString& window) {
  for (Exercised& e : exercised)
    if (e.window == window) return e;
  exercised.push_back({window});
  return exercised.back();
}

// Returns the first row that fits, so a narrow row must stand above a general one. The window
// pattern may match anywhere in the label, the command pattern has to match the whole key: the
// group makes "open|save" mean exactly one of the two, where "^open|save$" would also accept "open
// all".
const EffectRow* Sweeper::findRow(const QString& label, const QString& key) {
  // The patterns are compiled again when the number of rows differs. Rows may therefore be
  // appended during a run, but one edited in place keeps its old pattern.
  if (compiled_.size() != effects.size()) {
    compiled_.clear();
    for (const EffectRow& r : effects)
      compiled_.emplace_back(QRegularExpression(r.window), QRegularExpression(QStringLiteral("^(?:%1)$").arg(r.command)));
  }
  for (size_t i = 0; i < effects.size(); ++i) {
    const auto& [window, command] = compiled_[i];
    if (!command.isValid()) problem(QStringLiteral("the effect row \"%1\" does not read: %2").arg(effects[i].command, command.errorString()));
    if (window.match(label).hasMatch() && command.match(key).hasMatch()) return &effects[i];
  }
  return nullptr;
}

// For uses that need a row: a missing one is a problem, or just a note while the effects are still
// being discovered. findRow makes the same search without reporting a missing row.
const EffectRow* Sweeper::rowFor(const QString& label, const QString& key) {
  if (const EffectRow* row = findRow(label, key)) return row;
  if (discover)
    note(QStringLiteral("no effect row for \"%1: %2\"").arg(label, key));
  else
    problem(QStringLiteral("no effect row for \"%1: %2\"").arg(label, key));
  return nullptr;
}

// A row is chosen by the dialog's object name or by its class name. Null means that nobody has
// said how to complete this dialog; the caller decides whether that is a problem.
DialogInput* Sweeper::inputFor(QWidget* dialog) {
  for (DialogInput& d : dialogs)
    if (d.dialog == dialog->objectName() || d.dialog == QString::fromLatin1(dialog->metaObject()->className()))
      return &d;
  if (!discover) return nullptr;
  // Finding the effects: the dialog's defaults and its first accepting button.
  static const QRegularExpression accepting(QStringLiteral(R"(^\s*(ok|yes|select|save|open|run|print|send|start)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (belongs(b, dialog) && isPressable(b) && b->isVisible() && accepting.match(plainText(b)).hasMatch()) {
      // Held through unique_ptr so that the pointer handed out stays valid when the list grows.
      guessed_.push_back(std::make_unique<DialogInput>(DialogInput{dialog->objectName(), {}, {b->objectName()}}));
      return guessed_.back().get();
    }
  return nullptr;
}

// Every use passes through here. The name is set before the clock starts, and the beat is renewed
// so that time spent between steps does not count as a stall. Steps are meant to follow one
// another: one run inside another would set the clock to 0 while the outer one is still going.
void Sweeper::runStep(const QString& what, Answering how, const std::function<void()>& fn) {
  std::fprintf(stderr, "sweep: %s\n", qPrintable(what));
  {
    QMutexLocker lock(&messagesMutex);
    currentStep_ = what;
    currentStepText = what;
  }
  heartbeat();
  watchdog_->begin(what);
  stuckReported_ = false;
  {
    QScopedValueRollback mode(answering, how);
    QScopedValueRollback answers(notices->answering, how);
    fn();
    // Still inside the scope of the two rollbacks: a dialog or question that the use only queued
    // gets the same kind of answer as the use itself.
    settle();
  }
  watchdog_->end();
}

// For steps that are not judged by an effect row, such as opening or closing. Any error notice
// during one is a problem, unless it holds the text in expectedError.
void Sweeper::step(const QString& what, const std::function<void()>& fn) {
  const size_t mark = notices_.size();
  runStep(what, answering, fn);
  checkNotices(what, nullptr, mark);
}

// Looks at the notices from index `mark` on. Only those whose caption starts with the error
// caption are judged, and the row's own answer or expectedError can excuse one; the others merely
// count as seen. The result is the Notice bit or 0.
unsigned Sweeper::checkNotices(const QString& where, const EffectRow* row, size_t mark) {
  unsigned seen = 0;
  for (size_t i = mark; i < notices_.size(); ++i) {
    ShownNotice& n = notices_[i];
    if (n.claimed) continue;
    // A press inside a dialog checks its own notices while the step around it is still running.
    // The mark keeps the outer check from judging, or counting, the same notice again.
    n.claimed = true;
    seen |= Notice;
    if (!n.caption.startsWith(notices::ErrorCaption.trimmed())) continue;
    if (row && !row->answer.isEmpty() && n.text.contains(row->answer)) continue;
    if (!expectedError.isEmpty() && n.text.contains(expectedError)) continue;
    problem(QStringLiteral("%1: an error notice: %2").arg(where, n.text.simplified()));
  }
  return seen;
}

// Measures only the parts asked for, since some are costly: Records opens two databases and reads
// all their rows. What was not measured stays empty, and `parts` records that, so changed() does
// not take it for a difference.
Observation Sweeper::observe(unsigned parts, QWidget* window) const {
  Observation o;
  o.parts = parts;
  if (parts & (Opens | Closes | Caption))
    for (QWidget* w : allWindowsAndChildren()) o.windows.emplace_back(w, w->windowTitle());
  if ((parts & Status) && Tessary1)
    for (size_t i = 0; i < 4; ++i)
      if (Tessary1->StatusPanels[i]) o.status += Tessary1->StatusPanels[i]->text().toUtf8() + '\x1f';
  if (parts & Picture) o.pictures = picturesDigest();
  if (parts & Records) o.records = recordsDigest();
  if (parts & Files) o.files = filesDigest(watchedFolders);
  if (parts & Clipboard) o.clipboard = clipboardDigest();
  if (parts & Controls) o.controls = controlsDigest(window);
  if (parts & Trees) o.trees = treesDigest();
  if ((parts & Outside) && outside) o.outside = outside();
  if (parts & Media) o.media = mediaDigest(window);
  if (parts & Drawing) o.drawing = drawingDigest();
  if (parts & MainWindow) o.mainWindow = controlsDigest(Tessary1);
  if (parts & OtherWindows)
    for (QWidget* other : allWindowsAndChildren())
      if (other != window) o.others += controlsDigest(other);
  // Uses the number of popups met so far as well as one open now. The guard may have closed the
  // popup before this observation is made; the higher number still gives it away.
  if (parts & Menu) o.menus = QByteArray::number(popupsShown_) + (QApplication::activePopupWidget() ? "+" : "");
  return o;
}

// Compares only the parts that both observations hold. It does not report Dialog or Notice, which
// leave no lasting state; the callers count those as they happen and pass them on in `seen`.
unsigned Sweeper::changed(const Observation& before, const Observation& after) {
  unsigned out = 0;
  const unsigned both = before.parts & after.parts;
  const auto has = [](const Observation& o, const QWidget* w) {
    for (const auto& [p, t] : o.windows)
      if (p == w) return true;
    return false;
  };
  if (both & Opens)
    for (const auto& [w, t] : after.windows)
      if (w && !has(before, w)) out |= Opens;
  if (both & Closes)
    for (const auto& [w, t] : before.windows)
      if (!w || !has(after, w)) out |= Closes;
  if (both & Caption)
    for (const auto& [w, t] : after.windows)
      for (const auto& [bw, bt] : before.windows)
        if (w && w == bw && t != bt) out |= Caption;
  // Pairs each effect bit with the field that holds its digest. A new digest needs its line here
  // as well as in observe(), or its change goes unseen.
  const std::pair<unsigned, QByteArray Observation::*> parts[] = {
      {Status, &Observation::status},       {Picture, &Observation::pictures}, {Records, &Observation::records},
      {Files, &Observation::files},         {Clipboard, &Observation::clipboard},
      {Controls, &Observation::controls},   {Trees, &Observation::trees},      {Outside, &Observation::outside},
      {Media, &Observation::media},         {Drawing, &Observation::drawing},  {MainWindow, &Observation::mainWindow},
      {Menu, &Observation::menus},          {OtherWindows, &Observation::others},
  };
  for (const auto& [bit, field] : parts)
    if ((both & bit) && before.*field != after.*field) out |= bit;
  return out;
}

// One of the row's effects is enough. If `seen` already has one, only the row's verify is run;
// otherwise the window is observed again and again until a change shows or the time is up. A row
// without effects, or no row, is not checked at all.
void Sweeper::expectEffect(const QString& where, const EffectRow* row, const Observation& before, QWidget* window,
                           unsigned seen) {
  if (!row || row->effects == Nothing) return;
  // The window may be deleted while the loop below turns the event loop; the observation then
  // receives null.
  QPointer<QWidget> w = window;
  if (seen & row->effects) {
    if (row->verify)
      if (const QString wrong = row->verify(w); !wrong.isEmpty()) problem(QStringLiteral("%1: %2").arg(where, wrong));
    return;
  }
  // Scaled once more by pollUntil, so on a slow machine the real wait is longer than the number in
  // the variable.
  static const int waitMs = envMs("PELMORA_SWEEP_EFFECT_MS", 4000);
  unsigned found = 0;
  pollUntil([&] {
    found = changed(before, observe(row->effects, w));
    return (found & row->effects) != 0;
  }, waitMs);
  if (!(found & row->effects)) {
    problem(QStringLiteral("%1: the use changed nothing a user sees (expected %2)").arg(where, effectNames(row->effects)));
    return;
  }
  if (row->verify)
    if (const QString wrong = row->verify(w); !wrong.isEmpty()) problem(QStringLiteral("%1: %2").arg(where, wrong));
}

// Sends the result of a use one of two ways. While discovering, all parts are compared and the
// effects found are noted in a form from which a row can be written; otherwise the row is
// enforced, provided `check` is set.
void Sweeper::afterUse(const QString& label, const QString& key, const QString& where, const EffectRow* row,
                       const Observation& before, QWidget* window, unsigned seen, const QString& asked, bool check) {
  if (discover) {
    QPointer<QWidget> w = window;
    unsigned found = 0;
    // Stops at the first look that finds a change. Effects that arrive later than that are not in
    // the note.
    pollUntil([&] {
      found = changed(before, observe(kEverything, w)) | seen;
      return found != 0;
    }, 1500);
    note(QStringLiteral("effect seen: %1 | %2 | %3 | asked %4").arg(label, key, effectNames(found), asked));
    return;
  }
  if (check) expectEffect(where, row, before, window, seen);
}

// Runs every 20 ms, also inside the loop of a modal dialog, which is what lets it answer a dialog
// while the command that opened it has not returned. One tick does one thing: close a popup, begin
// an answer, or push a dialog that stayed up.
void Sweeper::guardTick() {
  // Closing a window or reading its texts can turn the event loop and bring the next tick before
  // this one is done; that one leaves at once.
  if (guardBusy_) return;
  QScopedValueRollback busy(guardBusy_, true);
  heartbeat();
  // Drops records of windows that are gone before the map is searched. Its keys are bare
  // addresses, and a new dialog at an old address would otherwise be taken for one already
  // answered.
  for (auto it = guarded_.begin(); it != guarded_.end();)
    it = it->second->window && it->second->window->isVisible() ? std::next(it) : guarded_.erase(it);

  if (QWidget* popup = QApplication::activePopupWidget()) {
    ++popupsShown_;
    note(QStringLiteral("popup closed: %1").arg(QString::fromLatin1(popup->metaObject()->className())));
    popup->close();
    return;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) {
    // A step that waits with nothing modal up: say once what is shown.
    const qint64 started = watchdog_->stepStart.load();
    if (started && nowMs() - started > 10000 && !stuckReported_) {
      stuckReported_ = true;
      QStringList shown;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
          shown << QStringLiteral("%1 \"%2\" modality %3")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle())
                       .arg(int(w->windowModality()));
      note(QStringLiteral("waiting with nothing modal; shown: ") + shown.join(QStringLiteral(", ")));
    }
    return;
  }
  // Long work shows its progress modally; it ends by itself.
  if (qobject_cast<QProgressDialog*>(modal)) return;

  std::shared_ptr<Guarded>& g = guarded_[modal];
  if (!g) {
    g = std::make_shared<Guarded>();
    // A form shown again is a new showing: it starts from its first button
    // again, however soon it comes back.
    if (!hideWatcher_) hideWatcher_ = std::make_unique<HideWatcher>(guarded_);
    // A form shown again may still carry the filter from its last showing; taking it off first
    // leaves exactly one.
    modal->removeEventFilter(hideWatcher_.get());
    modal->installEventFilter(hideWatcher_.get());
    g->window = modal;
    // Kept from the moment the dialog appears. While its buttons are pressed the notices answer as
    // Complete for a time, and that must not change how the dialog itself is ended.
    g->answering = notices->answering;
    g->label = QStringLiteral("dialog \"%1\" (%2)")
                   .arg(modal->windowTitle(), QString::fromLatin1(modal->metaObject()->className()));
    ++dialogsShown_;
    QStringList texts{modal->windowTitle()};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) texts << box->text() << box->informativeText();
    for (QLabel* l : modal->findChildren<QLabel*>())
      if (l->isVisible()) texts << l->text();
    note(QStringLiteral("modal %1: %2").arg(g->label, texts.join(QStringLiteral(" | "))));
    checkShownText(g->label, texts.join(QLatin1Char(' ')));
    if (qobject_cast<QMessageBox*>(modal))
      problem(QStringLiteral("%1 came up outside the notices service in step %2").arg(g->label, currentStep_));
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // The escape button is the harmless way out of a message box; the default button is used
      // only when there is none. With neither, the box is rejected on a later tick.
      g->closer = box->escapeButton() ? box->escapeButton() : box->defaultButton();
    } else if (qobject_cast<QFileDialog*>(modal) || qobject_cast<QPrintDialog*>(modal) ||
               qobject_cast<QColorDialog*>(modal) || qobject_cast<QFontDialog*>(modal)) {
      // The toolkit's own choosers: cancelled (a print run on paper is no
      // place for a sweep).
    } else {
      static const QRegularExpression closing(
          QStringLiteral(R"(^\s*(ok|cancel|close|exit|no|yes|done|quit|select|save)\s*$)"),
          QRegularExpression::CaseInsensitiveOption);
      static const QRegularExpression cancelling(QStringLiteral(R"(^\s*(cancel|close|exit|no|quit)\s*$)"),
                                                 QRegularExpression::CaseInsensitiveOption);
      for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
        if (!belongs(b, modal) || !isPressable(b) || matchesAny(nameOf(b, b->text()), guardSkips)) continue;
        const QString t = plainText(b);
        // The first cancelling button becomes the closer. A second one is not pressed either, as
        // all cancelling words are among the closing ones. With OK, Cancel and Help, Cancel is the
        // closer, Help is pressed first and OK is left to the completed pass.
        if (cancelling.match(t).hasMatch() && !g->closer)
          g->closer = b;
        else if (!closing.match(t).hasMatch())
          g->toPress << b;
      }
    }
  }
  if (g->busy) return;
  if (g->answered) {
    // Its answer ran and it is still up: given its time to close, a failed
    // step gets here.
    if (!g->expected.isEmpty()) {
      if (nowMs() - g->answeredAt < testing_support::scaledMs(g->bound)) return;
      problem(QStringLiteral("%1 is still up after its %2, in step %3").arg(g->label, g->expected, currentStep_));
      g->expected.clear();
    }
    // The counter rises in both conditions, so a QDialog is rejected on two ticks and closed on a
    // third; any other window is closed on up to four ticks. After that the guard leaves it alone
    // and the watchdog's step limit applies.
    if (auto* d = qobject_cast<QDialog*>(modal); d && g->rejects++ < 2) {
      note(g->label + QStringLiteral(": rejected"));
      d->reject();
    } else if (g->rejects++ < 4) {
      modal->close();
    }
    return;
  }
  // Set before the answer is queued, so the ticks that come while it waits or runs do not start a
  // second one. The queued function copies the shared pointer, not the reference into the map, and
  // so keeps the record even when hiding the window erases it.
  g->busy = true;
  // Queued: an answer that opens another modal dialog must not run inside
  // this tick, or the guard could not answer that one.
  QTimer::singleShot(0, modal, [this, g] {
    if (g->window) {
      // The toolkit's own file, colour and font choosers are never used (the
      // program asks through the notices service); its print dialog prints
      // to the PDF file it offers when there is no printer.
      if (g->answering == Answering::Complete && qobject_cast<QDialog*>(g->window.data()) &&
          !qobject_cast<QMessageBox*>(g->window.data()) && !qobject_cast<QFileDialog*>(g->window.data()) &&
          !qobject_cast<QColorDialog*>(g->window.data()) && !qobject_cast<QFontDialog*>(g->window.data())) {
        DialogInput* input = inputFor(g->window);
        if (!input) {
          problem(QStringLiteral("%1 has no row of input to complete it with, in step %2").arg(g->label, currentStep_));
        } else {
          g->expected = completeDialog(g->window, input, true);
          // How long the guard lets it take to close: 30 seconds for a dialog that runs its work
          // and ends by itself, 1.5 seconds for one that only has to close, both scaled.
          g->bound = input->endsByItself ? 30000 : 1500;
        }
      } else {
        // Cancelled: its other buttons first, each with its effect, then
        // its Cancel with the mouse, which must close it by itself.
        while (!g->toPress.isEmpty() && g->window && g->window->isVisible()) {
          QPointer<QAbstractButton> b = g->toPress.takeFirst();
          // Looked at just before the press, as an earlier press may have hidden, disabled or
          // deleted the button. The same test follows the row's preparation, which turns the event
          // loop too.
          if (!b || !b->isVisible() || !b->isEnabled()) continue;
          const QString key = QStringLiteral("button ") + nameOf(b, b->text());
          const PressContext pressing(QStringLiteral("%1: %2").arg(g->label, key));
          const EffectRow* row = rowFor(g->label, key);
          if (row && row->prepare) {
            QScopedValueRollback answers(notices->answering, Answering::Complete);
            row->prepare(g->window);
            settle();
          }
          if (!b || !b->isVisible() || !b->isEnabled()) continue;
          const Observation before = observe(discover ? kEverything : row ? row->effects : 0, g->window);
          const Shown shownBefore = shownNow();
          const size_t mark = notices_.size();
          // The press can bring up further dialogs, which other ticks answer before the click
          // returns. Comparing the two counters afterwards shows that this happened, even though
          // the dialogs have gone.
          const int dialogs = dialogsShown_;
          const int popups = popupsShown_;
          note(QStringLiteral("%1: pressed %2").arg(g->label, key));
          ++entry(g->label).buttons;
          {
            // The dialog's own controls are used, not cancelled: what they
            // ask (a file, a colour, a font) is answered.
            QScopedValueRollback answers(notices->answering, Answering::Complete);
            QTest::mouseClick(b, Qt::LeftButton);
            settle();
          }
          unsigned seen = checkNotices(g->label + QStringLiteral(": ") + key, row, mark);
          if (dialogsShown_ != dialogs) seen |= Dialog;
          if (popupsShown_ != popups) seen |= Menu;
          afterUse(g->label, key, QStringLiteral("%1: %2").arg(g->label, key), row, before, g->window, seen,
                   QStringLiteral("no"), true);
          // What the press opened goes again (a help window, a picture),
          // so the next one starts where the dialog stands alone.
          closeOpenedSince(shownBefore, g->window);
          settle();
        }
        // Lists the dialog among the exercised windows even when it had no button to press.
        entry(g->label);
        if (g->window && g->window->isVisible()) {
          DialogInput* input = inputFor(g->window);
          const bool own = input && input->cancel;
          if (own || (g->closer && g->closer->isVisible() && g->closer->isEnabled())) {
            const QString what = own ? QStringLiteral("its own way of cancelling") : nameOf(g->closer, g->closer->text());
            note(QStringLiteral("%1: cancelled with %2").arg(g->label, what));
            if (!own) ++entry(g->label).buttons;
            // Straight back to the dialog's own loop: the next ticks see
            // whether it closed.
            g->expected = what;
            g->bound = own ? 5000 : 1000;
            if (own)
              input->cancel(g->window);
            else
              QTest::mouseClick(g->closer, Qt::LeftButton);
          }
        }
      }
    }
    // From here on the ticks judge the dialog. If neither a closer nor a way of its own was found,
    // `expected` is empty and the next tick rejects it without a wait.
    g->answered = true;
    g->answeredAt = nowMs();
    g->busy = false;
  });
}

// Fills the dialog in, then presses the accepting buttons in their order. For a modal dialog the
// last press is returned by name and the guard checks the closing; for any other the wait takes
// place here. An empty result means that there is nothing left to wait for: a button was missing,
// the dialog is meant to stay, or the closing was already checked.
QString Sweeper::completeDialog(QWidget* dialog, DialogInput* input, bool modal) {
  QPointer<QWidget> d = dialog;
  const QString label = QStringLiteral("dialog \"%1\" (%2)")
                            .arg(dialog->windowTitle(), QString::fromLatin1(dialog->metaObject()->className()));
  // Receives how often this dialog has been completed before, from 0, so one row can fill in
  // something else at each showing.
  if (input->fill) input->fill(dialog, input->showings);
  ++input->showings;
  settle();
  for (int i = 0; i < input->accept.size(); ++i) {
    const QString& name = input->accept[i];
    QPointer<QAbstractButton> button;
    // "OKBtn1|CancelBtn": the first of them the dialog offers.
    const auto find = [&] {
      if (!d) return false;
      for (const QString& alternative : name.split(QLatin1Char('|')))
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
          if (!button && (b->objectName() == alternative || plainText(b) == alternative) && b->isVisible() &&
              b->isEnabled())
            button = b;
      return button != nullptr;
    };
    // Waits up to 3 seconds, scaled, since a button may become visible or enabled only after the
    // press before it has taken effect.
    if (!pollUntil(find, 3000, 10)) {
      problem(QStringLiteral("%1 offers no %2 to complete it, in step %3").arg(label, name, currentStep_));
      return {};
    }
    note(QStringLiteral("%1: completed with %2").arg(label, name));
    ++entry(label).buttons;
    const PressContext pressing(QStringLiteral("%1: button %2").arg(label, name));
    QTest::mouseClick(button, Qt::LeftButton);
    // A modal dialog's last press goes straight back to its own loop: the
    // guard's next ticks see whether it closed.
    if (!modal || i + 1 < input->accept.size()) settle();
  }
  // The empty name tells the guard to expect no closing: it rejects such a modal dialog on its
  // next tick instead of reporting it.
  if (input->staysUp) return {};
  const QString what = input->endsByItself ? QStringLiteral("run") : input->accept.join(QStringLiteral(", "));
  if (modal) return what;
  if (!pollUntil([&] { return !d || !d->isVisible(); }, input->endsByItself ? 30000 : 1500, 10))
    problem(QStringLiteral("%1 is still up after its %2, in step %3").arg(label, what, currentStep_));
  if (d && d->isVisible()) d->close();
  return {};
}

// Answers the dialogs that a use opened without blocking; modal ones belong to the guard. Only
// dialogs not in `before` and with a row of input count, and each raises dialogsShown_, by which
// usePass learns that the use asked something.
int Sweeper::answerModelessDialogs(const QList<QPointer<QWidget>>& before, Answering answering) {
  static const QRegularExpression cancelling(QStringLiteral(R"(^\s*(cancel|close|exit|no|quit)\s*$)"),
                                             QRegularExpression::CaseInsensitiveOption);
  int answered = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<QDialog*>(w);
    if (!d || !d->isVisible() || d->isModal() || before.contains(w)) continue;
    DialogInput* input = inputFor(d);
    QPointer<QAbstractButton> closer;
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
      if (belongs(b, d) && isPressable(b) && b->isVisible() && cancelling.match(plainText(b)).hasMatch() && !closer)
        closer = b;
    if (!input) continue;  // a window of its own, closed after the use
    ++answered;
    ++dialogsShown_;
    const QString label = QStringLiteral("dialog \"%1\" (%2)")
                              .arg(d->windowTitle(), QString::fromLatin1(d->metaObject()->className()));
    QPointer<QDialog> p = d;
    if (answering == Answering::Complete) {
      // Not modal: completeDialog itself waits for the closing and reports a dialog that stays up.
      completeDialog(d, input, false);
    } else if (input->cancel || closer) {
      const QString what = input->cancel ? QStringLiteral("its own way of cancelling") : nameOf(closer, closer->text());
      note(QStringLiteral("%1: cancelled with %2").arg(label, what));
      if (input->cancel)
        input->cancel(d);
      else
        QTest::mouseClick(closer, Qt::LeftButton);
      if (!pollUntil([&] { return !p || !p->isVisible(); }, 1000, 10)) {
        problem(QStringLiteral("%1 is still up after its %2, in step %3").arg(label, what, currentStep_));
        if (p) p->close();
      }
    }
  }
  return answered;
}

// ---------------------------------------------------------------- uses

bool Sweeper::usePass(const QString& label, const QString& key, const EffectRow* row, const std::function<void()>& fn,
                      QWidget* window, Answering how) {
  // The sequence of one pass: prepare, observe, use, then compare. The preparation is a step of
  // its own ahead of the observation, so what it changes is not credited to the use. The result
  // tells whether the use asked the user anything.
  const QString where =
      QStringLiteral("%1: %2%3").arg(label, key, how == Answering::Complete ? QStringLiteral(" (completed)") : QString());
  QPointer<QWidget> w = window;
  if (row && row->prepare) step(where + QStringLiteral(": prepare"), [&] { row->prepare(w); });
  // Without a row nothing is measured, and only the notices are judged. While discovering, every
  // part is.
  const Observation before = observe(discover ? kEverything : row ? row->effects : 0, w);
  QList<QPointer<QWidget>> shownBefore;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->isVisible()) shownBefore << t;
  const size_t mark = notices_.size();
  const int asked = notices->asked;
  const int dialogs = dialogsShown_;
  const int popups = popupsShown_;
  runStep(where, how, [&] {
    fn();
    settle();
    // Still within the step, so the dialogs are answered in the same manner as the use and under
    // the watchdog's limit.
    answerModelessDialogs(shownBefore, how);
  });
  // Counts questions and choosers through the notices service as well as dialogs of either kind.
  const bool askedSomething = notices->asked != asked || dialogsShown_ != dialogs;
  unsigned seen = checkNotices(where, row, mark);
  if (dialogsShown_ != dialogs) seen |= Dialog;
  if (popupsShown_ != popups) seen |= Menu;
  const QString how_ = askedSomething ? (how == Answering::Complete ? QStringLiteral("completed") : QStringLiteral("cancelled")) : QStringLiteral("no");
  // A cancelled question or dialog rightly leaves things as they were.
  afterUse(label, key, where, row, before, w, seen, how_, !askedSomething || how == Answering::Complete);
  return askedSomething;
}

// First cancelled, then completed if the first pass asked something; a use that asks nothing runs
// once. `ready` provides the window before each pass: nullopt ends the use, while a null window is
// a valid answer for a use that has none.
void Sweeper::useTwice(const QString& label, const QString& key, const std::function<void()>& fn,
                       const std::function<std::optional<QWidget*>(bool again)>& ready, bool isButton) {
  const EffectRow* row = rowFor(label, key);
  entry(label);
  for (Answering how : {Answering::Cancel, Answering::Complete}) {
    const std::optional<QWidget*> window = ready(how == Answering::Complete);
    if (!window) return;
    const Shown before = shownNow();
    const bool asked = usePass(label, key, row, fn, *window, how);
    // Counted on the first pass only, so a command run twice is still one in the totals.
    if (how == Answering::Cancel) ++(isButton ? entry(label).buttons : entry(label).commands);
    step(label + QStringLiteral(": close what ") + key + QStringLiteral(" opened"),
         [&] { closeOpenedSince(before, *window); });
    if (!asked) return;
  }
}

// For a use that is no command of a swept window. The same window serves both passes; if the first
// one deletes it, the second goes on with null.
void Sweeper::use(const QString& label, const QString& key, const std::function<void()>& fn, QWidget* window) {
  QPointer<QWidget> w = window;
  useTwice(label, key, fn, [w](bool) -> std::optional<QWidget*> { return w.data(); }, false);
}

// ---------------------------------------------------------------- windows

int Sweeper::sweepWindow(const QString& label, const std::function<QWidget*()>& reach, const QStringList& skip,
                         const std::vector<Gesture>& gestures) {
  // The window may close or be replaced many times during the sweep; `ensure` opens it again
  // through `reach` when it is gone or hidden. A failure to open is reported, with the number of
  // times it had worked before.
  QPointer<QWidget> w;
  int reached = 0;
  const auto ensure = [&]() -> QWidget* {
    if (w && w->isVisible()) return w;
    step(label + QStringLiteral(": open"), [&] { w = reach(); });
    if (!w)
      problem(label + QStringLiteral(" did not open (reached before: %1 times)").arg(reached));
    else
      ++reached;
    return w;
  };
  if (!ensure()) return 0;
  entry(label);
  bool used = false;  // the window was used since it was reached
  const auto closeWindow = [&](QWidget* window) {
    step(label + QStringLiteral(": close"), [&] {
      // An MDI child is closed through its frame, any other window directly. A null window is left
      // alone.
      if (QMdiSubWindow* sub = frameOf(window))
        sub->close();
      else if (window)
        window->close();
    });
  };
  const auto toFront = [&] {
    if (QMdiSubWindow* sub = frameOf(w)) {
      Tessary1->activateWindow();
      mdiArea()->setActiveSubWindow(sub);
    } else {
      w->window()->raise();
      w->window()->activateWindow();
    }
  };
  // One use of the window: brought to the front, used, and what the use
  // opened closed again, so the next one starts where the window stands
  // alone. A use that asked the user something is used again, completed.
  const auto use = [&](const QString& what, const std::function<bool()>& find, const std::function<void()>& fn,
                       bool isButton) {
    useTwice(label, what, fn, [&](bool again) -> std::optional<QWidget*> {
      // The first pass may have closed the window or rebuilt its menus, so both the window and the
      // command are looked up anew. A command that has vanished cannot be completed, which is
      // reported.
      if (again && (!ensure() || !find())) {
        problem(QStringLiteral("%1: %2 is no longer offered for its completed use").arg(label, what));
        return std::nullopt;
      }
      toFront();
      return w.data();
    }, isButton);
  };

  QStringList keys;
  // Only the keys are kept, not the actions: a window opened again has new actions, and each is
  // then found by its key.
  for (const auto& [key, c] : commandsOf(w)) keys << key;
  note(QStringLiteral("%1: %2 commands and buttons: %3").arg(label).arg(keys.size()).arg(keys.join(QStringLiteral(", "))));
  // For chasing one finding: PELMORA_SWEEP_ONLY=part|part uses only the
  // commands whose key holds one of the parts.
  const QString only = qEnvironmentVariable("PELMORA_SWEEP_ONLY");
  for (const QString& key : keys) {
    if (!only.isEmpty() && !matchesAny(key, only.split(QLatin1Char('|')))) continue;
    if (matchesAny(key, skip)) {
      note(QStringLiteral("%1: left alone: %2").arg(label, key));
      continue;
    }
    if (!ensure()) break;
    // The command of this instance of the window.
    Command c;
    const auto find = [&] {
      // Emptied first, so a command that is gone does not leave the one found earlier behind. The
      // use below holds `c` by reference and thus triggers what the latest search found.
      c = {};
      for (const auto& [k, cmd] : commandsOf(w))
        if (k == key) c = cmd;
      return c.action ? c.action->isEnabled() && c.action->isVisible()
                      : c.button && c.button->isEnabled() && c.button->isVisible();
    };
    bool usable = find();
    // Worth a try only if something was used since the window was opened: a fresh window would
    // offer nothing more. The main window is not closed for this, as the sweep runs inside it.
    if (!usable && used && w != Tessary1) {
      // An earlier command may have hidden or disabled it (a tool bar
      // turned off): a fresh window shows whether it is offered at all.
      closeWindow(w);
      used = false;
      usable = ensure() && find();
    }
    if (!usable) {
      // Offered only in another state of the window (a filter chosen ...):
      // the row's preparation brings the window there.
      const EffectRow* row = findRow(label, key);
      // findRow and not rowFor: a command that is simply not offered now need not have a row, and
      // asking for one would report a problem.
      if (row && row->prepare && ensure()) {
        step(label + QStringLiteral(": ") + key + QStringLiteral(": prepare"), [&] { row->prepare(w); });
        usable = find();
      }
    }
    if (!usable) continue;
    used = true;
    use(key, find, [&] {
      if (c.action)
        c.action->trigger();
      else if (c.button)
        QTest::mouseClick(c.button, Qt::LeftButton);
    }, !c.action);
  }
  for (const Gesture& g : gestures) {
    // Each gesture starts on a newly opened window, so what a command or an earlier gesture left
    // behind does not count for it. In the main window the gestures run one after another.
    if (used && w != Tessary1) closeWindow(w);
    used = true;
    if (!ensure()) break;
    use(g.name, [] { return true; }, [&] { g.run(w); }, false);
  }
  if (w && w != Tessary1) closeWindow(w);
  // Taken from the tally kept under this label, so an earlier sweep with the same label counts as
  // well.
  const int total = entry(label).total();
  if (total == 0) problem(label + QStringLiteral(" was reached but offered nothing to use"));
  return total;
}

void Sweeper::closeAllButMain() {
  step(QStringLiteral("close every window"), [] {
    // Child windows go first, through the MDI area; the loop after it sees only top-level windows.
    // The main window and menus are left as they are.
    if (QMdiArea* a = mdiArea()) a->closeAllSubWindows();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top != Tessary1 && !qobject_cast<QMenu*>(top)) top->close();
  });
}

// Waits until no background work is running, with 30 seconds as the time allowed.
bool Sweeper::waitForBackgroundWork() {
  return testing_support::waitUntil([] { return work::runningCount() == 0; }, 30000);
}

// Gives the keys in the order in which sweepWindow meets them, with the same "#2" endings, so they
// can be compared with the patterns of the effect rows.
QStringList commandKeys(QWidget* window) {
  QStringList keys;
  for (const auto& [key, c] : commandsOf(window)) keys << key;
  return keys;
}

}  // namespace sweep
