#pragma once
// A small HTTP server on 127.0.0.1 for the tests of internet addresses: each
// path answers as it was told (a file, an error, a reply that stalls, one
// larger than it says). Runs on the test's own event loop.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace testing_support {

class HttpTestServer : public QObject {
 public:
  struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "image/png";
    // -1: the body's length; another value is declared instead (a lie).
    qint64 declaredLength = -1;
    bool declareLength = true;
    // Send the headers and this many body bytes, then nothing more.
    qint64 stallAfter = -1;
  };

  HttpTestServer();
  ~HttpTestServer() override;
  bool listening() const { return server_.isListening(); }
  void route(const QString& path, Reply reply) { routes_.insert(path, std::move(reply)); }
  // "http://127.0.0.1:<port>" + path
  QString url(const QString& pathAndQuery) const;
  // The paths asked for, in order (without their queries).
  QStringList requested;

 private:
  void serve(QTcpSocket* socket);
  QTcpServer server_;
  QHash<QString, Reply> routes_;
  QList<QPointer<QTcpSocket>> held_;
};

}  // namespace testing_support
