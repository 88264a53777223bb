#pragma once
// What a long job sees while it runs: whether it should stop, and where it
// reports how far it got. Platform routines that may take long (search,
// packages, mail, media export, image operations) take one of these and stay
// synchronous, so they can be tested directly; the background helper runs
// them off the GUI thread and hands progress and the result back to it.

#include <QString>
#include <QtGlobal>

#include <atomic>

namespace work {

class Control {
 public:
  virtual ~Control() = default;
  // True once the user (or the owner's shutdown) asked the job to stop.
  virtual bool cancelled() const = 0;
  // done of total units (total 0: unknown); what: an optional line for the user.
  virtual void progress(qint64 done, qint64 total, const QString& what = {}) = 0;
};

// For direct calls and tests: cancelled only when asked, progress dropped.
class SimpleControl : public Control {
 public:
  bool cancelled() const override { return cancelled_.load(std::memory_order_relaxed); }
  void progress(qint64 done, qint64 total, const QString& = {}) override {
    done_ = done;
    total_ = total;
  }
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  qint64 done() const { return done_; }
  qint64 total() const { return total_; }

 private:
  std::atomic<bool> cancelled_{false};
  qint64 done_ = 0;
  qint64 total_ = 0;
};

}  // namespace work
