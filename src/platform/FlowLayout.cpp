/*
 * Measures and places items in wrapped rows with one routine: arrange() walks the items and
 * returns the height used, and moves them only when apply is true. heightForWidth() and
 * setGeometry() both rely on it, so the height asked for matches the rows drawn.
 */
#include "platform/FlowLayout.h"

#include <QSpacerItem>
#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {}

// takeAt() gives up ownership of each item and returns null once the list is empty, which ends the
// loop.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

void FlowLayout::addGap(int width) { addItem(new QSpacerItem(width, 1, QSizePolicy::Fixed, QSizePolicy::Minimum)); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

// Room for the largest single item is enough, since the others can wrap.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// The preferred width is that of all items in one row.
QSize FlowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items_) {
    width += item->sizeHint().width() + spacing_;
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem* item : items_) {
    const QSize hint = item->sizeHint();
    const bool gap = item->spacerItem() != nullptr;
    // right() is x + width - 1, hence the + 1. At width 100 with spacing 2, items 40 wide start at
    // 0 and 42; a third at 84 would end at 124, so it wraps. The rowHeight test lets an item wider
    // than the area stay on a row of its own.
    if (x + hint.width() > area.right() + 1 && rowHeight > 0) {
      x = area.x();
      y += rowHeight + spacing_;
      rowHeight = 0;
      if (gap) continue;  // no gap at the start of a row
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + spacing_;
    rowHeight = std::max(rowHeight, hint.height());
  }
  const QMargins m = contentsMargins();
  return y + rowHeight - rect.y() + m.bottom();
}
