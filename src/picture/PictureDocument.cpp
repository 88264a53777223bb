/*
 * Holds a window's picture as the first of a stack of layers and keeps its undo steps as files in
 * a folder of its own. TakeSnapshot() merges the stack and hands the result to the store; Undo()
 * and Redo() read a file back and end in setPicture() when it arrives. editPicture(), apply() and
 * TakeSnapshot() therefore call settle() first, so that a late step cannot overwrite new work.
 * TakeSnapshot() refuses until startSnapshots() has succeeded.
 */
#include "picture/PictureDocument.h"

#include "core/Globals.h"
#include "picture/Selection.h"
#include "platform/image/ImageRead.h"

#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>

namespace {

const QString kFolderPrefix = QStringLiteral("Snapshots-");
const QString kLockName = QStringLiteral("window.lock");

// Folders left by a window that never closed (the program was killed):
// nobody holds their lock any more.
void removeAbandonedFolders(const QString& tempFolder) {
  const QDir temp(tempFolder);
  for (const QString& name : temp.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
    QDir folder(temp.filePath(name));
    {
      // tryLock(0) does not wait: a folder whose lock cannot be had at once is skipped. The block
      // ends before the removal because the lock file lies in that folder and must be let go
      // first.
      QLockFile lock(folder.filePath(kLockName));
      if (!lock.tryLock(0)) continue;
    }
    folder.removeRecursively();
  }
}

}  // namespace

PictureDocument::PictureDocument(QObject* parent)
    : QObject(parent), files_(new SnapshotFiles(this)), store_(*files_) {}

PictureDocument::~PictureDocument() { closeSnapshots(); }

void PictureDocument::setPicture(QImage picture) {
  layers_.resize(1);
  imageops::replace(layers_.front().image, imagefiles::ToArgb32(std::move(picture)));
  layers_.front().offset = {};
  emit pictureChanged({});
}

QImage& PictureDocument::editPicture() {
  settle();
  return layers_.front().image;
}

void PictureDocument::changed(const QRect& area) { emit pictureChanged(area); }

int PictureDocument::addLayer(const QImage& image, const QPoint& offset) {
  layers_.push_back({imagefiles::ToArgb32(image), offset});
  emit layersEdited();
  return int(layers_.size()) - 1;
}

// Layer 0 stays because picture() reads it without a check. Later layers move down: after removing
// 1, the former 2 is 1.
void PictureDocument::removeLayer(int index) {
  if (index < 1 || index >= int(layers_.size())) return;
  layers_.erase(layers_.begin() + index);
  emit layersEdited();
}

void PictureDocument::mergeLayers() {
  if (layers_.size() < 2) return;
  // Merged before the resize, which drops the layers above the first.
  QImage merged = MergeLayers(layers_);
  layers_.resize(1);
  imageops::replace(layers_.front().image, std::move(merged));
  emit layersEdited();
  emit pictureChanged({});
}

// ---------------------------------------------------------------- undo

bool PictureDocument::startSnapshots(const QString& tempFolder, const QString& imageName, QString* error) {
  closeSnapshots();
  if (!QDir().mkpath(tempFolder)) {
    if (error) *error = QStringLiteral("The folder \"%1\" cannot be made.").arg(tempFolder);
    return false;
  }
  removeAbandonedFolders(tempFolder);
  auto folder = std::make_unique<QTemporaryDir>(QDir(tempFolder).filePath(kFolderPrefix + QStringLiteral("XXXXXX")));
  if (!folder->isValid()) {
    if (error) *error = QStringLiteral("No folder for the picture's undo steps can be made in \"%1\".").arg(tempFolder);
    return false;
  }
  lock_ = std::make_unique<QLockFile>(QDir(folder->path()).filePath(kLockName));
  lock_->tryLock(0);
  store_.setFolder(folder->path());
  store_.setImageName(imageName);
  // Stored last: TakeSnapshot() and closeSnapshots() take folder_ as the sign that a history is
  // open, and a failure above leaves it null.
  folder_ = std::move(folder);
  return true;
}

bool PictureDocument::TakeSnapshot() {
  if (isNull() || !folder_) return false;
  settle();
  mergeLayers();
  if (!store_.take(picture())) return false;
  if (!Loading) AppGlobals.UnsavedEdits = true;
  return true;
}

void PictureDocument::loadSnapshot(const QString& path) {
  if (path.isEmpty()) return;
  files_->load(path, [this](const imagefiles::ReadResult& r) {
    if (!r.ok()) {
      emit undoFailed(r.error);
      return;
    }
    setPicture(r.image);
  });
}

void PictureDocument::Undo() { loadSnapshot(store_.undo()); }

void PictureDocument::Redo() { loadSnapshot(store_.redo()); }

// Writes under way must end before their folder goes, and the lock must be released first because
// its file is in there. A second call finds folder_ null and does nothing, so the destructor may
// follow an earlier close.
void PictureDocument::closeSnapshots() {
  if (!folder_) return;
  store_.removeAll();
  files_->waitForWrites();
  lock_.reset();
  folder_->remove();
  folder_.reset();
}

// ---------------------------------------------------------------- operations

bool PictureDocument::apply(const imageops::Operation& op, SnapshotPolicy policy) {
  return apply(op, policy, selectionRegion());
}

bool PictureDocument::apply(const imageops::Operation& op, SnapshotPolicy policy, const imageops::Region& region) {
  settle();
  if (isNull()) return false;
  // While a history is open, Before merges the layers first, so op works on the merged picture;
  // with After, op changes layer 0 alone and the merge follows.
  if (policy == SnapshotPolicy::Before) TakeSnapshot();
  QImage& pixels = layers_.front().image;
  if (!imageops::apply(pixels, op, imageops::keepsSize(op) ? region : imageops::Region{})) return false;
  Modified = true;
  // A change of size must report a null rectangle, meaning the whole picture; an edit confined to
  // a region reports just region.rect.
  emit pictureChanged(imageops::keepsSize(op) && !region.wholePicture() ? region.rect : QRect());
  if (policy == SnapshotPolicy::After) TakeSnapshot();
  return true;
}

// ---------------------------------------------------------------- selection

void PictureDocument::setSelection(const QPainterPath& path) {
  selection_ = path;
  emit selectionChanged();
}

// Worked out from the current size at each call, as the selection outlives a setPicture() that
// changes it.
imageops::Region PictureDocument::selectionRegion() const { return selection::RegionOf(selection_, size()); }
