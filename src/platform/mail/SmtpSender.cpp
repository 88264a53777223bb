#include "platform/mail/SmtpSender.h"

#include "platform/mail/CurlTransfer.h"

#include <QFile>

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

Result<Done> SmtpSession::send(const OutgoingMessage& message, const QString& recipient, work::Control& control) {
  auto rcpt = OutgoingMessage::envelopeAddress(recipient);
  if (!rcpt) return rcpt.error();
  auto headers = message.headersFor(recipient);
  if (!headers) return headers.error();
  QFile body(message.bodyPath());
  if (!body.open(QIODevice::ReadOnly))
    return Error{ErrorKind::File, QStringLiteral("The built message cannot be read."), body.errorString()};

  if (!transfer_) transfer_ = std::make_unique<detail::CurlTransfer>(server_, detail::Protocol::Smtp);
  detail::CurlTransfer& t = *transfer_;
  if (t.settingsError().kind != ErrorKind::None) return t.settingsError();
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
  bool readFailed = false;
  t.setUpload(
      [&](char* buffer, qint64 room) -> qint64 {
        if (headDone < head.size()) {
          const qint64 n = std::min(room, head.size() - headDone);
          memcpy(buffer, head.constData() + headDone, size_t(n));
          headDone += n;
          return n;
        }
        const qint64 n = body.read(buffer, room);
        if (n < 0) readFailed = true;
        return n;
      },
      head.size() + body.size());
  const CURLcode code = t.perform(control, true);
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
  curl_slist_free_all(rcpts);
  t.setUpload({}, 0);
  if (readFailed)
    return Error{ErrorKind::File, QStringLiteral("The built message could not be read while sending it."),
                 body.errorString()};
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
  const qint64 each = m.bodySize() + 1024;  // the header block is small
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
