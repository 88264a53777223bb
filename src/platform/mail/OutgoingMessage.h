#pragma once
// A message to send, built with GMime: a UTF-8 text body (quoted-printable
// when it needs to be) and files attached as base64 under their base names.
// The body is put together once and shared by every recipient; it is
// encoded while it is sent, straight from the files, so a large attachment
// costs neither memory nor a temporary copy. Each recipient gets its own
// header block (To, Date, Message-ID). Header values are single lines: CR, LF and other control
// characters in them become blanks, so no value can add a header, and every
// address must be one plain mailbox.

#include "platform/WorkControl.h"
#include "platform/mail/MailTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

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

  // Writes the body (its own MIME headers, then the content, CR LF ended)
  // to a file descriptor, which it closes. File error when an attachment
  // could not be read or the descriptor not written. One writer at a time.
  Result<Done> writeBody(int fd) const;
  // About the size of the body, for progress.
  qint64 estimatedBodySize() const { return estimatedBodySize_; }

  // The whole message for one recipient, in memory.
  Result<QByteArray> bytesFor(const QString& recipient) const;

 private:
  struct Body;
  OutgoingMessage();
  Draft draft_;
  QString senderAddress_;
  std::unique_ptr<Body> body_;
  qint64 estimatedBodySize_ = 0;
};

}  // namespace mail
