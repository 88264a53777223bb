#include "SweepSupport.h"

#include "platform/work/Background.h"
#include "shell/MainWindow.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMutex>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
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

qint64 nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int envMs(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok && v > 0 ? v : fallback;
}

// Words a person never sees from a sound program: they come from the
// database layer, the toolkit or a null pointer.
const QRegularExpression& internalWords() {
  static const QRegularExpression re(
      QStringLiteral(R"(\b(sql\w*|sqlite\w*|SQLITE_\w+|sqlcipher|nullptr|null pointer|unknown|QObject|QWidget|)"
                     R"(no such (table|column|function)|syntax error|constraint failed|database is locked|)"
                     R"(database disk image|file is not a database|internal data stream error)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Toolkit warnings that mean a connection or a call went nowhere.
bool brokenConnection(const QString& m) {
  return m.contains(QLatin1String("QObject::connect")) || m.contains(QLatin1String("invalid nullptr parameter")) ||
         m.contains(QLatin1String("null receiver")) || m.contains(QLatin1String("No such slot")) ||
         m.contains(QLatin1String("No such signal")) || m.contains(QLatin1String("QMetaObject::invokeMethod"));
}

Sweeper* current = nullptr;
QtMessageHandler previousHandler = nullptr;
QMutex messagesMutex;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // The offscreen platform says so for every raise and size hint.
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  if (previousHandler) previousHandler(type, context, message);
  QMutexLocker lock(&messagesMutex);
  if (!current || type == QtDebugMsg || type == QtInfoMsg) return;
  if (brokenConnection(message))
    current->problems << QStringLiteral("toolkit warning: ") + message;
  else
    current->log << QStringLiteral("toolkit: ") + message;
}

// Whether o lies inside window w, not inside another window or MDI child
// (menus pass: they are windows of their own but belong to their owner).
bool belongs(const QObject* o, const QWidget* w) {
  for (const QObject* p = o; p; p = p->parent()) {
    if (p == w) return true;
    if (p == o || !p->isWidgetType()) continue;
    const auto* pw = static_cast<const QWidget*>(p);
    if (qobject_cast<const QMenu*>(pw)) continue;
    if (pw->isWindow() || qobject_cast<const QMdiSubWindow*>(pw)) return false;
  }
  return false;
}

QString nameOf(const QObject* o, const QString& text) {
  QString t = text;
  t.remove(QLatin1Char('&'));
  return o->objectName().isEmpty() || o->objectName().startsWith(QLatin1String("qt_")) ? t : o->objectName();
}

bool isPressable(const QAbstractButton* b) {
  if (qobject_cast<const QPushButton*>(b)) return true;
  // Tool buttons of tool bars are their actions; the toolkit's own (tab
  // scrollers, edit clear buttons) carry no name of ours.
  return qobject_cast<const QToolButton*>(b) && !qobject_cast<const QToolBar*>(b->parentWidget()) &&
         !b->objectName().isEmpty() && !b->objectName().startsWith(QLatin1String("qt_"));
}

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
    for (int n = 2; keys.contains(key); ++n) key = key.section(QLatin1Char('#'), 0, 0) + QStringLiteral("#%1").arg(n);
    keys.insert(key);
    out.emplace_back(key, c);
  };
  QList<QMenu*> menus;
  for (QMenu* m : w->findChildren<QMenu*>())
    if (belongs(m, w)) menus << m;
  if (auto* own = dynamic_cast<windows::ChildMenus*>(w))
    for (QMenu* m : own->childMenus())
      if (!menus.contains(m)) menus << m;
  for (QMenu* m : menus)
    for (QAction* a : m->actions()) {
      if (a->isSeparator() || a->menu() || seen.contains(a)) continue;
      seen.insert(a);
      add(QStringLiteral("menu %1 > %2").arg(nameOf(m, m->title()), nameOf(a, a->text())), {a, {}});
    }
  for (QToolBar* bar : w->findChildren<QToolBar*>()) {
    if (!belongs(bar, w)) continue;
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || a->menu() || seen.contains(a) || qobject_cast<QWidgetAction*>(a)) continue;
      seen.insert(a);
      add(QStringLiteral("tool %1 > %2").arg(nameOf(bar, bar->windowTitle()), nameOf(a, a->text())), {a, {}});
    }
  }
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (belongs(b, w) && isPressable(b)) add(QStringLiteral("button ") + nameOf(b, b->text()), {{}, b});
  return out;
}

