#include "platform/work/Background.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

namespace work {

namespace {

// Tasks are made and freed on the GUI thread only.
std::vector<Job*>& liveJobs() {
  static std::vector<Job*> jobs;
  return jobs;
}

}  // namespace

// What the task's thread and the task share: the cancel flag and the latest
// progress, which the GUI thread picks up one delivery at a time, so a fast
// worker cannot flood the event queue.
class Job::Channel : public Control {
 public:
  bool cancelled() const override { return cancelled_.load(std::memory_order_relaxed); }
  void progress(qint64 done, qint64 total, const QString& what) override {
    bool post = false;
    {
      std::lock_guard lock(mutex_);
      done_ = done;
      total_ = total;
      what_ = what;
      post = !posted_;
      posted_ = true;
    }
    if (post && onProgress) onProgress();
  }
  void take(qint64* done, qint64* total, QString* what) {
    std::lock_guard lock(mutex_);
    *done = done_;
    *total = total_;
    *what = what_;
    posted_ = false;
  }
  std::atomic<bool> cancelled_{false};
  std::function<void()> onProgress;  // set before the thread starts

 private:
  std::mutex mutex_;
  qint64 done_ = 0, total_ = 0;
  QString what_;
  bool posted_ = false;
};

Job::Job(QObject* owner) : QObject(owner), channel_(std::make_shared<Channel>()) { liveJobs().push_back(this); }

Job::~Job() {
  cancel();
  join();
  std::erase(liveJobs(), this);
}

void Job::cancel() { channel_->cancelled_.store(true, std::memory_order_relaxed); }

void Job::join() {
  if (thread_.joinable()) thread_.join();
}

void Job::start(std::function<void(Control&)> body) {
  running_ = true;
  channel_->onProgress = [this] {
    QMetaObject::invokeMethod(this, [this] { deliverProgress(); }, Qt::QueuedConnection);
  };
  thread_ = std::thread([this, body = std::move(body), channel = channel_] {
    QString error;
    try {
      body(*channel);
    } catch (const std::exception& e) {
      error = QString::fromLocal8Bit(e.what());
      if (error.isEmpty()) error = QStringLiteral("The work stopped with an error.");
    } catch (...) {
      error = QStringLiteral("The work stopped with an error.");
    }
    // Queued to this object: dropped unheard when the task is freed first.
    QMetaObject::invokeMethod(this, [this, error] { end(error); }, Qt::QueuedConnection);
  });
}

void Job::deliverProgress() {
  qint64 done = 0, total = 0;
  QString what;
  channel_->take(&done, &total, &what);
  if (running_) emit progress(done, total, what);
}

void Job::end(const QString& error) {
  join();
  running_ = false;
  if (channel_->cancelled())
    emit cancelled();
  else if (!error.isEmpty())
    emit failed(error);
  else
    emit finished();
  deleteLater();
}

void stopAll() {
  for (Job* j : liveJobs()) j->cancel();
  for (Job* j : liveJobs()) j->join();
}

int runningCount() {
  return int(std::count_if(liveJobs().begin(), liveJobs().end(), [](const Job* j) { return j->running(); }));
}

}  // namespace work
