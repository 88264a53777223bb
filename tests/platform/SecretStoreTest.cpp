/*
 * Stores, reads and deletes secrets and checks the Answer each call gives, by callback on the GUI
 * thread and by blocking calls from worker threads. await turns a callback call into a returned
 * value by running a local event loop. The fixture switches to a private secret service before
 * each of its tests, while the last test runs in a child process that has no store to reach.
 * Blocking calls depend on jobs run by the GUI thread, so that thread must keep an event loop
 * turning while a worker waits.
 */
#include "platform/credentials/SecretStore.h"

#include "PrivateSecretService.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>

using namespace credentials;

namespace {

const QString kService = QStringLiteral("PelmoraTest");

// Runs one asynchronous call on this (the GUI) thread and waits for its answer.
Answer await(const std::function<void(QObject*, Callback)>& call) {
  QObject context;
  QEventLoop loop;
  // Preset to a failure, so a call that gives no answer within 20 seconds is reported as Failed
  // with this message.
  Answer answer{Status::Failed, {}, QStringLiteral("no answer")};
  call(&context, [&](const Answer& a) {
    answer = a;
    loop.quit();
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  // Only a quit that comes while the loop runs ends it. An answer given inside call itself would
  // be kept, but the wait would last until the timer.
  loop.exec();
  return answer;
}

class SecretStore : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    // A fatal failure in SetUp keeps the test body from running.
    ASSERT_TRUE(testing_support::usePrivateSecretService(&why)) << why.toStdString();
  }
};

}  // namespace

TEST_F(SecretStore, KeepsReadsAndDeletesASecretAsync) {
  const QString key = QStringLiteral("EMailCfg/7/POP3");
  // Non-ASCII letters, quotes, separators and a line feed: a store that mangles encoding or
  // escaping would not give back an equal string.
  const QString secret = QStringLiteral("pä$$ wörd;=\"'\n");
  auto write = await([&](QObject* c, Callback done) { writeSecret(kService, key, secret, c, done); });
  ASSERT_TRUE(write.ok()) << write.message.toStdString();
  auto other = await([&](QObject* c, Callback done) { writeSecret(kService, "EMailCfg/7/SMTP", "other", c, done); });
  ASSERT_TRUE(other.ok()) << other.message.toStdString();

  auto read = await([&](QObject* c, Callback done) { readSecret(kService, key, c, done); });
  ASSERT_TRUE(read.ok()) << read.message.toStdString();
  EXPECT_EQ(read.secret, secret);

  EXPECT_TRUE(await([&](QObject* c, Callback done) { deleteSecret(kService, key, c, done); }).ok());
  auto gone = await([&](QObject* c, Callback done) { readSecret(kService, key, c, done); });
  EXPECT_EQ(gone.status, Status::NotFound);
  EXPECT_FALSE(gone.message.isEmpty());
  // Deleting what is not there is fine; the other key was not touched.
  EXPECT_TRUE(await([&](QObject* c, Callback done) { deleteSecret(kService, key, c, done); }).ok());
  EXPECT_EQ(await([&](QObject* c, Callback done) { readSecret(kService, "EMailCfg/7/SMTP", c, done); }).secret, "other");
}

TEST_F(SecretStore, BlockingCallsServeWorkerThreadsAndRefuseTheGuiThread) {
  // This is the GUI thread: waiting here would block the loop that has to run the job, so the call
  // must fail at once.
  const Answer refused = readSecretBlocking(kService, "any");
  EXPECT_EQ(refused.status, Status::Failed);
  EXPECT_FALSE(refused.message.isEmpty());

  Answer written, read, deleted, missing;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    written = writeSecretBlocking(kService, "EMailCfg/8/POP3", "s3cr3t");
    read = readSecretBlocking(kService, "EMailCfg/8/POP3");
    deleted = deleteSecretBlocking(kService, "EMailCfg/8/POP3");
    missing = readSecretBlocking(kService, "EMailCfg/8/POP3");
  }));
  // The jobs themselves run here, on the GUI thread's event loop.
  QEventLoop loop;
  // The signal comes from the worker's thread and is queued to this one, so the quit arrives
  // inside exec even if the worker ends before exec begins.
  QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  worker->start();
  loop.exec();
  ASSERT_TRUE(worker->isFinished());
  EXPECT_TRUE(written.ok()) << written.message.toStdString();
  EXPECT_EQ(read.secret, "s3cr3t") << read.message.toStdString();
  EXPECT_TRUE(deleted.ok()) << deleted.message.toStdString();
  EXPECT_EQ(missing.status, Status::NotFound);

  // A worker told to stop does not wait for an answer that cannot come
  // (this thread is busy and runs no job meanwhile).
  work::SimpleControl stop;
  // Cancelled before the thread starts, so the call finds the stop already set.
  stop.cancel();
  Answer cancelled;
  std::unique_ptr<QThread> stopped(QThread::create([&] { cancelled = readSecretBlocking(kService, "k", &stop); }));
  stopped->start();
  // wait turns no event loop. A call that ignored the stop would still be waiting for its job
  // after 10 seconds, and this would be false.
  ASSERT_TRUE(stopped->wait(10000));
  EXPECT_EQ(cancelled.status, Status::Cancelled);
}

// In a fresh process (the session bus, once reached, stays for the process).
TEST(SecretStoreDeathTest, WithoutAStoreNothingIsKeptAndTheAnswerSaysWhy) {
  // The threadsafe style starts the test program anew for the child, so no bus connection is
  // inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child has an empty home and a bus address with no socket behind it. It exits with 0 only
  // if both calls answer Unavailable and no file appeared under home; the write's message goes to
  // stderr for the pattern to match.
  EXPECT_EXIT(
      {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", home.filePath("no-bus").prepend("unix:path=").toUtf8());
        qunsetenv("DISPLAY");
        const Answer w = await([](QObject* c, Callback done) { writeSecret(kService, "k", "secret", c, done); });
        const Answer r = await([](QObject* c, Callback done) { readSecret(kService, "k", c, done); });
        const bool noFile = !QDirIterator(home.path(), QDir::Files, QDirIterator::Subdirectories).hasNext();
        fprintf(stderr, "%s\n", qPrintable(w.message));
        const bool ok = w.status == Status::Unavailable && r.status == Status::Unavailable && noFile;
        home.remove();  // exit() does not unwind
        exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "password store cannot be used");
}
