#pragma once
// The five catalogue trees of the main window are rebuilt by one loader,
// driven by the kind table. A loader runs in steps on the main thread
// (queued calls), so the window stays responsive; it sets the kind's busy
// flag in AppGlobals while it works.

#include "shell/ItemKinds.h"

#include <QDateTime>
#include <QString>
#include <Qt>

// Rebuilds the main window's tree of the kind from its list and item tables.
// Returns at once; the work follows through the event loop. A loader started
// while another of the same kind is still working replaces it.
void StartTreeLoader(Kind k);
// True while a loader of the kind has work queued.
bool TreeLoaderRunning(Kind k);

// Data every catalogue tree node carries besides its text, so that no reader
// has to parse names or IDs back out of the display text.
enum NodeRole : int {
  NodeKindRole = Qt::UserRole + 1,  // int(Kind)
  NodeListRole,                     // the list's name (on list and item nodes)
  NodeIdRole,                       // record ID: the item's on an item node, the list row's on a list node
};

// "name - description - last update" (the time left out at exactly midnight).
QString ListNodeText(const QString& name, const QString& desc, const QDateTime& lastUpdated);
// "name - description - path - ID".
QString ItemNodeText(const QString& name, const QString& desc, const QString& path, qint64 id);
// The text before the first " - "; empty when there is none.
QString NodeTextListName(const QString& text);
// The number after the last "-"; -1 when that is no number.
qint64 NodeTextRecordId(const QString& text);
// List names compare without regard to the case of the letters A to Z only.
bool SameListName(const QString& a, const QString& b);
// The form SameListName compares (ASCII letters in upper case), for hashing.
QString ListNameKey(const QString& name);
