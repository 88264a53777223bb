#pragma once
// The snapshot files of one picture window, written and read off the GUI
// thread so that neither a snapshot nor an undo step holds the window up.
// A snapshot whose write is still under way is read from memory; at most a
// few writes are kept in flight (the next waits for the oldest), so the
// history stays on disk rather than in memory.

#include "picture/SnapshotStore.h"
#include "platform/image/ImageRead.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace work {
class Job;
}

class SnapshotFiles : public QObject, public SnapshotStore::Sink {
  Q_OBJECT
 public:
  explicit SnapshotFiles(QObject* parent = nullptr);
  // Waits for the writes under way.
  ~SnapshotFiles() override;

  void write(const QImage& picture, const QString& path) override;
  void remove(const QString& path) override;

  // Reads a snapshot and hands it to done on the GUI thread: at once when
  // it is still in memory, else once read. A later load replaces one under
  // way (the earlier result is dropped).
  void load(const QString& path, std::function<void(const imagefiles::ReadResult&)> done);
  bool loading() const { return bool(load_); }
  // Waits for the load under way and hands its result over now.
  void finishLoad();
  // Waits until every snapshot is on disk.
  void waitForWrites();
  int writesInFlight() const { return int(writes_.size()); }

  // How many writes may be under way before the next one waits.
  static constexpr int kMaxWritesInFlight = 2;

 private:
  struct Write {
    QString path;
    QImage picture;
    QPointer<work::Job> job;
  };
  struct Load {
    std::shared_ptr<imagefiles::ReadResult> result;
    QPointer<work::Job> job;
    std::function<void(const imagefiles::ReadResult&)> done;
    int generation = 0;
  };
  void writeDone(const QString& path, const work::Job* job);
  void waitFor(Write& w);
  void deliver(int generation);

  std::vector<Write> writes_;  // oldest first
  std::unique_ptr<Load> load_;
  int generation_ = 0;
};
