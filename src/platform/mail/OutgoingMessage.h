#pragma once
// A message to send, built with GMime: a UTF-8 text body (quoted-printable
// when it needs to be) and files attached as base64 under their base names.
// The body is built once into a temporary file and shared by every
// recipient; each recipient gets its own header block (To, Date,
// Message-ID). Header values are single lines: CR, LF and other control
// characters in them become blanks, so no value can add a header, and every
// address must be one plain mailbox.

#include "platform/WorkControl.h"
#include "platform/mail/MailTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryFile;

namespace mail {

struct Draft {
  QString from;              // "Name <address>" or an address; the sender
  QString replyTo;           // empty: replies go to from
  QString subject;
  QString text;              // the message text; any line ends
  QStringList attachments;   // paths of files to attach
};

class OutgoingMessage {
 public:
  ~OutgoingMessage();
  OutgoingMessage(const OutgoingMessage&) = delete;
  OutgoingMessage& operator=(const OutgoingMessage&) = delete;

  // Checks the sender and the files and builds the body. A missing or
  // unreadable attachment is an error naming it.
  static Result<std::unique_ptr<OutgoingMessage>> prepare(const Draft& draft, work::Control& control);

  // From, Reply-To, To, Subject, Date, Message-ID and MIME-Version for one
  // recipient, CR LF ended; BadAddress for an address that cannot be used.
  Result<QByteArray> headersFor(const QString& recipient) const;
  // The address alone, for SMTP's envelope (MAIL FROM / RCPT TO).
  QString senderAddress() const { return senderAddress_; }
  static Result<QString> envelopeAddress(const QString& address);

  // The body (its own MIME headers, then the content), CR LF ended.
  QString bodyPath() const;
  qint64 bodySize() const;

  // The whole message for one recipient, in memory.
  Result<QByteArray> bytesFor(const QString& recipient) const;

 private:
  OutgoingMessage() = default;
  Draft draft_;
  QString senderAddress_;
  std::unique_ptr<QTemporaryFile> body_;
};

}  // namespace mail
