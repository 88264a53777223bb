/*
 * Downloads one http or https address at a time into memory and reports the result by signal.
 * start drops any earlier fetch, sends the request and starts a deadline; the reply's signals then
 * check the size, collect the bytes and end in done. Every failure after the request is sent
 * passes through fail, which clears the state through abort before it emits.
 */
#include "platform/fetch/UrlFetch.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace fetch {

QUrl WebAddress(const QString& address) {
  // Strict mode refuses malformed addresses instead of repairing them. A relative address has no
  // host and is refused too.
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return {};
  return url;
}

UrlFetch::UrlFetch(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)), deadline_(new QTimer(this)) {
  deadline_->setSingleShot(true);
  // The seconds are rounded up, so a limit of 1500 ms reads as 2 seconds: (1500 + 999) / 1000 = 2.
  connect(deadline_, &QTimer::timeout, this, [this] {
    fail(QStringLiteral("The file at %1 could not be loaded: the server did not send it within %2 seconds.")
             .arg(address_)
             .arg((limits_.timeoutMs + 999) / 1000));
  });
}

UrlFetch::~UrlFetch() { abort(); }

bool UrlFetch::running() const { return !reply_.isNull(); }

void UrlFetch::abort() {
  deadline_->stop();
  if (QNetworkReply* r = reply_) {
    // reply_ is cleared and the signals are cut before r->abort(), because that call emits
    // finished at once and would otherwise lead into done.
    reply_ = nullptr;
    r->disconnect(this);
    r->abort();
    // Deletion waits for the event loop, as this can run inside one of the reply's own signals.
    r->deleteLater();
  }
  data_.clear();
}

void UrlFetch::fail(const QString& message) {
  // State is cleared before the signal, so a slot may call start again and its new fetch is left
  // alone.
  abort();
  emit failed(message);
}

void UrlFetch::start(const QString& address, const Limits& limits) {
  abort();
  address_ = address.trimmed();
  limits_ = limits;
  const QUrl url = WebAddress(address_);
  if (!url.isValid()) {
    // Reported later, as every other outcome, so callers handle one path.
    QMetaObject::invokeMethod(
        this,
        [this] {
          emit failed(QStringLiteral("\"%1\" is not an internet address that can be opened (only http and https "
                                     "addresses are).")
                          .arg(address_));
        },
        Qt::QueuedConnection);
    return;
  }
  QNetworkRequest request(url);
  // https never falls back to http on a redirect; TLS errors fail the reply
  // because nothing here ignores them.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  // The transfer timeout runs out when no bytes move for that long; a server that keeps sending
  // slowly is stopped by deadline_, which limits the whole fetch.
  request.setTransferTimeout(limits_.timeoutMs);
  reply_ = manager_->get(request);
  deadline_->start(limits_.timeoutMs);

  connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
    if (!reply_) return;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // A server may leave the length out or state it wrongly, so readyRead and done check the bytes
    // received as well.
    if (length.isValid() && length.toLongLong() > limits_.maxBytes)
      fail(QStringLiteral("The file at %1 is larger than %2 MB and was not loaded.")
               .arg(address_)
               .arg(limits_.maxBytes / (1024 * 1024)));
  });
  connect(reply_, &QNetworkReply::readyRead, this, [this] {
    if (!reply_) return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) return;  // an error page is not kept; finished reports it
    data_ += reply_->readAll();
    if (data_.size() > limits_.maxBytes)
      fail(QStringLiteral("The file at %1 is larger than %2 MB and was not loaded.")
               .arg(address_)
               .arg(limits_.maxBytes / (1024 * 1024)));
  });
  connect(reply_, &QNetworkReply::finished, this, [this] { done(); });
}

void UrlFetch::done() {
  QNetworkReply* r = reply_;
  if (!r) return;
  const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (r->error() == QNetworkReply::OperationCanceledError && status == 0) {
    // The transfer timeout aborts the reply this way.
    fail(QStringLiteral("The file at %1 could not be loaded: the server did not send it within %2 seconds.")
             .arg(address_)
             .arg((limits_.timeoutMs + 999) / 1000));
    return;
  }
  // A status from 300 to 399 counts as a failure only when the reply has an error too, as after a
  // redirect that was refused.
  if (status >= 400 || (r->error() != QNetworkReply::NoError && status >= 300)) {
    const QString reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    fail(QStringLiteral("The file at %1 could not be loaded: the server answered %2%3.")
             .arg(address_)
             .arg(status)
             .arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason));
    return;
  }
  if (r->error() != QNetworkReply::NoError) {
    fail(QStringLiteral("The file at %1 could not be loaded: %2.").arg(address_, r->errorString()));
    return;
  }
  // Bytes that came after the last readyRead are still in the reply, so they are added and the cap
  // is checked once more.
  data_ += r->readAll();
  if (data_.size() > limits_.maxBytes) {
    fail(QStringLiteral("The file at %1 is larger than %2 MB and was not loaded.")
             .arg(address_)
             .arg(limits_.maxBytes / (1024 * 1024)));
    return;
  }
  // The bytes are moved out first, since abort clears data_. As in fail, the signal comes last.
  const QByteArray bytes = std::move(data_);
  abort();
  emit finished(bytes);
}

}  // namespace fetch