bool matchesAny(const QString& key, const QStringList& parts) {
  for (const QString& p : parts)
    if (!p.isEmpty() && key.contains(p, Qt::CaseInsensitive)) return true;
  return false;
}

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

Shown shownNow() {
  Shown s;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QMenu*>(w)) s.windows << w;
  if (QMdiArea* a = mdiArea())
    for (QMdiSubWindow* sub : a->subWindowList()) s.children << sub;
  return s;
}

QMdiSubWindow* frameOf(QWidget* w) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
  return nullptr;
}

// Drains what a step queued, deferred deletes included (the step runs from
// the top of the script, never inside a handler).
void settle() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

}  // namespace

// ---------------------------------------------------------------- notices

SweepNotices::SweepNotices(QString fixtureDir, QString outDir)
    : fixtureDir_(std::move(fixtureDir)), outDir_(std::move(outDir)) {}

notices::Answer SweepNotices::message(QWidget*, const QString& caption, const QString& text, notices::Icon,
                                      notices::Buttons buttons) {
  notices::Answer a = notices::Answer::Ok;
  switch (buttons) {
    case notices::Buttons::Ok: a = notices::Answer::Ok; break;
    case notices::Buttons::OkCancel: a = yesToQuestions ? notices::Answer::Ok : notices::Answer::Cancel; break;
    case notices::Buttons::YesNo:
    case notices::Buttons::YesNoCancel: a = yesToQuestions ? notices::Answer::Yes : notices::Answer::No; break;
  }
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

QString SweepNotices::fresh(const QString& stem, const QString& ext) {
  return QDir(outDir_).filePath(QStringLiteral("%1-%2%3").arg(stem).arg(++made_).arg(ext.isEmpty() ? QString() : "." + ext));
}

QString SweepNotices::openFileName(QWidget*, const QString& caption, const QString&, const QString& filter, int*) {
  QString f;
  if (!nextOpen.empty()) {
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
  static const QRegularExpression pattern(QStringLiteral(R"(\*\.(\w+))"));
  const QStringList parts = filter.split(QStringLiteral(";;"));
  const int i = filterIndex && *filterIndex >= 0 && *filterIndex < parts.size() ? *filterIndex : 0;
  const auto m = pattern.match(parts.value(i));
  const QString f = fresh(QStringLiteral("saved"), m.hasMatch() ? m.captured(1) : QString());
  if (log) log(QStringLiteral("save chooser [%1] -> %2").arg(caption, f));
  return f;
}

QStringList SweepNotices::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter) {
  const QString f = openFileName(parent, caption, dir, filter, nullptr);
  return f.isEmpty() ? QStringList() : QStringList{f};
}

QString SweepNotices::folder(QWidget*, const QString& caption, const QString&) {
  const QString f = fresh(QStringLiteral("folder"), {});
  QDir().mkpath(f);
  if (log) log(QStringLiteral("folder chooser [%1] -> %2").arg(caption, f));
  return f;
}

// ---------------------------------------------------------------- watchdog

struct Sweeper::Watchdog {
  const int stallMs = envMs("PELMORA_SWEEP_STALL_MS", testing_support::scaledMs(5000));
  const int stepMs = envMs("PELMORA_SWEEP_STEP_MS", testing_support::scaledMs(45000));
  std::atomic<qint64> beat{nowMs()};
  // Start-up builds every window before the event loop first turns: until
  // then only the step bound applies.
  std::atomic<bool> armed{false};
  std::atomic<qint64> stepStart{0};
  std::mutex mutex;
  std::string step;
  std::atomic<bool> stop{false};
  std::thread thread;

  Watchdog() {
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
    stop = true;
    thread.join();
  }
  QStringList* log = nullptr;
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
    step = what.toStdString();
    stepStart = nowMs();
  }
  void end() { stepStart = 0; }
};

// ---------------------------------------------------------------- guard

class Sweeper::HideWatcher : public QObject {
 public:
  explicit HideWatcher(std::map<QWidget*, std::shared_ptr<Guarded>>& guarded) : guarded_(guarded) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Hide && o->isWidgetType()) guarded_.erase(static_cast<QWidget*>(o));
    return false;
  }

 private:
  std::map<QWidget*, std::shared_ptr<Guarded>>& guarded_;
};

struct Sweeper::Guarded {
  QPointer<QWidget> window;
  QString label;
  QList<QPointer<QAbstractButton>> toPress;  // buttons that keep the dialog open come first
  QPointer<QAbstractButton> closer;
  int closeTries = 0;
  bool pending = false;
};

