#pragma once
// The explorer's folder tree and file list over the real file system: one
// QFileSystemModel per view (it lists a folder on a thread of its own, so a
// folder of many thousand files fills while the window answers), and a
// filter that lets a file through by the masks of a file-type filter. The
// masks are compiled once per filter, not per row.

#include "platform/finder/FileFinder.h"

#include <QFileSystemModel>
#include <QSortFilterProxyModel>

#include <functional>
#include <memory>
#include <vector>

class QMimeData;

// The masks of a file-type filter over a QFileSystemModel: the files of the
// root folder that match; folders always; letter case ignored. An empty mask
// list lets every file through.
class FileFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit FileFilterProxy(QObject* parent = nullptr);

  void setFileSystemModel(QFileSystemModel* model);
  QFileSystemModel* fileSystemModel() const { return fs_; }

  // ";"-separated masks ("*.JPG;*.JPE"); applied at once.
  void setMasks(const QString& masks);
  const QString& masks() const { return masks_; }
  // The folder whose files are filtered (the list's root).
  void setRootFolder(const QString& folder);

  // The full paths of the files, as text/uri-list and as the explorer's own
  // drag format.
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  QStringList mimeTypes() const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QFileSystemModel* fs_ = nullptr;
  QString masks_;
  std::unique_ptr<finder::MaskList> list_;
  QPersistentModelIndex root_;
};

// The caption under an icon: the name whole when it fits in two lines of
// width pixels (broken between words where it can), else its beginning and
// its end around "…" in two lines. The lines are joined by
// QChar::LineSeparator; a line break in the name itself counts as a blank.
QString TwoLineCaption(const QString& name, const QFont& font, int width);

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QListWidget;
class QStackedWidget;
class QTreeView;

// A folder tree beside a file list in four styles (large icons, small
// icons, list, details), linked so that both show the same folder; with an
// optional list of places (home, the whole file system, mounted volumes)
// above the tree. The explorer and the quick folder list dialog use it.
class ShellPane : public QWidget {
  Q_OBJECT
 public:
  enum Style { LargeIcons = 0, SmallIcons = 1, ListStyle = 2, Details = 3 };

  explicit ShellPane(bool withPlaces, QWidget* parent = nullptr);
  ~ShellPane() override;

  QTreeView* tree() const { return tree_; }
  QListView* listView() const { return list_; }
  QTreeView* detailsView() const { return details_; }
  QListWidget* places() const { return places_; }
  QAbstractItemView* currentView() const;
  QItemSelectionModel* selection() const;
  FileFilterProxy* proxy() const { return proxy_; }

  // The folder both views show. Setting one that is not an existing folder
  // changes nothing and returns false.
  QString folder() const { return folder_; }
  bool setFolder(const QString& folder);
  // True from a folder change until its listing is complete.
  bool loading() const { return loading_; }

  void setMasks(const QString& masks);
  QString masks() const;

  int style() const { return style_; }
  // 0..3; another value leaves the style as it is.
  void setStyle(int style);
  void setGridLines(bool on);

  // The listed items (folders first, then the files the masks let through).
  int count() const;
  QModelIndex item(int row) const;
  QString path(const QModelIndex& item) const;
  QString name(const QModelIndex& item) const;
  bool isFolder(const QModelIndex& item) const;
  bool isSelected(int row) const;
  void setSelected(int row, bool selected);
  // Selects exactly the rows for which pick is true.
  void selectOnly(const std::function<bool(const QModelIndex&)>& pick);
  QString selectedPath() const;  // the current selected item's, or empty
  void makeCurrent(const QString& path);
  void scrollToLast();

  bool treeHasFocus() const;
  bool listHasFocus() const;
  bool isListView(const QObject* o) const;

  // The folders the places list offers: home, "/" and mounted volumes.
  static QList<QPair<QString, QString>> placeFolders();

 signals:
  void folderChanged(const QString& folder);
  void folderLoaded(const QString& folder);
  void itemDoubleClicked(const QString& path, bool isFolder);
  void currentItemChanged(const QString& name);
  void dragStarted();
  void dragEnded();
  void treeEntered();
  void listEntered();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void showInTree(const QString& folder);
  void listRootChanged();
  // The icon styles' cells and grid for the list's font.
  void fitIconCells();
  std::vector<int> selectedRowNumbers() const;

  QFileSystemModel* treeModel_ = nullptr;
  QFileSystemModel* listModel_ = nullptr;
  FileFilterProxy* proxy_ = nullptr;
  QListWidget* places_ = nullptr;
  QTreeView* tree_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QListView* list_ = nullptr;
  QTreeView* details_ = nullptr;
  class GridLines* gridLines_ = nullptr;
  class IconCaptions* iconCaptions_ = nullptr;
  QString folder_;
  int style_ = Details;
  bool loading_ = false;
  bool syncing_ = false;
};
