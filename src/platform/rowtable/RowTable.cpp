#include "platform/rowtable/RowTable.h"

#include <QTreeView>
#include <QtWidgets/private/qtreeview_p.h>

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

qsizetype capacity(const QTreeView* view) {
  const QTreeViewPrivate* d = privateOf(view);
  return d ? d->viewItems.capacity() : 0;
}

}  // namespace rowtable
