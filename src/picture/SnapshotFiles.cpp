#include "picture/SnapshotFiles.h"

#include "platform/image/ImageOps.h"
#include "platform/image/Snapshot.h"
#include "platform/work/Background.h"

#include <QFile>

SnapshotFiles::SnapshotFiles(QObject* parent) : QObject(parent) {}

SnapshotFiles::~SnapshotFiles() {
  waitForWrites();
  if (load_ && load_->job) delete load_->job.data();
}

void SnapshotFiles::waitFor(Write& w) {
  // Freeing a task joins its thread: the file is complete afterwards.
  if (w.job) delete w.job.data();
  // Often the last reference to a picture the editor has replaced.
  imageops::release(std::move(w.picture));
}

void SnapshotFiles::waitForWrites() {
  for (Write& w : writes_) waitFor(w);
  writes_.clear();
}

void SnapshotFiles::write(const QImage& picture, const QString& path) {
  while (int(writes_.size()) >= kMaxWritesInFlight) {
    waitFor(writes_.front());
    writes_.erase(writes_.begin());
  }
  auto* task = work::run(this, [picture = QImage(picture), path](work::Control&) mutable {
    const bool written = imagefiles::WriteSnapshot(picture, path);
    // The editor may have replaced the picture meanwhile: then this is its
    // last reference, freed here rather than when the task goes on the GUI thread.
    picture = QImage();
    return written;
  });
  writes_.push_back({path, picture, task});
  const work::Job* job = task;
  // A write that failed is forgotten too: loading its slot then reports
  // the missing file.
  connect(task, &work::Job::finished, this, [this, path, job] { writeDone(path, job); });
  connect(task, &work::Job::failed, this, [this, path, job] { writeDone(path, job); });
}

void SnapshotFiles::writeDone(const QString& path, const work::Job* job) {
  for (auto it = writes_.begin(); it != writes_.end();) {
    if (it->path != path || (it->job.data() != job && it->job)) {
      ++it;
      continue;
    }
    imageops::release(std::move(it->picture));  // often the last reference
    it = writes_.erase(it);
  }
}

void SnapshotFiles::remove(const QString& path) {
  for (auto it = writes_.begin(); it != writes_.end(); ++it)
    if (it->path == path) {
      waitFor(*it);
      writes_.erase(it);
      break;
    }
  QFile::remove(path);
}

void SnapshotFiles::load(const QString& path, std::function<void(const imagefiles::ReadResult&)> done) {
  load_.reset();  // a load under way is dropped; its thread ends by itself
  const int generation = ++generation_;
  for (const Write& w : writes_)
    if (w.path == path) {
      imagefiles::ReadResult r;
      r.image = w.picture;
      r.storedSize = w.picture.size();
      done(r);
      return;
    }
  auto next = std::make_unique<Load>();
  next->result = std::make_shared<imagefiles::ReadResult>();
  next->done = std::move(done);
  next->generation = generation;
  auto result = next->result;
  auto* task = work::run(this, [path, result](work::Control&) { *result = imagefiles::ReadSnapshot(path); });
  next->job = task;
  load_ = std::move(next);
  connect(task, &work::Job::finished, this, [this, generation] { deliver(generation); });
  connect(task, &work::Job::failed, this, [this, generation] { deliver(generation); });
}

void SnapshotFiles::deliver(int generation) {
  if (!load_ || load_->generation != generation) return;
  const std::unique_ptr<Load> l = std::move(load_);
  if (l->result->image.isNull() && l->result->error.isEmpty())
    l->result->error = QStringLiteral("The earlier state of the picture could not be read.");
  l->done(*l->result);
}

void SnapshotFiles::finishLoad() {
  if (!load_) return;
  if (load_->job) delete load_->job.data();
  deliver(load_->generation);
}
