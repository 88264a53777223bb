#include "platform/credentials/SecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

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

Answer answerOf(Op op, QKeychain::Job* job) {
  Answer a;
  const QString why = job->errorString();
  switch (job->error()) {
    case QKeychain::NoError:
      if (op == Op::Read) a.secret = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
      break;
    case QKeychain::EntryNotFound:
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
  QPointer<QObject> guard(context);
  QObject::connect(job, &QKeychain::Job::finished, context ? context : job,
                   [op, guard, hadContext = context != nullptr, done = std::move(done)](QKeychain::Job* j) {
                     if (hadContext && !guard) return;
                     if (done) done(answerOf(op, j));
                   });
  job->start();
}

Answer runBlocking(Op op, const QString& service, const QString& key, const QString& secret,
                   std::chrono::milliseconds wait) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread())
    return {Status::Failed, {}, QStringLiteral("The password store was asked to wait on the window's thread.")};
  QEventLoop loop;
  QKeychain::Job* job = makeJob(op, service, key, secret);
  job->setAutoDelete(false);
  Answer answer;
  bool finished = false;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
    answer = answerOf(op, j);
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(wait, &loop, &QEventLoop::quit);
  job->start();
  loop.exec();
  if (!finished) {
    // The store still holds the job: let it delete itself if an answer ever comes.
    QObject::disconnect(job, nullptr, &loop, nullptr);
    job->setAutoDelete(true);
    return {Status::Unavailable, {}, QStringLiteral("The desktop's password store did not answer in time.")};
  }
  delete job;  // finished has been emitted and returned
  return answer;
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

Answer readSecretBlocking(const QString& service, const QString& key, std::chrono::milliseconds wait) {
  return runBlocking(Op::Read, service, key, {}, wait);
}

Answer writeSecretBlocking(const QString& service, const QString& key, const QString& secret,
                           std::chrono::milliseconds wait) {
  return runBlocking(Op::Write, service, key, secret, wait);
}

Answer deleteSecretBlocking(const QString& service, const QString& key, std::chrono::milliseconds wait) {
  return runBlocking(Op::Delete, service, key, {}, wait);
}

}  // namespace credentials
