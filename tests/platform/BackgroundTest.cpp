/*
 * Runs small jobs through work::run and checks how their outcome reaches the thread that started
 * them: as a result with progress, a cancellation or a failure. Waiting on a QSignalSpy runs the
 * event loop that delivers those signals. The stopping tests first spin on an atomic flag set by
 * the work, so that they stop work already under way, and then check that its thread has been
 * joined.
 */
#include "platform/work/Background.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <stdexcept>

namespace {

// Work that runs until it is cancelled, reporting each round.
int untilCancelled(work::Control& c, std::atomic<bool>* started) {
  // The flag is raised before the loop, so a test that sees it knows the work has begun and will
  // not end until cancelled.
  int rounds = 0;
  *started = true;
  while (!c.cancelled()) {
    c.progress(++rounds, 0);
    QThread::msleep(1);
  }
  return rounds;
}

}  // namespace

TEST(Background, ResultAndProgressArriveOnTheGuiThread) {
  QObject owner;
  Qt::HANDLE workThread = nullptr;
  auto* task = work::run(&owner, [&workThread](work::Control& c) {
    workThread = QThread::currentThreadId();
    for (int i = 1; i <= 3; ++i) c.progress(i, 3, QStringLiteral("step"));
    return QStringLiteral("done");
  });
  QSignalSpy progress(task, &work::Job::progress);
  QString result;
  Qt::HANDLE resultThread = nullptr;
  task->onResult(&owner, [&](const QString& r) {
    result = r;
    resultThread = QThread::currentThreadId();
  });
  // The spies and the result handler are attached after the work has started, so the test relies
  // on nothing being delivered before wait() runs this thread's event loop.
  QSignalSpy finished(task, &work::Job::finished);
  EXPECT_TRUE(task->running());
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_EQ(result, QStringLiteral("done"));
  EXPECT_EQ(resultThread, QThread::currentThreadId());
  EXPECT_NE(workThread, QThread::currentThreadId());
  // Progress is coalesced, never more than reported, and ends at the last report.
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_LE(progress.size(), 3);
  EXPECT_EQ(progress.last().at(0).toLongLong(), 3);
  EXPECT_EQ(progress.last().at(2).toString(), QStringLiteral("step"));
}

TEST(Background, CancelEndsTheWorkAndDropsTheResult) {
  QObject owner;
  std::atomic<bool> started{false};
  auto* task = work::run(&owner, [&started](work::Control& c) { return untilCancelled(c, &started); });
  bool gotResult = false;
  task->onResult(&owner, [&gotResult](int) { gotResult = true; });
  QSignalSpy cancelled(task, &work::Job::cancelled);
  while (!started) QThread::msleep(1);
  task->cancel();
  ASSERT_TRUE(cancelled.wait(30000));
  // Delivers whatever is still queued, so a result that arrived late would be caught by the check
  // below.
  QCoreApplication::processEvents();
  EXPECT_FALSE(gotResult);
}

TEST(Background, AnErrorInTheWorkIsReportedAsFailed) {
  QObject owner;
  // The return type is spelled out because a body that only throws would be deduced as void.
  auto* task = work::run(&owner, [](work::Control&) -> int { throw std::runtime_error("disk full"); });
  QSignalSpy failed(task, &work::Job::failed);
  ASSERT_TRUE(failed.wait(30000));
  EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("disk full"));
}

// The owner going away (a window closed) cancels the work and waits for its
// thread: nothing the work reports reaches a freed object.
TEST(Background, TheOwnerGoingAwayStopsAndJoinsItsWork) {
  std::atomic<bool> started{false};
  std::atomic<bool> sawCancel{false};
  auto owner = std::make_unique<QObject>();
  work::run(owner.get(), [&](work::Control& c) {
    untilCancelled(c, &started);
    sawCancel = true;
  });
  while (!started) QThread::msleep(1);
  EXPECT_EQ(work::runningCount(), 1);
  owner.reset();
  EXPECT_TRUE(sawCancel);  // joined: the work has returned
  EXPECT_EQ(work::runningCount(), 0);
  QCoreApplication::processEvents();
}

TEST(Background, StopAllCancelsAndJoinsEveryTask) {
  QObject owner;
  std::atomic<bool> a{false}, b{false};
  std::atomic<int> ended{0};
  // The flag's pointer is captured by value, since the loop variable is gone before the work ends.
  for (std::atomic<bool>* started : {&a, &b})
    work::run(&owner, [started, &ended](work::Control& c) {
      untilCancelled(c, started);
      ++ended;
    });
  while (!a || !b) QThread::msleep(1);
  work::stopAll();
  // Each task counts itself only after its loop has ended, so reading 2 here, with no wait, shows
  // that both had returned before stopAll did.
  EXPECT_EQ(ended, 2);
  QCoreApplication::processEvents();
}
