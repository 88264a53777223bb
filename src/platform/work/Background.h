#pragma once
// Work off the GUI thread. work::run starts fn(Control&) on a thread of its
// own and hands back a Task: its signals (progress, finished, failed,
// cancelled) and its result arrive on the thread that started it, the GUI
// thread, so handlers may touch widgets. No event loop is nested anywhere.
//
// The task belongs to its owner (a QObject child): when the owner goes, the
// task is cancelled and its thread joined, so no thread outlives what it
// reports to; stopAll() does the same for every task at exit. A task frees
// itself once its last signal has been delivered; keep a QPointer to it
// when you need it later.
//
//   auto* task = work::run(this, [root](work::Control& c) { return findFiles(root, c); });
//   connect(task, &work::Job::progress, bar, [bar](qint64 done, qint64 total) { ... });
//   task->onResult(this, [this](const FindResult& r) { showResult(r); });

#include "platform/WorkControl.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace work {

class Job : public QObject {
  Q_OBJECT
 public:
  ~Job() override;

  // Asks the work to stop; it sees Control::cancelled() and ends as soon as
  // it looks. The task then ends with cancelled(), its result dropped.
  void cancel();
  bool running() const { return running_; }

 signals:
  void progress(qint64 done, qint64 total, const QString& what);
  // The work returned; the task's result() holds what it returned.
  void finished();
  // The work threw; message is what it said.
  void failed(const QString& message);
  void cancelled();

 protected:
  explicit Job(QObject* owner);
  // Runs body on the task's thread; body stores the result.
  void start(std::function<void(Control&)> body);
  // Waits for the thread; the body must be done before what it writes goes.
  void join();

 private:
  class Channel;
  void deliverProgress();
  void end(const QString& error);
  friend void stopAll();

  std::shared_ptr<Channel> channel_;
  std::thread thread_;
  bool running_ = false;
};

template <class T>
class Task : public Job {
 public:
  explicit Task(QObject* owner) : Job(owner) {}
  ~Task() override {
    cancel();
    join();
  }
  // What the work returned; valid once finished() was emitted.
  const T& result() const { return result_; }
  // Calls f(result) on the owner's thread when the work has finished (not
  // when it failed or was cancelled); context ends the call with itself.
  template <class F>
  void onResult(QObject* context, F&& f) {
    connect(this, &Job::finished, context, [this, fn = std::forward<F>(f)] { fn(result_); });
  }
  template <class Fn>
  void begin(Fn&& fn) {
    start([this, fn = std::forward<Fn>(fn)](Control& c) mutable {
      if constexpr (std::is_void_v<std::invoke_result_t<Fn&, Control&>>)
        fn(c);
      else
        result_ = fn(c);
    });
  }

 private:
  T result_{};
};

// The value a task whose work returns nothing holds.
using Nothing = std::monostate;

template <class Fn>
using ResultOf = std::conditional_t<std::is_void_v<std::invoke_result_t<Fn&, Control&>>, Nothing,
                                    std::invoke_result_t<Fn&, Control&>>;

// Starts fn(Control&) off the GUI thread; owner must live on the GUI thread.
template <class Fn>
Task<ResultOf<Fn>>* run(QObject* owner, Fn&& fn) {
  auto* task = new Task<ResultOf<Fn>>(owner);
  task->begin(std::forward<Fn>(fn));
  return task;
}

// Cancels every running task and waits for its thread; for the end of the
// program, before the windows the tasks report to are freed.
void stopAll();
// How many tasks are running now.
int runningCount();

}  // namespace work
