#include "platform/mail/SmtpSender.h"

#include "platform/mail/CurlTransfer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace mail {

namespace {

// Progress of one message seen as part of a run over several.
class OffsetControl : public work::Control {
 public:
  OffsetControl(work::Control& outer, qint64 base, qint64 total) : outer_(outer), base_(base), total_(total) {}
  bool cancelled() const override { return outer_.cancelled(); }
  void progress(qint64 done, qint64, const QString& what) override { outer_.progress(base_ + done, total_, what); }

 private:
  work::Control& outer_;
  qint64 base_;
  qint64 total_;
};

}  // namespace

SmtpSession::SmtpSession(const Server& server) : server_(server) {}

SmtpSession::~SmtpSession() = default;

namespace {

// The body, encoded on a thread of its own into a pipe while libcurl reads
// the other end: sending starts at once and nothing is buffered whole.
class BodyPump {
 public:
  explicit BodyPump(const OutgoingMessage& message) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    readEnd_ = fds[0];
    writer_ = std::thread([this, &message, fd = fds[1]] {
      // A reader that gives up closes its end: see EPIPE here, not a signal.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      auto written = message.writeBody(fd);
      if (!written) error_ = written.error();
    });
  }
  ~BodyPump() { finish(); }
  bool started() const { return readEnd_ >= 0; }

  // Bytes of the body; 0 at its end; -1 when the body could not be made.
  qint64 read(char* buffer, qint64 room) {
    qint64 n;
    do n = ::read(readEnd_, buffer, size_t(room));
    while (n < 0 && errno == EINTR);
    if (n == 0) {
      finish();
      if (error_.kind != ErrorKind::None) return -1;  // never a cut-off body passed off as whole
    }
    return n;
  }
  // Stops the writer (closing our end wakes it) and waits for it.
  void finish() {
    if (readEnd_ >= 0) {
      ::close(readEnd_);
      readEnd_ = -1;
    }
    if (writer_.joinable()) writer_.join();
  }
  const Error& error() const { return error_; }

 private:
  int readEnd_ = -1;
  std::thread writer_;
  Error error_;
};

}  // namespace

Result<Done> SmtpSession::send(const OutgoingMessage& message, const QString& recipient, work::Control& control) {
  auto rcpt = OutgoingMessage::envelopeAddress(recipient);
  if (!rcpt) return rcpt.error();
  auto headers = message.headersFor(recipient);
  if (!headers) return headers.error();

  if (!transfer_) transfer_ = std::make_unique<detail::CurlTransfer>(server_, detail::Protocol::Smtp);
  detail::CurlTransfer& t = *transfer_;
  if (t.settingsError().kind != ErrorKind::None) return t.settingsError();
  BodyPump body(message);
  if (!body.started()) return Error{ErrorKind::File, QStringLiteral("The message cannot be sent: no pipe."), {}};
  CURL* c = t.handle();
  curl_easy_setopt(c, CURLOPT_URL, t.url().constData());
  const QByteArray from = '<' + message.senderAddress().toUtf8() + '>';
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
  const QByteArray to = '<' + rcpt.value().toUtf8() + '>';
  curl_slist* rcpts = curl_slist_append(nullptr, to.constData());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpts);
  curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);

  const QByteArray head = headers.value();
  qint64 headDone = 0;
  bool bodyFailed = false;
  t.setUpload(
      [&](char* buffer, qint64 room) -> qint64 {
        if (headDone < head.size()) {
          const qint64 n = std::min(room, head.size() - headDone);
          memcpy(buffer, head.constData() + headDone, size_t(n));
          headDone += n;
          return n;
        }
        const qint64 n = body.read(buffer, room);
        if (n < 0) bodyFailed = true;
        return n;
      },
      -1, head.size() + message.estimatedBodySize());
  const CURLcode code = t.perform(control, true);
  body.finish();
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
  curl_slist_free_all(rcpts);
  t.setUpload({}, -1, 0);
  if (bodyFailed) {
    // The body could not be made: the transfer was stopped before its end.
    if (body.error().kind != ErrorKind::None) return body.error();
    return Error{ErrorKind::File, QStringLiteral("The message could not be read while sending it."), {}};
  }
  if (code != CURLE_OK) return t.errorFor(code);
  return Done{};
}

SendReport sendToEach(const Server& server, const Draft& draft, const QStringList& recipients,
                      work::Control& control, const std::function<void(const QString&)>& sentOne) {
  SendReport report;
  if (recipients.isEmpty()) return report;
  auto message = OutgoingMessage::prepare(draft, control);
  if (!message) {
    report.failedRecipient = recipients.first();
    report.error = message.error();
    return report;
  }
  const OutgoingMessage& m = *message.value();
  const qint64 each = m.estimatedBodySize() + 1024;  // the header block is small
  SmtpSession session(server);
  for (qsizetype i = 0; i < recipients.size(); ++i) {
    OffsetControl part(control, i * each, each * recipients.size());
    auto sent = session.send(m, recipients[i], part);
    if (!sent) {
      report.failedRecipient = recipients[i];
      report.error = sent.error();
      return report;
    }
    report.sent << recipients[i];
    if (sentOne) sentOne(recipients[i]);
  }
  control.progress(each * recipients.size(), each * recipients.size());
  return report;
}

}  // namespace mail
