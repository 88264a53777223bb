#pragma once
// The texts and item data of the catalogue tree nodes, shared by the main
// window's trees, the sorted views and the distribution window's selection
// tree. Nodes carry kind, list and record ID in item data besides their
// text, so that no reader has to parse names or IDs back out of display text.

#include <QDateTime>
#include <QString>
#include <Qt>

enum NodeRole : int {
  NodeKindRole = Qt::UserRole + 1,  // int(Kind)
  NodeListRole,                     // the list's name (on list and item nodes)
  NodeIdRole,                       // record ID: the item's on an item node, the list row's on a list node
  // An item node's own texts, as stored; a node whose display text was
  // replaced has none (its text is then all there is).
  NodeNameRole,
  NodeDescriptionRole,
  NodePathRole,
};

class QTreeWidget;
class QTreeWidgetItem;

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

// The list name a node stands for and the record ID of an item node (-1
// when it has none): from its item data, or for nodes made elsewhere from
// its text.
QString NodeListName(const QTreeWidgetItem* node);
qint64 NodeRecordId(const QTreeWidgetItem* node);
// The top-level list node of a catalogue tree whose list name equals name
// (SameListName); null when there is none. Nodes without a list name (no
// item data, no " - ") are no list nodes.
QTreeWidgetItem* FindListItem(const QTreeWidget* tree, const QString& name);
