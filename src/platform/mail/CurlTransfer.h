#pragma once
// Internal to the mail layer: one libcurl easy handle set up for an account
// (URL, TLS, timeouts, cancel), the server's last reply line, and the
// translation of libcurl's codes into mail::Error.

#include "platform/WorkControl.h"
#include "platform/mail/MailTypes.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <functional>

namespace mail::detail {

enum class Protocol { Pop3, Smtp };

class CurlTransfer {
 public:
  CurlTransfer(const Server& server, Protocol protocol);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // BadSettings when host or port cannot make a URL; checked before any use.
  const Error& settingsError() const { return settingsError_; }
  CURL* handle() const { return curl_; }
  // scheme://host:port/ plus path (no user: names and passwords go in options)
  QByteArray url(const QByteArray& path = {}) const;

  // Body bytes land here, up to limit; the rest is read and dropped, so the
  // session stays in step with the server.
  void collectBody(qint64 limit, qint64 expectedSize = 0);
  QByteArray takeBody();
  bool bodyTruncated() const { return truncated_; }
  // Upload source: called for more bytes (returns count, 0 at the end, -1 on
  // error). size -1: not known beforehand; progressTotal: an estimate then.
  void setUpload(std::function<qint64(char*, qint64)> read, qint64 size, qint64 progressTotal);

  // One transfer. Byte progress goes to control when reportBytes is set;
  // a cancel is checked throughout.
  CURLcode perform(work::Control& control, bool reportBytes);
  // The last perform had to open a new connection (new server session).
  bool openedConnection() const { return openedConnection_; }
  // The server's last reply line ("+OK ...", "-ERR ...", "250 ...").
  const QByteArray& lastReply() const { return lastReply_; }

  Error errorFor(CURLcode code) const;
  QString serverText() const;  // "POP3 server host:port"

 private:
  static size_t onWrite(char* data, size_t size, size_t n, void* self);
  static size_t onRead(char* data, size_t size, size_t n, void* self);
  static size_t onHeader(char* data, size_t size, size_t n, void* self);
  static int onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);

  Server server_;
  Protocol protocol_;
  CURL* curl_ = nullptr;
  Error settingsError_;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
  QByteArray lastReply_;
  QByteArray body_;
  qint64 bodyLimit_ = 0;
  qint64 expectedSize_ = 0;  // for progress when the protocol gives no total
  qint64 uploadTotal_ = 0;
  bool truncated_ = false;
  std::function<qint64(char*, qint64)> read_;
  work::Control* control_ = nullptr;
  bool reportBytes_ = false;
  bool openedConnection_ = false;
};

}  // namespace mail::detail
