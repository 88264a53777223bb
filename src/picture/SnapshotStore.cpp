/*
 * Keeps the numbering of a window's undo history and leaves the file work to the sink. take() adds
 * a slot and moves to it, undo() and redo() move UndoPosition and return the path to load.
 */
#include "picture/SnapshotStore.h"

#include <QDir>

QString SnapshotStore::fileName(int n) const {
  const qsizetype dot = imageName_.lastIndexOf(QLatin1Char('.'));
  const QString number = QLatin1Char('@') + QString::number(n);
  if (dot < 0) return imageName_ + number;
  return imageName_.left(dot) + number + imageName_.mid(dot);
}

QString SnapshotStore::path(int n) const { return QDir(folder_).filePath(fileName(n)); }

QString SnapshotStore::currentPath() const {
  if (UndoPosition < 1 || UndoPosition > kMaxSnapshots || Snapshots[size_t(UndoPosition)].trimmed().isEmpty())
    return {};
  return QDir(folder_).filePath(Snapshots[size_t(UndoPosition)]);
}

bool SnapshotStore::take(const QImage& picture) {
  if (LastSnapshot >= kMaxSnapshots) return false;
  ++LastSnapshot;
  UndoPosition = LastSnapshot;
  Snapshots[size_t(LastSnapshot)] = fileName(LastSnapshot);
  sink_.write(picture, path(LastSnapshot));
  return true;
}

void SnapshotStore::keepOriginal(const QImage& picture) {
  Snapshots[1] = fileName(1);
  sink_.write(picture, path(1));
}

QString SnapshotStore::undo() {
  if (UndoPosition < 1) UndoPosition = 0;
  if (Snapshots[size_t(UndoPosition)].trimmed().isEmpty()) return {};
  // Stops at slot 1, so another undo there returns the path of slot 1 again. From position 0 the
  // empty slot 0 has already ended the call.
  UndoPosition = std::max(1, UndoPosition - 1);
  return currentPath();
}

QString SnapshotStore::redo() {
  if (UndoPosition < 0 || Snapshots[size_t(UndoPosition)].trimmed().isEmpty()) return {};
  // At the newest snapshot the position stays and its path is returned again.
  if (UndoPosition < LastSnapshot) ++UndoPosition;
  return currentPath();
}

void SnapshotStore::removeAll() {
  for (QString& name : Snapshots) {
    if (!name.trimmed().isEmpty()) sink_.remove(QDir(folder_).filePath(name));
    name.clear();
  }
  UndoPosition = 0;
  LastSnapshot = 0;
}
