#include "platform/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace screenfit {

QRect fitted(const QRect& frame, const QRect& available) {
  if (available.isEmpty()) return frame;
  QRect r(frame.topLeft(), frame.size().boundedTo(available.size()));
  r.moveLeft(std::clamp(r.left(), available.left(), available.right() - r.width() + 1));
  r.moveTop(std::clamp(r.top(), available.top(), available.bottom() - r.height() + 1));
  return r;
}

void fitOnScreen(QWidget* window) {
  if (!window || !window->isWindow()) return;
  const QRect frame = window->frameGeometry();
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = window->screen();
  if (!screen) return;
  const QRect target = fitted(frame, screen->availableGeometry());
  if (target == frame) return;
  if (target.size() != frame.size()) {
    // The frame's own margins stay; the window's inside gives way.
    const QSize margins = frame.size() - window->size();
    window->resize(target.size() - margins);
  }
  window->move(target.topLeft());
}

}  // namespace screenfit
