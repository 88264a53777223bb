#pragma once
// Secrets (the mail accounts' passwords) in the desktop's password store:
// the Secret Service (gnome-keyring, KWallet) through QtKeychain. There is
// no plain-text fallback: without a store every call fails with
// Status::Unavailable and a sentence saying so.
//
// A secret is found by (service, key); the program uses its own service
// name and a key per account and server, e.g. ("Pelmora", "EMailCfg/7/POP3").
//
// Two ways to call:
// - asynchronous (the GUI thread, or any thread running an event loop):
//   `done` runs on `context`'s thread once the store answered, and not at
//   all when `context` is gone by then;
// - blocking, for worker threads only: the store's jobs run on the GUI
//   thread (the library keeps one queue there), so the call hands its job
//   to the GUI thread's event loop and waits, up to `wait`, or until
//   control (optional) is cancelled. On the GUI thread it refuses at once
//   (Status::Failed) rather than nesting an event loop there.

#include "platform/WorkControl.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace credentials {

enum class Status {
  Ok,
  NotFound,     // nothing stored under (service, key)
  Unavailable,  // no password store can be reached
  Denied,       // the store (or the user) refused access
  Cancelled,    // a blocking call's control was cancelled while it waited
  Failed,       // anything else, told in message
};

struct Answer {
  Status status = Status::Ok;
  QString secret;   // for reads that found one
  QString message;  // for the user when status is not Ok
  bool ok() const { return status == Status::Ok; }
};

using Callback = std::function<void(const Answer&)>;

void readSecret(const QString& service, const QString& key, QObject* context, Callback done);
void writeSecret(const QString& service, const QString& key, const QString& secret, QObject* context, Callback done);
// Removing a secret that is not there is not an error.
void deleteSecret(const QString& service, const QString& key, QObject* context, Callback done);

constexpr std::chrono::milliseconds kDefaultWait{30000};
Answer readSecretBlocking(const QString& service, const QString& key, const work::Control* control = nullptr,
                          std::chrono::milliseconds wait = kDefaultWait);
Answer writeSecretBlocking(const QString& service, const QString& key, const QString& secret,
                           const work::Control* control = nullptr, std::chrono::milliseconds wait = kDefaultWait);
Answer deleteSecretBlocking(const QString& service, const QString& key, const work::Control* control = nullptr,
                            std::chrono::milliseconds wait = kDefaultWait);

}  // namespace credentials
