#include "platform/rowtable/RowTable.h"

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

qsizetype capacity(const QTreeView* view) {
  const QTreeViewPrivate* d = privateOf(view);
  return d ? d->viewItems.capacity() : 0;
}

}  // namespace rowtable
