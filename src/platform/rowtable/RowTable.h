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

// Writes to the room made for rows [from, to) of the view's table, where no
// row is yet, so that laying those rows out later does not meet their
// memory for the first time: on a machine that shadows page tables that
// costs a fault a page, which at a million rows is a stall of its own.
// Returns the row up to which the room now is written to (from, where the
// table cannot be reached or has no room there).
qsizetype touch(QTreeView* view, qsizetype from, qsizetype to);

// Rows the view's table has room for (0 where it cannot be reached).
qsizetype capacity(const QTreeView* view);

// Laying out a view's top level in parts rather than at once: a million
// rows laid out in one go stop the window for tens of milliseconds; in
// parts the window answers between them and shows the first rows already.
//
// begin takes over the layout the view has pending, where it would lay out
// its top level from nothing (its root the model's, no row hidden or
// spanned, nothing the model could fetch); false where it would not, and
// the view then lays itself out as ever.
bool beginTopLevel(QTreeView* view);
// Lays out the top-level rows [from, to) after the `from` laid out before,
// and returns the rows laid out now; -1 where something else laid the view
// out or changed its rows meanwhile (it then lays itself out at its next
// turn, at once).
qsizetype layOutTopLevel(QTreeView* view, qsizetype from, qsizetype to);

}  // namespace rowtable