Sweeper::Sweeper(const QString& fixtureDir, const QString& outDir) {
  auto n = std::make_unique<SweepNotices>(fixtureDir, outDir);
  notices = n.get();
  notices->log = [this](const QString& line) { note(line); };
  notices->shown = [this](const QString& caption, const QString& text) {
    checkShownText(QStringLiteral("notice \"%1\"").arg(caption), text);
    if (text.trimmed().isEmpty()) problem(QStringLiteral("a notice \"%1\" with no text in step %2").arg(caption, currentStep_));
  };
  previousNotices_ = notices::setService(std::move(n));
  {
    QMutexLocker lock(&messagesMutex);
    current = this;
  }
  previousHandler = qInstallMessageHandler(onMessage);
  watchdog_ = std::make_unique<Watchdog>();
  watchdog_->log = &log;
  watchdog_->begin(QStringLiteral("start-up, before the event loop runs"));
  beat_ = std::make_unique<QTimer>();
  QObject::connect(beat_.get(), &QTimer::timeout, [this] { heartbeat(); });
  beat_->start(50);
  guard_ = std::make_unique<QTimer>();
  QObject::connect(guard_.get(), &QTimer::timeout, [this] { guardTick(); });
  guard_->start(20);
}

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

void Sweeper::heartbeat() {
  watchdog_->beat = nowMs();
  // Timers also fire in the splash screen's processEvents(); only a running
  // event loop arms the stall check.
  if (QThread::currentThread()->loopLevel() > 0) watchdog_->armed = true;
}

void Sweeper::note(const QString& line) {
  QMutexLocker lock(&messagesMutex);
  log << line;
}

void Sweeper::problem(const QString& line) {
  QMutexLocker lock(&messagesMutex);
  problems << line;
  std::fprintf(stderr, "sweep problem: %s\n", qPrintable(line));
}

void Sweeper::checkShownText(const QString& where, const QString& text) {
  const auto m = internalWords().match(text);
  if (m.hasMatch())
    problem(QStringLiteral("%1 shows an internal error (\"%2\") in step %3: %4")
                .arg(where, m.captured(0), currentStep_, text.simplified()));
}

Exercised& Sweeper::entry(const QString& window) {
  for (Exercised& e : exercised)
    if (e.window == window) return e;
  exercised.push_back({window});
  return exercised.back();
}

void Sweeper::step(const QString& what, const std::function<void()>& fn) {
  std::fprintf(stderr, "sweep: %s\n", qPrintable(what));
  currentStep_ = what;
  heartbeat();
  watchdog_->begin(what);
  stuckReported_ = false;
  fn();
  settle();
  watchdog_->end();
}

void Sweeper::guardTick() {
  if (guardBusy_) return;
  QScopedValueRollback busy(guardBusy_, true);
  heartbeat();
  for (auto it = guarded_.begin(); it != guarded_.end();)
    it = it->second->window && it->second->window->isVisible() ? std::next(it) : guarded_.erase(it);

  if (QWidget* popup = QApplication::activePopupWidget()) {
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
    modal->removeEventFilter(hideWatcher_.get());
    modal->installEventFilter(hideWatcher_.get());
    g->window = modal;
    g->label = QStringLiteral("dialog \"%1\" (%2)")
                   .arg(modal->windowTitle(), QString::fromLatin1(modal->metaObject()->className()));
    QStringList texts{modal->windowTitle()};
    if (auto* box = qobject_cast<QMessageBox*>(modal)) texts << box->text() << box->informativeText();
    for (QLabel* l : modal->findChildren<QLabel*>())
      if (l->isVisible()) texts << l->text();
    note(QStringLiteral("modal %1: %2").arg(g->label, texts.join(QStringLiteral(" | "))));
    checkShownText(g->label, texts.join(QLatin1Char(' ')));
    if (qobject_cast<QMessageBox*>(modal))
      problem(QStringLiteral("%1 came up outside the notices service in step %2").arg(g->label, currentStep_));
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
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
        QString t = b->text();
        t.remove(QLatin1Char('&'));
        if (cancelling.match(t).hasMatch() && !g->closer)
          g->closer = b;
        else if (!closing.match(t).hasMatch())
          g->toPress << b;
      }
    }
  }
  if (g->pending) return;

  const auto press = [this, g](QAbstractButton* b, bool counts) {
    g->pending = true;
    // Queued: a press that opens another modal dialog must not run inside
    // this tick, or the guard could not answer that one.
    QTimer::singleShot(0, g->window, [this, g, b = QPointer<QAbstractButton>(b), counts] {
      g->pending = false;
      if (!b || !b->isVisible() || !b->isEnabled()) return;
      note(QStringLiteral("%1: pressed %2").arg(g->label, nameOf(b, b->text())));
      if (counts) ++entry(g->label).buttons;
      QTest::mouseClick(b, Qt::LeftButton);
    });
  };
  while (!g->toPress.isEmpty()) {
    QPointer<QAbstractButton> b = g->toPress.takeFirst();
    if (b && b->isVisible() && b->isEnabled()) return press(b, true);
  }
  ++g->closeTries;
  if (g->closeTries == 1 && g->closer && g->closer->isVisible() && g->closer->isEnabled()) return press(g->closer, true);
  entry(g->label);
  if (auto* d = qobject_cast<QDialog*>(modal); d && g->closeTries <= 2) {
    note(g->label + QStringLiteral(": rejected"));
    g->pending = true;
    QTimer::singleShot(0, d, [g, d] {
      g->pending = false;
      d->reject();
    });
    return;
  }
  if (g->closeTries <= 3) {
    g->pending = true;
    QTimer::singleShot(0, modal, [g, modal] {
      g->pending = false;
      modal->close();
    });
  }
}

