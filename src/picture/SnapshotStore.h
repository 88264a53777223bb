#pragma once
// The undo history of one picture window: numbered snapshots of its
// picture, one line in time. Slot k holds the file name of snapshot k
// (slot 0 never holds one); the window shows slot UndoPosition; the newest
// is LastSnapshot. Undo steps back to slot 1 at the least, Redo forward to
// the newest; an edit after some Undo steps becomes the newest snapshot, so
// Undo then walks back through every state in the order it was written,
// the undone ones included. After kMaxSnapshots no more are taken.
//
// The store keeps the numbering and the names; a Sink writes, reads and
// removes the files (SnapshotFiles off the GUI thread in the program, a
// fake in tests). File names: the picture's name up to its last "." + "@"
// + the number + the name's extension from that "." ("beach@3.jpg"); a
// name without "." gets no extension. The files live in a folder of their
// own per window, so two windows on pictures of the same name never share
// them.

#include <QImage>
#include <QString>

#include <array>

class SnapshotStore {
 public:
  static constexpr int kMaxSnapshots = 301;

  class Sink {
   public:
    virtual ~Sink() = default;
    // Writes picture to path (may finish later; a failure shows when the
    // slot is loaded).
    virtual void write(const QImage& picture, const QString& path) = 0;
    virtual void remove(const QString& path) = 0;
  };

  explicit SnapshotStore(Sink& sink) : sink_(sink) {}

  // The folder of the files and the picture's name they are named after.
  void setFolder(const QString& folder) { folder_ = folder; }
  QString folder() const { return folder_; }
  void setImageName(const QString& name) { imageName_ = name; }

  // TakeSnapshot: writes picture as the next snapshot and shows it. False,
  // writing nothing, once kMaxSnapshots have been taken.
  bool take(const QImage& picture);
  // Writes picture into slot 1 without counting it: the picture a window
  // opened without a first snapshot (an internet address) started from.
  void keepOriginal(const QImage& picture);
  // The path of the file Undo or Redo loads; empty when it loads nothing.
  QString undo();
  QString redo();
  // Deletes every snapshot file; the numbering starts again.
  void removeAll();

  // File name of snapshot n; path in the folder.
  QString fileName(int n) const;
  QString path(int n) const;
  // The path of the snapshot the window shows; empty when none.
  QString currentPath() const;

  int UndoPosition = 0;
  int LastSnapshot = 0;
  std::array<QString, kMaxSnapshots + 1> Snapshots;

 private:
  Sink& sink_;
  QString folder_;
  QString imageName_;
};
