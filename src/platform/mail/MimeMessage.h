#pragma once
// Reading a received message (GMime underneath). Mail comes from strangers:
// parsing never fails and never trusts the message. Broken MIME structure,
// unknown character sets, raw 8-bit headers and oversized headers give what
// can be read; names of attachments are the sender's words, to be passed
// through attachments::safeBaseName before any use as a file name.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace mail {

struct MessagePart {
  QString fileName;     // as the sender named it (decoded), possibly empty or hostile
  QString contentType;  // "image/png", lower case
  QString contentId;    // without the angle brackets; empty when none
  QByteArray data;      // transfer encoding removed
};

struct ParsedMessage {
  QString from;          // "Name <address>" (or the address), decoded
  QString fromAddress;   // first sender's address alone
  QStringList to;        // each recipient as display text
  QStringList cc;
  QString replyTo;
  QString subject;       // decoded
  QDateTime date;        // invalid when missing or unreadable
  QString messageId;
  QString status;        // the Status: header, if any
  QString text;          // the plain text parts shown in the body, in order, joined
  QString html;          // the HTML parts shown in the body, in order, joined
  // Parts the HTML refers to as cid:<contentId> (pictures in the text).
  std::vector<MessagePart> inlineParts;
  // Everything else the message carries, in order: files, forwarded
  // messages; then the inline pieces the HTML does not show.
  std::vector<MessagePart> attachments;
  bool structureDamaged = false;  // the message was read, but not as MIME
};

// Never fails; an empty or unreadable input gives its bytes as text.
ParsedMessage parseMessage(const QByteArray& raw);

// The part an HTML body means by "cid:<id>", or nullptr.
const MessagePart* inlinePart(const ParsedMessage& message, const QString& contentId);

}  // namespace mail
