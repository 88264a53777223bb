#include "platform/rowtable/RowTable.h"

#include <QHeaderView>
#include <QTreeView>
#include <QtWidgets/private/qtreeview_p.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace rowtable {

namespace {

QTreeViewPrivate* privateOf(const QTreeView* view) {
  // qt_widget_private is Qt's own exported way to a widget's private data.
  return view ? static_cast<QTreeViewPrivate*>(qt_widget_private(const_cast<QTreeView*>(view))) : nullptr;
}

// The view's protected members a layout uses, reached as members of the
// view itself.
struct Reach : QTreeView {
  using QTreeView::indexRowSizeHint;
  using QTreeView::updateGeometries;
};

// The timer of the layout a view has pending is private to Qt's item views;
// an explicit instantiation may name it (access is not checked there), and
// its friend hands it out.
QBasicTimer& pendingLayoutTimer(QAbstractItemViewPrivate& d);
template <QBasicTimer QAbstractItemViewPrivate::*Timer>
struct PendingLayoutTimer {
  friend QBasicTimer& pendingLayoutTimer(QAbstractItemViewPrivate& d) { return d.*Timer; }
};
template struct PendingLayoutTimer<&QAbstractItemViewPrivate::delayedLayout>;

// Asks the view for a layout at its next turn, as its own changes do.
void layOutLater(QTreeView* view, QTreeViewPrivate* d) {
  if (d->delayedPendingLayout) return;
  d->delayedPendingLayout = true;
  pendingLayoutTimer(*d).start(0, view);
}

// After rows were laid out: the scroll bars, header and repaint a layout
// ends with.
void laidOut(QTreeView* view) {
  (view->*&Reach::updateGeometries)();
  view->viewport()->update();
}

}  // namespace

bool reserve(QTreeView* view, qsizetype rows) {
  QTreeViewPrivate* d = privateOf(view);
  if (!d) return false;
  // A layout clears the table and sizes it again: clearing keeps its room.
  if (rows > d->viewItems.capacity()) d->viewItems.reserve(rows);
  return true;
}

qsizetype touch(QTreeView* view, qsizetype from, qsizetype to) {
  QTreeViewPrivate* d = privateOf(view);
  if (!d) return from;
  // The room past the rows there are: memory no row lives in yet. A list
  // holds nothing but its array pointer, which knows where the room ends.
  using Table = QArrayDataPointer<QTreeViewItem>;
  static_assert(std::is_standard_layout_v<QList<QTreeViewItem>> && sizeof(QList<QTreeViewItem>) == sizeof(Table));
  auto& table = reinterpret_cast<Table&>(d->viewItems);
  const qsizetype first = std::max(from, table.size);
  const qsizetype end = std::min(to, table.size + table.freeSpaceAtEnd());
  if (first >= end) return std::max(from, std::min(to, table.size));
  auto* begin = reinterpret_cast<volatile char*>(table.data() + first);
  auto* last = reinterpret_cast<volatile char*>(table.data() + end);
  constexpr std::uintptr_t kPage = 4096;
  for (volatile char* p = begin; p < last;
       p = reinterpret_cast<volatile char*>((reinterpret_cast<std::uintptr_t>(p) | (kPage - 1)) + 1))
    *p = 0;
  return end;
}

bool beginTopLevel(QTreeView* view) {
  QTreeViewPrivate* d = privateOf(view);
  if (!d || !d->model || !d->delayedPendingLayout || d->root.isValid() || !d->hiddenIndexes.isEmpty() ||
      !d->spanningIndexes.isEmpty() || d->model->canFetchMore(QModelIndex()) || d->model->rowCount() == 0)
    return false;
  pendingLayoutTimer(*d).stop();
  d->delayedPendingLayout = false;
  // What the view's own layout does first: forget rows removed since.
  if (d->hasRemovedItems) {
    d->hasRemovedItems = false;
    d->expandedIndexes.removeIf([](const QPersistentModelIndex& i) { return !i.isValid(); });
    d->hiddenIndexes.removeIf([](const QPersistentModelIndex& i) { return !i.isValid(); });
  }
  d->viewItems.clear();  // keeps its room
  if (d->uniformRowHeights) d->defaultItemHeight = (view->*&Reach::indexRowSizeHint)(d->model->index(0, 0));
  // The scroll bars wait for the first rows: with none laid out, the view
  // would lay itself out at once to size them.
  view->header()->doItemsLayout();
  return true;
}

qsizetype layOutTopLevel(QTreeView* view, qsizetype from, qsizetype to) {
  QTreeViewPrivate* d = privateOf(view);
  if (!d) return -1;
  QAbstractItemModel* model = d->model;
  const qsizetype count = model->rowCount();
  // A layout of the view's own since, or rows in or out: its table is not
  // the one these rows follow on.
  if (d->delayedPendingLayout || d->viewItems.size() != from || d->root.isValid() || from > count ||
      !d->hiddenIndexes.isEmpty()) {
    layOutLater(view, d);
    return -1;
  }
  to = std::min(to, count);
  d->viewItems.resize(to);
  for (qsizetype j = from; j < to; ++j) {
    const QModelIndex index = model->index(int(j), 0);
    // A row shown open has rows of its own to lay out under it: the view's
    // own layout does that.
    if (d->isIndexExpanded(index)) {
      d->viewItems.resize(from);
      layOutLater(view, d);
      return -1;
    }
    QTreeViewItem& item = d->viewItems[j];
    item.index = index;
    item.parentItem = -1;
    item.level = 0;
    item.height = 0;
    item.spanning = view->isFirstColumnSpanned(int(j), QModelIndex());
    item.expanded = false;
    item.total = 0;
    item.hasMoreSiblings = j + 1 < count;
    item.hasChildren = d->hasVisibleChildren(index);
  }
  laidOut(view);
  return to - from;
}

qsizetype capacity(const QTreeView* view) {
  const QTreeViewPrivate* d = privateOf(view);
  return d ? d->viewItems.capacity() : 0;
}

}  // namespace rowtable
