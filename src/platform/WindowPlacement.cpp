#include "platform/WindowPlacement.h"

#include "platform/ScreenFit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace placement {
namespace {

// Set on a window whose owner the program chose itself (setOwner).
constexpr char kOwnerChosen[] = "placementOwnerChosen";
// Set on a native window once it has been on the screen: covered by others
// later, it is not exposed, but it is placed.
constexpr char kBeenShown[] = "placementBeenShown";
// The name of what keeps a window beside another (keepBeside).
const QString kBesideKeeper = QStringLiteral("placementBesideKeeper");

// The top-level windows the rules are for: not menus, pop-ups, tool tips
// or the splash window.
bool isPlaced(const QWidget* w) {
  if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen)) return false;
  const Qt::WindowType type = w->windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

bool isDialog(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  return type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

bool staysOnTop(const QWidget* w) { return w && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// Whether window belongs, directly or through others, to owner.
bool ownedBy(const QWindow* window, const QWindow* owner) {
  for (const QWindow* w = window ? window->transientParent() : nullptr; w; w = w->transientParent())
    if (w == owner) return true;
  return false;
}

// What a window's frame is taken to have at least on each side while no
// window of the program shows the borders of the window manager's frames.
constexpr int kBorderAllowance = 8;

// The frame the window manager puts around a window. Known only once the
// window has been on the screen; before that, the largest frame around the
// program's windows on the screen stands in for it. A maximized window's
// frame is its title bar alone: the borders round a window of its own size
// are not in it, so while only such windows show, an allowance for them is.
QMargins frameMargins(const QWindow* window) {
  if (window && !window->frameMargins().isNull()) return window->frameMargins();
  QMargins m;
  bool bordersSeen = false;
  for (const QWindow* w : QGuiApplication::topLevelWindows()) {
    if (!w->isVisible()) continue;
    const QMargins f = w->frameMargins();
    if (f.isNull()) continue;
    m = QMargins(std::max(m.left(), f.left()), std::max(m.top(), f.top()), std::max(m.right(), f.right()),
                 std::max(m.bottom(), f.bottom()));
    const bool titleBarOnly = (w->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
                              f.left() == 0 && f.right() == 0 && f.bottom() == 0;
    if (!titleBarOnly) bordersSeen = true;
  }
  if (!m.isNull() && !bordersSeen) m += QMargins(1, 1, 1, 1) * kBorderAllowance;
  return m;
}

QRect availableAround(const QRect& r, const QWidget* w) {
  const QScreen* screen = QGuiApplication::screenAt(r.center());
  if (!screen) screen = w->screen();
  return screen ? screen->availableGeometry() : QRect();
}

// The window's frame as it will show: before its first showing its position
// is the frame's and its margins are not known yet.
QRect frameOf(const QWidget* w, const QMargins& margins) {
  const QWindow* window = w->windowHandle();
  if (window && !window->frameMargins().isNull()) return w->frameGeometry();
  return {w->pos(), w->size().grownBy(margins)};
}

class Rules : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
        if (o->isWidgetType()) {
          auto* w = static_cast<QWidget*>(o);
          if (e->spontaneous() || !isPlaced(w) || !w->windowHandle()) break;
          if (isDialog(w)) own(w);
          // Its size and place are final when its native window shows
          // (a dialog centres itself, a message box sizes itself, in their
          // own show handling, after this).
          showing_.insert(w->windowHandle(), w);
        } else if (o->isWindowType()) {
          auto* window = static_cast<QWindow*>(o);
          if (const QPointer<QWidget> w = showing_.take(window)) {
            fit(w);
            mapping_.insert(window, w);
          }
        }
        break;
      case QEvent::Expose:
        if (o->isWindowType() && static_cast<QWindow*>(o)->isExposed()) {
          auto* window = static_cast<QWindow*>(o);
          if (!window->property(kBeenShown).toBool()) window->setProperty(kBeenShown, true);
          // A window the program did not place the window manager places:
          // where that is, and the frame it gets, are known only now.
          if (const QPointer<QWidget> w = mapping_.take(window)) fit(w);
        }
        break;
      case QEvent::WindowActivate:
        if (o->isWidgetType()) {
          auto* w = static_cast<QWidget*>(o);
          if (w->isWindow() && staysOnTop(w) && !isDialog(w)) {
            activated_.removeAll(w);
            activated_.prepend(w);
          }
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // A dialog belongs to the window it was shown from, or to the stay-on-top
  // window above that one.
  void own(QWidget* dialog) {
    if (dialog->property(kOwnerChosen).toBool() || dialog->windowModality() == Qt::WindowModal) return;
    QWindow* window = dialog->windowHandle();
    // A box that holds the whole program belongs to all of it: the window
    // manager then keeps it above each of its windows. Owned by one window
    // only, a stay-on-top window that takes the front after the box shows
    // (a record form opened with an add) covers it.
    if (dialog->windowModality() == Qt::ApplicationModal && stayOnTopWindowUp(dialog)) {
      window->setTransientParent(nullptr);
      return;
    }
    QWidget* owner = QApplication::activeWindow();
    if (owner == dialog || (owner && ownedBy(owner->windowHandle(), window))) owner = nullptr;
    if (!staysOnTop(owner))
      if (QWidget* top = stayOnTopWindow(dialog)) owner = top;
    if (owner && owner->windowHandle()) window->setTransientParent(owner->windowHandle());
  }

  // Whether a stay-on-top window of the program other than the dialog, and
  // not its own, is on the screen (tool windows and dialogs included).
  static bool stayOnTopWindowUp(const QWidget* dialog) {
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [dialog](const QWidget* w) {
      return w != dialog && staysOnTop(w) && isPlaced(w) && w->isVisible() && !w->isMinimized() &&
             !ownedBy(w->windowHandle(), dialog->windowHandle());
    });
  }

  // The stay-on-top window on the screen that was active last.
  QWidget* stayOnTopWindow(const QWidget* dialog) {
    activated_.removeAll(nullptr);
    for (const QPointer<QWidget>& w : std::as_const(activated_))
      if (w != dialog && w->isVisible() && !w->isMinimized() && !ownedBy(w->windowHandle(), dialog->windowHandle()))
        return w;
    return nullptr;
  }

  void fit(QWidget* w) {
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QMargins margins = frameMargins(w->windowHandle());
    QRect frame = frameOf(w, margins);
    // A window the program does not place, the window manager places where
    // it likes, past the screen's edge too: it comes over the window it
    // belongs to, or in the middle of the screen.
    const bool placed = w->testAttribute(Qt::WA_Moved);
    if (!placed) frame.moveCenter(centreFor(w));
    const QRect target = screenfit::fitted(frame, availableAround(frame, w));
    if (target.size() != frame.size()) w->resize(target.size().shrunkBy(margins));
    if (!placed || target.topLeft() != w->pos()) w->move(target.topLeft());
  }

  static QPoint centreFor(const QWidget* w) {
    const QWidget* over = w->parentWidget() ? w->parentWidget()->window() : QApplication::activeWindow();
    if (over && over != w && over->isVisible()) return over->frameGeometry().center();
    const QScreen* screen = w->screen();
    return screen ? screen->availableGeometry().center() : w->geometry().center();
  }

  QHash<QWindow*, QPointer<QWidget>> showing_;
  QHash<QWindow*, QPointer<QWidget>> mapping_;  // shown, not on the screen yet
  QList<QPointer<QWidget>> activated_;  // stay-on-top windows, the last active first
};

// Runs its work when what it watches first shows: a window when it is on the
// screen, a widget when it is shown. Goes with what it watches, or when a
// window hides first.
class ShowWaiter : public QObject {
 public:
  ShowWaiter(QObject* watched, std::function<void()> fn) : QObject(watched), fn_(std::move(fn)) {
    watched->installEventFilter(this);
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    const bool shown = o->isWindowType() ? e->type() == QEvent::Expose && static_cast<QWindow*>(o)->isExposed()
                                         : e->type() == QEvent::Show;
    if (shown || (o->isWindowType() && e->type() == QEvent::Hide)) {
      deleteLater();
      o->removeEventFilter(this);
      if (shown) std::exchange(fn_, {})();
    }
    return false;
  }

 private:
  std::function<void()> fn_;
};

// Keeps a window beside the widget it describes: places it again when that
// widget or a window it sits in moves or changes size, when the window
// itself is first on the screen, and when the frame the window manager put
// round it becomes known or changes (a window manager frames and places a
// window after it shows: only then are its frame and place known), until
// the window hides or the user moves it elsewhere.
class BesideKeeper : public QObject {
 public:
  BesideKeeper(QWidget* window, const QWidget* owner, std::function<void()> place)
      : QObject(window), window_(window), place_(std::move(place)), placedAt_(window->pos()) {
    setObjectName(kBesideKeeper);
    window->installEventFilter(this);
    if (QWindow* w = window->windowHandle()) {
      w->installEventFilter(this);
      handle_ = w;
      frame_ = w->frameMargins();
      firstShowing_ = !w->property(kBeenShown).toBool();
    }
    for (const QWidget* w = owner; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
      const_cast<QWidget*>(w)->installEventFilter(this);
      watched_ << w;
    }
  }
  ~BesideKeeper() override {
    for (const QPointer<const QWidget>& w : std::as_const(watched_))
      if (w) const_cast<QWidget*>(w.data())->removeEventFilter(this);
    if (handle_) handle_->removeEventFilter(this);
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (done_) return false;
    if (o == handle_) {
      const QEvent::Type type = e->type();
      if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
        stop();  // the user made it fill the screen or put it away
        return false;
      }
      const bool exposed = type == QEvent::Expose && handle_->isExposed();
      // Not yet where it was put on its first showing: the window manager
      // framed it. Its frame becomes known, or changes, only some time
      // after it shows, whenever the window manager gets to it: placed
      // again then.
      if ((exposed && std::exchange(firstShowing_, false)) ||
          ((exposed || type == QEvent::Move || type == QEvent::Resize) && handle_->frameMargins() != frame_))
        replace();
    } else if (o == window_) {
      if (e->type() == QEvent::Hide) stop();
    } else if (e->type() == QEvent::Move || e->type() == QEvent::Resize) {
      if (window_->pos() != placedAt_) {
        stop();  // the user put it where it is
      } else {
        replace();
      }
    }
    return false;
  }

 private:
  void replace() {
    frame_ = handle_ ? handle_->frameMargins() : QMargins();
    place_();
    placedAt_ = window_->pos();
  }
  void stop() {
    done_ = true;
    deleteLater();
  }

  QWidget* window_;
  std::function<void()> place_;
  QPoint placedAt_;
  QPointer<QWindow> handle_;
  QMargins frame_;  // the window manager's frame as it was placed with
  bool firstShowing_ = false;
  bool done_ = false;
  QList<QPointer<const QWidget>> watched_;
};

}  // namespace

