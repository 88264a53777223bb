#pragma once

#include <QtGlobal>

class QTreeView;

namespace rowtable {

// Makes room in the view's table of laid-out rows for `rows` rows, so that
// it does not grow while rows are added. The table doubles as it grows, and
// past tens of megabytes moving it at once stalls the window; room made
// early costs only address space until rows use it. Never shrinks the
// table. Returns false where this Qt's table cannot be reached.
bool reserve(QTreeView* view, qsizetype rows);

// Rows the view's table has room for (0 where it cannot be reached).
qsizetype capacity(const QTreeView* view);

}  // namespace rowtable
