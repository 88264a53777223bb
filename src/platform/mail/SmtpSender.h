#pragma once
// Sending over SMTP with libcurl: STARTTLS where the account's security
// allows (see mail::Security), AUTH when the account has a user. One
// message per recipient, so each sees only their own address.
//
// Calls block and take a work::Control (cancel; progress in bytes); run them
// through the background helper.

#include "platform/WorkControl.h"
#include "platform/mail/MailTypes.h"
#include "platform/mail/OutgoingMessage.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace mail {

namespace detail {
class CurlTransfer;
}

// One connection, reused for the messages sent through it.
class SmtpSession {
 public:
  explicit SmtpSession(const Server& server);
  ~SmtpSession();
  SmtpSession(const SmtpSession&) = delete;
  SmtpSession& operator=(const SmtpSession&) = delete;

  // Sends message to recipient alone (its own To header, Date and Message-ID).
  Result<Done> send(const OutgoingMessage& message, const QString& recipient, work::Control& control);

 private:
  Server server_;
  std::unique_ptr<detail::CurlTransfer> transfer_;
};

struct SendReport {
  QStringList sent;         // recipients whose message the server accepted, in order
  QString failedRecipient;  // the first that failed; the rest were not tried
  Error error;
  bool ok() const { return error.kind == ErrorKind::None; }
};

// Builds the draft once and sends one message to each recipient in order,
// stopping at the first failure. sentOne (optional) hears of each accepted
// message as it happens, on the calling thread. Progress counts bytes over
// all messages.
SendReport sendToEach(const Server& server, const Draft& draft, const QStringList& recipients,
                      work::Control& control, const std::function<void(const QString& recipient)>& sentOne = {});

}  // namespace mail