void install() {
  static Rules* rules = nullptr;
  if (rules || !qApp) return;
  rules = new Rules(qApp);
  qApp->installEventFilter(rules);
}

QRect onScreen(const QWidget* w) {
  if (!w) return {};
  // Just shown, its frame may not be known yet.
  if (w->isWindow()) return w->geometry().marginsAdded(frameMargins(w->windowHandle()));
  return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

QRect menusOver(const QWidget* w) {
  if (!w || w->isWindow()) return {};
  const QRect frame = w->window()->frameGeometry();
  return {frame.topLeft(), QPoint(frame.right(), w->mapToGlobal(QPoint(0, 0)).y() - 1)};
}

void setOwner(QWidget* window, const QWidget* owner) {
  window->setProperty(kOwnerChosen, true);
  window->winId();  // the native window, to own
  QWindow* parent = owner ? owner->window()->windowHandle() : nullptr;
  if (parent == window->windowHandle()) parent = nullptr;
  window->windowHandle()->setTransientParent(parent);
}

QList<QRect> controlsOf(const QWidget* w) {
  QList<QRect> out;
  if (!w || !w->isVisible()) return out;
  for (const QWidget* c : w->findChildren<QWidget*>()) {
    if (!c->isVisible() || c->isWindow()) continue;
    const auto* label = qobject_cast<const QLabel*>(c);
    const bool control = qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QLineEdit*>(c) ||
                         qobject_cast<const QComboBox*>(c) || qobject_cast<const QAbstractSpinBox*>(c) ||
                         qobject_cast<const QAbstractSlider*>(c) || qobject_cast<const QTabBar*>(c) ||
                         qobject_cast<const QMenuBar*>(c) || (label && !label->text().isEmpty());
    if (!control) continue;
    // Only what shows of it: a scrolled or clipped control is partly hidden.
    const QRect shown = c->visibleRegion().boundingRect();
    if (!shown.isEmpty()) out << shown.translated(c->mapToGlobal(QPoint(0, 0)));
  }
  return out;
}

void placeBeside(QWidget* window, const QRect& near, const Clearance& clear) {
  const QMargins margins = frameMargins(window->windowHandle());
  const QSize frame = window->size().grownBy(margins);
  const QRect target =
      screenfit::beside(frame, near, clear.keepClear, availableAround(near, window), clear.coverLeast);
  if (target.size() != frame) window->resize(target.size().shrunkBy(margins));
  window->move(target.topLeft());
}

void whenOnScreen(const QWidget* w, std::function<void()> fn) {
  if (!w) return fn();
  // A window still being made, or not yet placed in the window it opens
  // in, has no place yet: it gets one as it shows.
  if (!w->isVisible()) {
    const QPointer<const QWidget> watched = w;
    new ShowWaiter(const_cast<QWidget*>(w), [watched, fn = std::move(fn)]() mutable {
      if (watched) whenOnScreen(watched, std::move(fn));
    });
    return;
  }
  QWindow* window = w->window()->windowHandle();
  if (window && !window->isExposed() && !window->property(kBeenShown).toBool()) {
    new ShowWaiter(window, std::move(fn));
    return;
  }
  if (w->isWindow() || !window) return fn();
  // A widget shown inside a window on the screen is placed and sized by its
  // parent once the show is over (a child window of an MDI area).
  QTimer::singleShot(0, w, std::move(fn));
}

void keepBeside(QWidget* window, const QWidget* owner, const std::function<Clearance()>& clear) {
  for (QObject* k : window->findChildren<QObject*>(kBesideKeeper, Qt::FindDirectChildrenOnly)) delete k;
  if (!owner) return;
  const QPointer<const QWidget> near = owner;
  const auto place = [window, near, clear] {
    if (near) placeBeside(window, onScreen(near), clear());
  };
  place();
  new BesideKeeper(window, owner, place);
}

}  // namespace placement
