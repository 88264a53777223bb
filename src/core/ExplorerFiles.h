#pragma once
// The explorer's file list as other windows see it: the bulk-add builders
// read and mark its items, and the catalogue trees take drags from it.
//
// Drag contract: a drag that starts in the explorer's file list carries the
// selected files as "text/uri-list" (file URLs) and, beside them, the
// format ExplorerDragMimeType holding the same full paths, one a line
// (UTF-8). A drop target accepts it only when IsExplorerDrag(event->
// mimeData(), event->source()) is true: the data carries the format and the
// drag's source is the open explorer's list in this program (a drag from
// another program has no source, so a forged format is refused too).

#include <QString>
#include <QStringList>

#include <functional>

class QMimeData;
class QObject;

inline constexpr char ExplorerDragMimeType[] = "application/x-pelmora-explorer-files";

class ExplorerFileList {
 public:
  virtual ~ExplorerFileList() = default;

  // The folder the list shows.
  virtual QString folder() const = 0;
  // Opens folder; then() runs once the list holds all of its items (at
  // once when nothing is loading).
  virtual void setFolder(const QString& folder, std::function<void()> then = {}) = 0;
  // True while the list is still being filled.
  virtual bool loading() const = 0;

  // The items as listed, folders and the files the filter lets through.
  virtual int count() const = 0;
  virtual QString path(int i) const = 0;     // full path
  virtual QString caption(int i) const = 0;  // the name shown
  virtual bool isFolder(int i) const = 0;
  virtual bool isSelected(int i) const = 0;
  virtual void setSelected(int i, bool selected) = 0;

  // True from the start of a drag from the list to its end.
  virtual bool dragging() const = 0;
  virtual void clearDragging() = 0;
  // Whether source (a drag's source object) is the list.
  virtual bool isDragSource(const QObject* source) const = 0;
};

// The open explorer's list; null while no explorer is open.
ExplorerFileList* OpenExplorerFileList();
// The explorer registers its list when it opens and null when it goes.
void SetOpenExplorerFileList(ExplorerFileList* list);

// Whether a drag comes from the open explorer's file list (see above).
bool IsExplorerDrag(const QMimeData* data, const QObject* source);
// The full paths a drag from the explorer carries.
QStringList ExplorerDragFiles(const QMimeData* data);
