/*
 * Turns a read, write or delete into one QtKeychain job and the job's outcome into an Answer. The
 * asynchronous functions go straight to runAsync, which builds the job with makeJob, starts it and
 * hands answerOf's result to the callback. The blocking ones go through runBlocking, which queues
 * that same runAsync on the application's thread and sleeps until the answer lands in a block both
 * threads share under a mutex. The application's thread must therefore keep its event loop running
 * while a worker waits.
 */
#include "platform/credentials/SecretStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace credentials {

namespace {

enum class Op { Read, Write, Delete };

QKeychain::Job* makeJob(Op op, const QString& service, const QString& key, const QString& secret) {
  QKeychain::Job* job = nullptr;
  switch (op) {
    case Op::Read:
      job = new QKeychain::ReadPasswordJob(service);
      break;
    case Op::Write: {
      auto* write = new QKeychain::WritePasswordJob(service);
      write->setTextData(secret);
      job = write;
      break;
    }
    case Op::Delete:
      job = new QKeychain::DeletePasswordJob(service);
      break;
  }
  job->setKey(key);
  job->setInsecureFallback(false);  // never a plain-text file instead of the store
  return job;
}

// Relies on op being the one the job was made with: the cast to ReadPasswordJob below is valid for
// that reason alone. Answer starts as Ok, so a branch that sets no status reports success.
Answer answerOf(Op op, QKeychain::Job* job) {
  Answer a;
  const QString why = job->errorString();
  switch (job->error()) {
    case QKeychain::NoError:
      if (op == Op::Read) a.secret = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
      break;
    case QKeychain::EntryNotFound:
      // A delete that finds nothing leaves the status at Ok, since the entry is gone either way; a
      // read or write reports NotFound.
      if (op != Op::Delete) {
        a.status = Status::NotFound;
        a.message = QStringLiteral("No password is stored for this account.");
      }
      break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
      a.status = Status::Denied;
      a.message = QStringLiteral("The password store refused access (%1).").arg(why);
      break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
      a.status = Status::Unavailable;
      a.message = QStringLiteral("The desktop's password store cannot be used (%1). Passwords are kept only there; "
                                 "start or unlock it and try again.")
                      .arg(why);
      break;
    case QKeychain::CouldNotDeleteEntry:
    default:
      a.status = Status::Failed;
      a.message = QStringLiteral("The password store failed (%1).").arg(why);
      break;
  }
  return a;
}

void runAsync(Op op, const QString& service, const QString& key, const QString& secret, QObject* context,
              Callback done) {
  QKeychain::Job* job = makeJob(op, service, key, secret);  // deletes itself after finishing
  // The callback needs two facts: whether a context was given at all, and whether it still lives.
  // A null guard alone cannot tell "none given" from "destroyed", hence hadContext beside it.
  QPointer<QObject> guard(context);
  // Connected before start(), so that no answer can be missed. Without a context the job itself is
  // the receiver, and the callback runs on the thread that made the job.
  QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                   [op, guard, hadContext = context != nullptr, done = std::move(done)](QKeychain::Job* j) {
                     if (hadContext && !guard) return;
                     if (done) done(answerOf(op, j));
                   });
  job->start();
}

Answer runBlocking(Op op, const QString& service, const QString& key, const QString& secret,
                   const work::Control* control, std::chrono::milliseconds wait) {
  QCoreApplication* app = QCoreApplication::instance();
  // Waiting on the application's thread would block the very event loop that has to run the queued
  // job, and the wait could end only by cancelling or by the deadline.
  if (!app || QThread::currentThread() == app->thread())
    return {Status::Failed, {}, QStringLiteral("The password store was asked to wait on the window's thread.")};
  struct Shared {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<Answer> answer;
  };
  auto shared = std::make_shared<Shared>();  // outlives this call if the store answers late
  // The lambda copies the strings and the shared pointer, because this call may return before the
  // lambda runs. It does not capture control, which stays with the waiting thread.
  QMetaObject::invokeMethod(
      app,
      [=] {
        runAsync(op, service, key, secret, nullptr, [shared](const Answer& a) {
          const std::lock_guard lock(shared->mutex);
          shared->answer = a;
          shared->answered.notify_all();
        });
      },
      Qt::QueuedConnection);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(shared->mutex);
  // An answer that has arrived wins over cancelling and over the deadline, and cancelling wins
  // over the deadline. Leaving early does not withdraw the job: a write reported as Cancelled or
  // timed out may still reach the store.
  while (!shared->answer) {
    if (control && control->cancelled()) return {Status::Cancelled, {}, QStringLiteral("Stopped.")};
    if (std::chrono::steady_clock::now() >= deadline)
      return {Status::Unavailable, {}, QStringLiteral("The desktop's password store did not answer in time.")};
    // Cancelling does not signal the condition variable, so the wait is cut into 50 ms slices to
    // look at control again. The loop condition also covers spurious wake-ups.
    shared->answered.wait_for(lock, std::chrono::milliseconds(50));
  }
  return *shared->answer;
}

}  // namespace

void readSecret(const QString& service, const QString& key, QObject* context, Callback done) {
  runAsync(Op::Read, service, key, {}, context, std::move(done));
}

void writeSecret(const QString& service, const QString& key, const QString& secret, QObject* context,
                 Callback done) {
  runAsync(Op::Write, service, key, secret, context, std::move(done));
}

void deleteSecret(const QString& service, const QString& key, QObject* context, Callback done) {
  runAsync(Op::Delete, service, key, {}, context, std::move(done));
}

Answer readSecretBlocking(const QString& service, const QString& key, const work::Control* control,
                          std::chrono::milliseconds wait) {
  return runBlocking(Op::Read, service, key, {}, control, wait);
}

Answer writeSecretBlocking(const QString& service, const QString& key, const QString& secret,
                           const work::Control* control, std::chrono::milliseconds wait) {
  return runBlocking(Op::Write, service, key, secret, control, wait);
}

Answer deleteSecretBlocking(const QString& service, const QString& key, const work::Control* control,
                            std::chrono::milliseconds wait) {
  return runBlocking(Op::Delete, service, key, {}, control, wait);
}

}  // namespace credentials
