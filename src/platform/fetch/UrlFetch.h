#pragma once
// Fetches the bytes at a web address for the windows that open internet
// pictures. The address is outside input: only http and https are taken,
// redirects may not step down from https to http, TLS errors are never
// ignored, and the reply is cut off past a time limit or a size cap (the
// declared length is checked before any byte is kept).
//
//   auto* f = new fetch::UrlFetch(this);
//   connect(f, &fetch::UrlFetch::finished, this, [](const QByteArray& bytes) { ... });
//   connect(f, &fetch::UrlFetch::failed, this, [](const QString& message) { ... });
//   f->start(address);

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace fetch {

struct Limits {
  qint64 maxBytes = 64LL * 1024 * 1024;  // the largest reply kept
  int timeoutMs = 30'000;                // the whole transfer, first byte to last
};

// The address as a URL when it is one this fetcher takes (http or https
// with a host); an invalid URL otherwise.
QUrl WebAddress(const QString& address);

class UrlFetch : public QObject {
  Q_OBJECT
 public:
  explicit UrlFetch(QObject* parent = nullptr);
  ~UrlFetch() override;

  // Starts fetching; exactly one of finished and failed follows, later, on
  // this object's thread (also for an address refused at once).
  void start(const QString& address, const Limits& limits = {});
  // Stops a fetch under way; neither signal follows.
  void abort();
  bool running() const;

 signals:
  void finished(const QByteArray& bytes);
  // message: for the user, naming the address.
  void failed(const QString& message);

 private:
  void fail(const QString& message);
  void done();

  QNetworkAccessManager* manager_ = nullptr;
  QPointer<QNetworkReply> reply_;
  QTimer* deadline_ = nullptr;
  QByteArray data_;
  QString address_;
  Limits limits_;
};

}  // namespace fetch