// ---------------------------------------------------------------- windows

int Sweeper::sweepWindow(const QString& label, const std::function<QWidget*()>& reach, const QStringList& skip,
                         const std::vector<Gesture>& gestures) {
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
      if (QMdiSubWindow* sub = frameOf(window))
        sub->close();
      else if (window)
        window->close();
    });
  };
  // One use of the window: brought to the front, used, and what the use
  // opened closed again, so the next one starts where the window stands alone.
  const auto use = [&](const QString& what, const std::function<void()>& fn, bool isButton) {
    if (QMdiSubWindow* sub = frameOf(w)) {
      Tessary1->activateWindow();
      mdiArea()->setActiveSubWindow(sub);
    } else {
      w->window()->raise();
      w->window()->activateWindow();
    }
    const Shown before = shownNow();
    step(label + QStringLiteral(": ") + what, fn);
    ++(isButton ? entry(label).buttons : entry(label).commands);
    step(label + QStringLiteral(": close what ") + what + QStringLiteral(" opened"), [&] {
      const Shown after = shownNow();
      for (const auto& sub : after.children)
        if (sub && !before.has(sub.data()) && sub->widget() != w) sub->close();
      for (const auto& top : after.windows)
        if (top && !before.has(top.data()) && top != w && top != Tessary1) top->close();
    });
  };

  QStringList keys;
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
      c = {};
      for (const auto& [k, cmd] : commandsOf(w))
        if (k == key) c = cmd;
      return c.action ? c.action->isEnabled() && c.action->isVisible()
                      : c.button && c.button->isEnabled() && c.button->isVisible();
    };
    bool usable = find();
    if (!usable && used && w != Tessary1) {
      // An earlier command may have hidden or disabled it (a tool bar
      // turned off): a fresh window shows whether it is offered at all.
      closeWindow(w);
      used = false;
      usable = ensure() && find();
    }
    if (!usable) continue;
    used = true;
    use(key, [&] {
      if (c.action)
        c.action->trigger();
      else if (c.button)
        QTest::mouseClick(c.button, Qt::LeftButton);
    }, !c.action);
  }
  for (const Gesture& g : gestures) {
    if (used && w != Tessary1) closeWindow(w);
    used = true;
    if (!ensure()) break;
    use(g.name, [&] { g.run(w); }, false);
  }
  if (w && w != Tessary1) closeWindow(w);
  const int total = entry(label).total();
  if (total == 0) problem(label + QStringLiteral(" was reached but offered nothing to use"));
  return total;
}

void Sweeper::closeAllButMain() {
  step(QStringLiteral("close every window"), [] {
    if (QMdiArea* a = mdiArea()) a->closeAllSubWindows();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top != Tessary1 && !qobject_cast<QMenu*>(top)) top->close();
  });
}

bool Sweeper::waitForBackgroundWork() {
  return testing_support::waitUntil([] { return work::runningCount() == 0; }, 30000);
}

QStringList commandKeys(QWidget* window) {
  QStringList keys;
  for (const auto& [key, c] : commandsOf(window)) keys << key;
  return keys;
}

}  // namespace sweep
