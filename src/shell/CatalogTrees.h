#pragma once
// The main window's five catalogue trees and what keeps them: the tree
// images with the list icon cache, the loaders that rebuild a tree from its
// list and item tables, the sorted-view flag and the selected record of
// each tree. The main window places the trees and follows the signals.
//
// A loader reads the lists, then counts each list's items from the list
// index; a list node reads its items when it is first opened. A loader runs
// in steps on the main thread: the steps of all loaders wait
// in one line and run one per turn of the event loop, so input and painting
// get their turn between any two steps. It sets the kind's busy flag in
// AppGlobals while it works.

#include "core/ItemKinds.h"
#include "core/TreeNodes.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QStringList>

#include <array>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class CatalogTrees : public QObject {
  Q_OBJECT
 public:
  explicit CatalogTrees(QObject* parent = nullptr);
  ~CatalogTrees() override;

  // Makes the kind's tree inside parent: read-only, several nodes selectable
  // with Ctrl and Shift, dragging, the tree images; a click selects the list.
  QTreeWidget* createTree(Kind k, QWidget* parent);
  QTreeWidget* tree(Kind k) const { return trees_[size_t(k)]; }

  // --- loading
  // Rebuilds the kind's tree from its list and item tables. Returns at once;
  // the work follows through the event loop. A loader started while another
  // of the same kind still works replaces it.
  void startLoader(Kind k);
  // True while a loader of the kind has work queued.
  bool loaderRunning(Kind k) const;
  bool anyLoaderRunning() const;

  // --- lookup
  // Absolute index (all levels, display order) of the first list node whose
  // name equals the name without regard to A-Z case; -1 when none.
  int FindListNode(Kind k, const QString& name) const;
  // The node at an absolute index, null when out of range.
  static QTreeWidgetItem* NodeAtIndex(QTreeWidget* tree, int index);
  // A list node's items are made when it is first opened (or a reader asks:
  // FillListNode); NodeAtIndex makes them when the index falls among them.
  // The list name a node stands for, and the record ID of an item node (-1
  // when it has none); from its item data, or for nodes made elsewhere from
  // its text.
  static QString ListNameOf(const QTreeWidgetItem* node);
  static qint64 RecordIdOf(const QTreeWidgetItem* node);

  // --- images
  // The tree images: 0..12 come with the program, list icons follow.
  const QList<QIcon>& Images() const { return images_; }
  // Image index of a list icon file (.BMP, .ICO), loaded once; -1 when unusable.
  int ListIconIndex(const QString& iconPath);
  // The cache slot holding exactly this path; -1 when none.
  int FindIconPath(const QString& path) const;
  // Slot k holds the icon of image AppGlobals.ListIconBase + k (slot 0 unused).
  QStringList IconCache;

  // --- state of each tree
  // The tree shows a sorted view rather than lists and items.
  bool& TreeSorted(Kind k) { return sorted_[size_t(k)]; }
  // The record ID of the item selected last; -1 when none.
  int& SelectedId(Kind k) { return selectedIds_[size_t(k)]; }
  int SelectedId(Kind k) const { return selectedIds_[size_t(k)]; }
  // A click on a node: its list becomes the kind's current list, an item's
  // record the selected one.
  void NodeSelected(Kind k);

  // --- dropping files on a tree
  // Only a drag from the explorer's file list, while the explorer is open.
  bool AcceptsDrop(const QObject* source) const;
  // Starts the kind's bulk add for a drop from source; false when refused.
  bool DropFiles(Kind k, const QObject* source);

 signals:
  // The kind's current list changed (a click, or a loader that selected it).
  void listSelected(Kind k, const QString& name);
  // A loader ended; completed is false when it gave up or was replaced.
  void treeLoaded(Kind k, bool completed);

 private:
  friend class TreeLoader;
  struct Loading;
  void schedulePump();
  void runNextStep();

  std::array<QTreeWidget*, 5> trees_{};
  std::array<bool, 5> sorted_{};
  std::array<int, 5> selectedIds_{-1, -1, -1, -1, -1};
  QList<QIcon> images_;
  std::unique_ptr<Loading> loading_;
};
