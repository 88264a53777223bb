/*
 * Serves canned replies over loopback HTTP, driven by socket signals. Each connection gathers its
 * request text in a property of the socket until the headers are complete, then gets one answer
 * from the route table, or a 404. The answer may be cut to a byte range, declare a false length,
 * or stall with the connection left open.
 */
#include "HttpTestServer.h"

#include <QTcpSocket>

#include <algorithm>

namespace testing_support {

HttpTestServer::HttpTestServer() {
  // Port 0 lets the system pick a free one, which url() reads back. A failed listen shows through
  // listening().
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* s = server_.nextPendingConnection()) {
      s->setParent(this);
      connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
    }
  });
}

HttpTestServer::~HttpTestServer() {
  for (const QPointer<QTcpSocket>& s : held_)
    if (s) s->abort();
}

QString HttpTestServer::url(const QString& pathAndQuery) const {
  // The path goes in last, so an escape in it such as %20 is not taken for a place marker by a
  // later arg().
  return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(pathAndQuery);
}

void HttpTestServer::serve(QTcpSocket* socket) {
  const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
  socket->setProperty("request", request);
  // readyRead can fire several times for one request: wait for the blank line, and do not answer
  // twice.
  if (!request.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
  socket->setProperty("answered", true);
  // "GET /path?query HTTP/1.1"
  const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
  QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
  // Routes are looked up without the query, so a route registered with one would not match.
  path = path.left(path.indexOf(QLatin1Char('?')) < 0 ? path.size() : path.indexOf(QLatin1Char('?')));
  requested << path;
  Reply reply;
  if (routes_.contains(path)) {
    reply = routes_.value(path);
  } else {
    reply.status = 404;
    reply.body = "not here";
    reply.contentType = "text/plain";
  }
  // "Range: bytes=first-" or "bytes=first-last", as media players ask to
  // seek in a file they stream.
  QByteArray range;
  if (reply.status == 200 && reply.stallAfter < 0 && reply.declaredLength < 0) {
    const qsizetype at = request.toLower().indexOf("\r\nrange: bytes=");
    if (at >= 0) {
      // 15 is the length of the searched text, and the line's end is sought from at + 2 to pass
      // over the line break it begins with.
      const QByteArray asked = request.mid(at + 15, request.indexOf("\r\n", at + 2) - at - 15).trimmed();
      const qint64 size = reply.body.size();
      const qint64 first = asked.left(asked.indexOf('-')).toLongLong();
      const QByteArray lastText = asked.mid(asked.indexOf('-') + 1);
      // For a body of 100 bytes, "90-" and "90-500" both give 90 to 99, while "100-" fails the
      // test below and gets the whole body with status 200.
      const qint64 last = lastText.isEmpty() ? size - 1 : std::min(lastText.toLongLong(), size - 1);
      if (first < size && first <= last) {
        reply.status = 206;
        reply.body = reply.body.mid(first, last - first + 1);
        range = "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' +
                QByteArray::number(size) + "\r\n";
      }
    }
  }
  const char* reason = reply.status == 200   ? "OK"
                       : reply.status == 206 ? "Partial Content"
                       : reply.status == 404 ? "Not Found"
                                             : "Error";
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason + "\r\n";
  head += "Content-Type: " + reply.contentType + "\r\n";
  if (reply.status == 200 || reply.status == 206) head += "Accept-Ranges: bytes\r\n" + range;
  if (reply.declareLength)
    head += "Content-Length: " +
            QByteArray::number(reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  socket->write(head);
  if (reply.stallAfter >= 0) {
    socket->write(reply.body.left(reply.stallAfter));
    held_ << socket;  // open and silent until the server goes
    return;
  }
  socket->write(reply.body);
  connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
    // Closing waits until everything is written; the client may need the close to know where a
    // body without a declared length ends.
    if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
  });
}

}  // namespace testing_support
