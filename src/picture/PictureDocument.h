#pragma once
// The picture a window shows, as a document the view and the commands share:
// the picture with its layers, the selection, the Modified and Loading
// flags, and the undo history on disk.
//
// Commands act on the document, never on the view:
//
//   // an image operation on the selection (or the whole picture), then the
//   // snapshot as the command table says (After, Before or None)
//   doc.apply(imageops::Flip{1}, SnapshotPolicy::After);
//
//   // an edit of the pixels made by hand (drawing), then its snapshot
//   QImage& pixels = doc.editPicture();
//   ...paint on pixels...
//   doc.changed(area);
//   doc.Modified = true;
//   doc.TakeSnapshot();
//
// A dialog that previews an operation starts from the window's
// PictureForDialog() (the selected area in selection mode, else the merged
// picture; a shared copy, so cheap), runs imageops::apply on copies of it as
// its controls move (a scaled-down copy for a large picture keeps that
// fast), and on OK hands the chosen operation to apply(): the document
// changes once, on the selection or the whole picture, with its snapshot.
// Cancel leaves the document untouched.

#include "picture/Layers.h"
#include "picture/SnapshotFiles.h"
#include "picture/SnapshotStore.h"
#include "platform/image/ImageOps.h"

#include <QImage>
#include <QObject>
#include <QPainterPath>

#include <memory>
#include <vector>

class QLockFile;
class QTemporaryDir;

enum class SnapshotPolicy {
  After,   // the usual: the operation, Modified, then the snapshot
  Before,  // the snapshot first (Undo right after shows the state before)
  None,    // no snapshot: Undo goes back past this edit
};

class PictureDocument : public QObject {
  Q_OBJECT
 public:
  explicit PictureDocument(QObject* parent = nullptr);
  // Removes the snapshot files (closeSnapshots).
  ~PictureDocument() override;

  // ---- the picture
  bool isNull() const { return layers_.front().image.isNull(); }
  const QImage& picture() const { return layers_.front().image; }
  QSize size() const { return picture().size(); }
  // Replaces the picture (one layer, Format_ARGB32); the selection stays.
  void setPicture(QImage picture);
  // The picture's pixels to change in place; call changed() afterwards.
  QImage& editPicture();
  // The picture (or the area of it) changed; a null area: all of it.
  void changed(const QRect& area = {});

  // ---- layers above the picture
  const std::vector<PictureLayer>& layers() const { return layers_; }
  int layerCount() const { return int(layers_.size()); }
  // Adds a layer on top; returns its index.
  int addLayer(const QImage& image, const QPoint& offset = {});
  PictureLayer& layer(int index) { return layers_.at(size_t(index)); }
  void removeLayer(int index);  // layer 0 stays
  void layersChanged() { emit layersEdited(); }
  // The picture as a save stores it: the layers merged.
  QImage merged() const { return MergeLayers(layers_); }
  void mergeLayers();

  // ---- flags the window's commands keep
  bool Modified = false;  // edits not yet saved
  bool Loading = false;   // the first picture is being loaded: its snapshot is no edit

  // ---- undo history
  // Makes the window's own snapshot folder under tempFolder; false (shown
  // by the caller) when it cannot be made.
  bool startSnapshots(const QString& tempFolder, const QString& imageName, QString* error = nullptr);
  SnapshotStore& snapshots() { return store_; }
  SnapshotFiles& snapshotFiles() { return *files_; }
  // Merges the layers and writes the next snapshot; sets
  // AppGlobals.UnsavedEdits unless Loading. False past the cap.
  bool TakeSnapshot();
  // Load the older or newer snapshot, off the GUI thread; the picture is
  // replaced when it arrives (pictureReplaced) and a failure is reported
  // (undoFailed). Modified and UnsavedEdits stay as they are.
  void Undo();
  void Redo();
  // True while an undo step is being read.
  bool busy() const { return files_->loading(); }
  // Waits for an undo step under way and shows it: commands call it before
  // they change the picture.
  void settle() { files_->finishLoad(); }
  // Deletes the snapshot files and the folder.
  void closeSnapshots();

  // ---- operations
  // Runs op on the selection (the whole picture without one; operations
  // that change the size always act on the whole picture), sets Modified
  // and takes the snapshot as policy says. False, picture and flags
  // unchanged, when there is no picture or op makes none.
  bool apply(const imageops::Operation& op, SnapshotPolicy policy = SnapshotPolicy::After);
  bool apply(const imageops::Operation& op, SnapshotPolicy policy, const imageops::Region& region);

  // ---- selection (picture coordinates)
  const QPainterPath& selection() const { return selection_; }
  bool hasSelection() const { return !selection_.isEmpty(); }
  void setSelection(const QPainterPath& path);
  void clearSelection() { setSelection({}); }
  // The selection as the operations take it (whole picture without one).
  imageops::Region selectionRegion() const;
  // Image2: the selected area copied at each release of the mouse.
  QImage SelectedArea;

 signals:
  // Pixels changed (area in picture coordinates; null: all, size may differ).
  void pictureChanged(const QRect& area);
  void layersEdited();
  void selectionChanged();
  // An undo or redo step could not be read.
  void undoFailed(const QString& message);

 private:
  void loadSnapshot(const QString& path);

  std::vector<PictureLayer> layers_{1};
  QPainterPath selection_;
  SnapshotFiles* files_;
  SnapshotStore store_;
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<QLockFile> lock_;
};
