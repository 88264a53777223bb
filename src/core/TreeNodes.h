#pragma once
// The texts and item data of the catalogue tree nodes, shared by the main
// window's trees, the sorted views and the distribution window's selection
// tree. Nodes carry kind, list and record ID in item data besides their
// text, so that no reader has to parse names or IDs back out of display text.

#include <QDateTime>
#include <QString>
#include <QTreeWidgetItem>
#include <Qt>

class QTreeWidget;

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
// "name - description - path - ID"; in a sorted view the shown key stands
// in place of the name.
QString ItemNodeText(const QString& name, const QString& desc, const QString& path, qint64 id);
// Root of a sorted view: "shown key - list of its first record".
QString SortedListNodeText(const QString& shown, const QString& list);
// The text before the first " - "; empty when there is none.
QString NodeTextListName(const QString& text);
// The number after the last "-"; -1 when that is no number.
qint64 NodeTextRecordId(const QString& text);
// List names compare without regard to the case of the letters A to Z only.
bool SameListName(const QString& a, const QString& b);
// The form SameListName compares (ASCII letters in upper case), for hashing.
QString ListNameKey(const QString& name);

// A list node whose item nodes are made when they are first needed: when it
// is expanded (the trees call FillListNode then), or when a reader asks.
// Until then it shows an expander when it has items, and ChildCountOf counts
// them. A tree of a million items thus costs only what is on screen.
// Readers that walk a list's items call FillListNode first.
class LazyListNode : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  int pendingCount() const { return pending_; }
  // Makes the pending item nodes; they go before any added meanwhile (a
  // bulk add appends its nodes to the list's end).
  void fill();

 protected:
  void setPending(int count);
  // The pending item nodes in display order; fewer (or none) when they
  // cannot all be made now: they are not asked for again.
  virtual QList<QTreeWidgetItem*> makeItems() = 0;

 private:
  int pending_ = 0;
};

// Item nodes of a node, those made and those still pending.
int ChildCountOf(const QTreeWidgetItem* node);
// Makes a list node's pending item nodes; nothing for other nodes.
void FillListNode(QTreeWidgetItem* node);

// A tree is rebuilt by one run at a time: its loader or a sorted view,
// whichever claimed it last. A run claims the tree when it starts and
// gives up at its next step once another run has claimed it.
quint64 ClaimTree(QTreeWidget* tree);
bool HoldsTree(const QTreeWidget* tree, quint64 claim);

// The list name a node stands for and the record ID of an item node (-1
// when it has none): from its item data, or for nodes made elsewhere from
// its text.
QString NodeListName(const QTreeWidgetItem* node);
qint64 NodeRecordId(const QTreeWidgetItem* node);
// The top-level list node of a catalogue tree whose list name equals name
// (SameListName); null when there is none. Nodes without a list name (no
// item data, no " - ") are no list nodes.
QTreeWidgetItem* FindListItem(const QTreeWidget* tree, const QString& name);
