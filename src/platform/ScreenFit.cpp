#include "platform/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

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

QRect beside(const QSize& frame, const QRect& near, const QList<QRect>& keepClear, const QRect& available) {
  const QPoint places[] = {
      {near.right() + 1, near.top()},
      {near.left() - frame.width(), near.top()},
      {near.left(), near.bottom() + 1},
      {near.left(), near.top() - frame.height()},
      {available.right() - frame.width() + 1, available.bottom() - frame.height() + 1},
      {available.left(), available.bottom() - frame.height() + 1},
      {available.right() - frame.width() + 1, available.top()},
      available.topLeft(),
  };
  QRect best;
  qint64 least = std::numeric_limits<qint64>::max();
  for (const QPoint& at : places) {
    const QRect r = fitted(QRect(at, frame), available);
    qint64 covered = 0;
    for (const QRect& clear : keepClear) {
      const QRect both = r & clear;
      covered += qint64(both.width()) * both.height();
    }
    if (covered < least) {
      least = covered;
      best = r;
    }
    if (covered == 0) break;
  }
  return best;
}

}  // namespace screenfit
