#include "SweepSupport.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Runs an event loop for a while, after `beforeLoopMs` of work before it and
// with one handler inside it that takes `inLoopMs`; ends the process with 0
// if the sweep's watchdog let it through.
[[noreturn]] void runUnderWatchdog(int beforeLoopMs, int inLoopMs) {
  qputenv("PELMORA_SWEEP_STALL_MS", "400");
  QTemporaryDir fixture, out;
  sweep::Sweeper s(fixture.path(), out.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(beforeLoopMs));
  QEventLoop loop;
  if (inLoopMs) QTimer::singleShot(200, [inLoopMs] { std::this_thread::sleep_for(std::chrono::milliseconds(inLoopMs)); });
  QTimer::singleShot(600, &loop, &QEventLoop::quit);
  loop.exec();
  std::_Exit(0);
}

}  // namespace

// The program builds its windows before its event loop runs; only a loop
// that stops turning once it runs is a fault.
TEST(SweepWatchdog, SlowStartUpIsNotABlockedEventLoop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runUnderWatchdog(1500, 0), testing::ExitedWithCode(0), "");
}

TEST(SweepWatchdog, BlockedEventLoopEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runUnderWatchdog(0, 1500), testing::ExitedWithCode(97), "the event loop was blocked");
}
