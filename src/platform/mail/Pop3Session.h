#pragma once
// A POP3 session with one account's server, over libcurl.
//
// The session logs in at its first call and stays connected between calls;
// message numbers hold for one server session only, so every call that acts
// on a message takes its unique ID (UIDL) and checks it against the server
// before acting. Deletions take effect when the session ends (destructor or
// close()), as POP3 defines; once one is marked, a stop request no longer
// breaks off a command under way, which would drop the connection unsaid.
//
// Calls block and take a work::Control for cancel and progress, so the
// window runs them through the background helper. One call at a time; the
// object may move between threads between calls.

#include "platform/WorkControl.h"
#include "platform/mail/MailTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mail {

namespace detail {
class CurlTransfer;
}

// One message in the mailbox as LIST and UIDL give it.
struct MessageEntry {
  int number = 0;   // 1..count, this session only
  qint64 size = 0;  // octets, as the server counts them
  QString uid;      // unique over sessions; empty when the server has no UIDL
};

// A message's headers, read with TOP n 0, for the list in the window.
struct MessageSummary {
  int number = 0;
  QString uid;
  qint64 size = 0;
  QString from;         // "Name <address>" or the address, decoded
  QString fromAddress;  // the address alone
  QString subject;      // decoded
  QDateTime date;       // invalid when missing or unreadable
  QString status;       // the Status: header ("RO" = read) when a server keeps one
};

// Which message: its unique ID, and the number it had when listed (a hint).
struct MessageRef {
  QString uid;
  int number = 0;
};

class Pop3Session {
 public:
  explicit Pop3Session(const Server& server);
  ~Pop3Session();  // ends the session: the server then removes deleted messages
  Pop3Session(const Pop3Session&) = delete;
  Pop3Session& operator=(const Pop3Session&) = delete;

  const Server& server() const { return server_; }

  // Largest message retrieve() keeps in memory (default 256 MB); a larger
  // one gives TooLarge.
  void setMessageLimit(qint64 bytes) { messageLimit_ = bytes; }

  // Logs in when needed and lists every message (LIST, then UIDL).
  Result<std::vector<MessageEntry>> list(work::Control& control);

  // list(), then the headers of every message in order (TOP n 0). Progress
  // counts messages; `each` (optional) sees each summary as it arrives, on
  // the calling thread. A message whose headers cannot be read still gets a
  // summary with its number, uid and size.
  Result<std::vector<MessageSummary>> listHeaders(work::Control& control,
                                                  const std::function<void(const MessageSummary&)>& each = {});

  // The raw header block of message n in this session (TOP n 0).
  Result<QByteArray> headers(int number, work::Control& control);

  // The whole message (RETR), found by its uid: NotFound when it is gone.
  // Progress counts bytes.
  Result<QByteArray> retrieve(const MessageRef& message, work::Control& control);

  // Marks the message deleted (DELE), found by its uid; never deletes a
  // message whose uid differs. Effective when the session ends.
  Result<Done> remove(const MessageRef& message, work::Control& control);

  // Ends the session now (QUIT); the next call logs in again.
  void close();

 private:
  Result<int> numberOf(const MessageRef& message, work::Control& control);
  Result<QByteArray> command(const QByteArray& request, const QByteArray& path, bool multiLine, qint64 limit,
                             work::Control& control, bool reportBytes = false);
  detail::CurlTransfer& transfer();

  Server server_;
  std::unique_ptr<detail::CurlTransfer> transfer_;
  std::vector<MessageEntry> entries_;  // the last listing, valid while the session lasts
  bool entriesValid_ = false;
  bool deletionsMarked_ = false;  // DELEs this server session has not committed yet
  qint64 messageLimit_ = qint64(256) << 20;
};

// Reads a summary out of a header block (or a whole message).
MessageSummary summaryOf(const QByteArray& headerBlock);

}  // namespace mail
