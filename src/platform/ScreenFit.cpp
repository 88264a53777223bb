#include "platform/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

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

namespace {

qint64 covered(const QRect& r, const QList<QRect>& rects) {
  qint64 sum = 0;
  for (const QRect& clear : rects) {
    const QRect both = r & clear;
    sum += qint64(both.width()) * both.height();
  }
  return sum;
}

// The left (or top) edges worth trying for a frame of the given extent
// among the rectangles: how much a frame covers changes course only where
// one of its edges meets one of theirs, so the least lies on such a place.
std::vector<int> edges(int extent, int first, int last, const QList<QRect>& rects, bool horizontal) {
  std::vector<int> out{first, last};
  for (const QRect& r : rects) {
    const int from = horizontal ? r.left() : r.top();
    const int to = (horizontal ? r.right() : r.bottom()) + 1;
    for (const int at : {from - extent, from, to - extent, to})
      if (at >= first && at <= last) out.push_back(at);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

QRect beside(const QSize& frame, const QRect& near, const QList<QRect>& keepClear, const QRect& available,
             const QList<QRect>& coverLeast) {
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
  for (const QPoint& at : places) {
    const QRect r = fitted(QRect(at, frame), available);
    if (covered(r, keepClear) == 0 && covered(r, coverLeast) == 0) return r;
  }
  // Nowhere beside it and clear: anywhere on the screen, covering least of
  // what is to be kept clear, then least of the rest; of equal places the
  // one nearest near's lower right corner, away from the menus and tool
  // bars at a window's top.
  if (available.isEmpty()) return QRect(places[0], frame);
  const QSize size = frame.boundedTo(available.size());
  QList<QRect> all = keepClear;
  all += coverLeast;
  const std::vector<int> xs = edges(size.width(), available.left(), available.right() - size.width() + 1, all, true);
  const std::vector<int> ys = edges(size.height(), available.top(), available.bottom() - size.height() + 1, all, false);
  QRect best;
  std::tuple<qint64, qint64, qint64> least{std::numeric_limits<qint64>::max(), 0, 0};
  for (const int x : xs)
    for (const int y : ys) {
      const QRect r(QPoint(x, y), size);
      const QPoint off = r.bottomRight() - near.bottomRight();
      const std::tuple<qint64, qint64, qint64> cost{covered(r, keepClear), covered(r, coverLeast),
                                                     qint64(off.x()) * off.x() + qint64(off.y()) * off.y()};
      if (cost < least) {
        least = cost;
        best = r;
      }
    }
  return best;
}

}  // namespace screenfit
