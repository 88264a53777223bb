/*
 * Runs POP3 and SMTP transfers over one libcurl handle. The constructor checks the server settings
 * and sets the lasting options; the caller then prepares a download with collectBody or an upload
 * with setUpload and calls perform. During perform the static callbacks get the object back
 * through their void pointer and move data, note server replies, report progress and watch for a
 * cancel. errorFor turns the resulting code, with the texts left by that run, into an error for
 * the user.
 */
#include "platform/mail/CurlTransfer.h"

#include <QRegularExpression>

#include <mutex>

namespace mail::detail {

namespace {

void initCurlOnce() {
  // The flag keeps constructors on different threads from initialising libcurl together.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const char* protocolName(Protocol p) { return p == Protocol::Pop3 ? "POP3" : "SMTP"; }

// True when the session is encrypted from the first byte rather than upgraded later. Auto decides
// by port, so a port of 0 must be replaced by its default before this is asked.
bool implicitTls(const Server& s, Protocol p) {
  if (s.security == Security::Tls) return true;
  if (s.security != Security::Auto) return false;
  return s.port == (p == Protocol::Pop3 ? 995 : 465);
}

// Auto counts as unencrypted here: POP3 with Auto and port 0 gets 110, for which implicitTls is
// false, so the session starts in clear and tries to upgrade.
int defaultPort(const Server& s, Protocol p) {
  const bool tls = s.security == Security::Tls;
  if (p == Protocol::Pop3) return tls ? 995 : 110;
  return tls ? 465 : 25;
}

// A host name, an IPv4 address or an IPv6 address (bare or in brackets):
// nothing that could change what the URL means.
bool validHost(const QString& host) {
  // Without "/", "@", "?" or "#" a host cannot spill into other parts of the URL. IPv4 addresses
  // pass this pattern too.
  static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]*[A-Za-z0-9_.])?$"));
  static const QRegularExpression v6(QStringLiteral("^\\[?[0-9A-Fa-f:.]+\\]?$"));
  return name.match(host).hasMatch() || (host.contains(u':') && v6.match(host).hasMatch());
}

}  // namespace

// A bad address or port does not stop construction: it is kept in settingsError_, which perform
// does not consult.
CurlTransfer::CurlTransfer(const Server& server, Protocol protocol) : server_(server), protocol_(protocol) {
  initCurlOnce();
  server_.host = server_.host.trimmed();
  if (server_.port == 0) server_.port = defaultPort(server_, protocol_);
  if (server_.host.isEmpty() || !validHost(server_.host)) {
    settingsError_ = {ErrorKind::BadSettings,
                      QStringLiteral("The %1 server address \"%2\" is not valid.")
                          .arg(QLatin1String(protocolName(protocol_)), server_.host),
                      {}};
  } else if (server_.port < 1 || server_.port > 65535) {
    settingsError_ = {ErrorKind::BadSettings,
                      QStringLiteral("The %1 port %2 is not valid.")
                          .arg(QLatin1String(protocolName(protocol_)))
                          .arg(server_.port),
                      {}};
  }
  curl_ = curl_easy_init();
  if (!curl_) {
    settingsError_ = {ErrorKind::Protocol, QStringLiteral("The network library could not start."), {}};
    return;
  }
  // libcurl keeps this pointer, and the this pointers set below, so the object must stay at one
  // address while the handle lives.
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, protocol_ == Protocol::Pop3 ? "pop3,pop3s" : "smtp,smtps");
  // At least one second, because libcurl reads 0 as its default or as no limit. The whole transfer
  // has no cap: a large message may take its time while bytes keep moving.
  const long timeout = std::max(1, server_.timeoutSeconds);
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, timeout);
  curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, timeout);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
  // libcurl copies string options, so the temporary may go.
  if (!server_.caFile.isEmpty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, server_.caFile.toLocal8Bit().constData());
  if (!implicitTls(server_, protocol_)) {
    // Auto upgrades when the server offers it and goes on without otherwise; StartTls fails
    // instead, with CURLE_USE_SSL_FAILED.
    long use = CURLUSESSL_TRY;
    if (server_.security == Security::Plain) use = CURLUSESSL_NONE;
    if (server_.security == Security::StartTls) use = CURLUSESSL_ALL;
    curl_easy_setopt(curl_, CURLOPT_USE_SSL, use);
  }
  if (!server_.user.isEmpty()) {
    curl_easy_setopt(curl_, CURLOPT_USERNAME, server_.user.toUtf8().constData());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, server_.password.toUtf8().constData());
  }
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CurlTransfer::onWrite);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
  // Without this the progress callback, and with it cancelling during a transfer, would not run.
  curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
  curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
}

CurlTransfer::~CurlTransfer() {
  if (curl_) curl_easy_cleanup(curl_);  // sends QUIT on a live connection
}

QByteArray CurlTransfer::url(const QByteArray& path) const {
  QByteArray host = server_.host.toLatin1();
  // A bare IPv6 address needs brackets, or its colons would run into the port: "::1" with port 110
  // becomes "[::1]:110".
  if (host.contains(':') && !host.startsWith('[')) host = '[' + host + ']';
  const char* scheme = protocol_ == Protocol::Pop3 ? (implicitTls(server_, protocol_) ? "pop3s" : "pop3")
                                                   : (implicitTls(server_, protocol_) ? "smtps" : "smtp");
  return QByteArray(scheme) + "://" + host + ':' + QByteArray::number(server_.port) + '/' + path;
}

// Both numbers stay in force until the next call; expectedSize only feeds the progress display.
void CurlTransfer::collectBody(qint64 limit, qint64 expectedSize) {
  body_.clear();
  expectedSize_ = expectedSize;
  bodyLimit_ = limit;
  truncated_ = false;
}

QByteArray CurlTransfer::takeBody() { return std::exchange(body_, {}); }

void CurlTransfer::setUpload(std::function<qint64(char*, qint64)> read, qint64 size, qint64 progressTotal) {
  read_ = std::move(read);
  // A size of -1 tells libcurl the length is unknown, and progress falls back on progressTotal.
  // The upload options stay on the handle for later transfers.
  uploadTotal_ = size >= 0 ? size : progressTotal;
  curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &CurlTransfer::onRead);
  curl_easy_setopt(curl_, CURLOPT_READDATA, this);
  curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
}

CURLcode CurlTransfer::perform(work::Control& control, bool reportBytes) {
  reportBytes_ = reportBytes;
  errorBuffer_[0] = 0;
  lastReply_.clear();
  // The same code as a cancel in mid-transfer, so errorFor reports both alike.
  if (control.cancelled()) return CURLE_ABORTED_BY_CALLBACK;
  // Only for this call: the control may be gone by the next one.
  control_ = &control;
  const CURLcode code = curl_easy_perform(curl_);
  // Counts the connections this transfer newly opened; 0 means a kept one was reused.
  long connects = 0;
  curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &connects);
  openedConnection_ = connects > 0;
  control_ = nullptr;
  return code;
}

size_t CurlTransfer::onWrite(char* data, size_t size, size_t n, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const qint64 bytes = qint64(size * n);
  const qint64 room = t->bodyLimit_ - t->body_.size();
  // Bytes over the limit are dropped but still reported as taken, since a smaller count would make
  // libcurl fail the transfer. With a limit of 1000 and 900 held, a block of 300 adds 100 and sets
  // truncated_.
  if (bytes > room) t->truncated_ = true;
  if (room > 0) t->body_.append(data, std::min(bytes, room));
  return size * n;
}

size_t CurlTransfer::onRead(char* data, size_t size, size_t n, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const qint64 got = t->read_ ? t->read_(data, qint64(size * n)) : 0;
  return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t n, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
  // The server's reply lines arrive here; the last one with text is kept for errorFor.
  if (!line.isEmpty()) t->lastReply_ = line.left(512);
  return size * n;
}

int CurlTransfer::onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  auto* t = static_cast<CurlTransfer*>(self);
  if (!t->control_) return 0;
  if (t->control_->cancelled()) return 1;
  if (t->reportBytes_) {
    // libcurl's own total wins; otherwise the estimate is used, raised to the bytes already moved
    // so that progress cannot pass the end: 1200 sent of an estimated 1000 is reported as 1200 of
    // 1200.
    if (t->read_ && (ulTotal > 0 || t->uploadTotal_ > 0))
      t->control_->progress(ulNow, ulTotal > 0 ? ulTotal : std::max<qint64>(t->uploadTotal_, ulNow));
    else if (dlNow > 0)
      t->control_->progress(dlNow, dlTotal > 0 ? dlTotal : std::max<qint64>(t->expectedSize_, dlNow));
  }
  return 0;
}

QString CurlTransfer::serverText() const {
  return QStringLiteral("%1 server %2:%3").arg(QLatin1String(protocolName(protocol_)), server_.host).arg(server_.port);
}

// Describes the latest perform, so call it before the next one, which clears errorBuffer_ and
// lastReply_.
Error CurlTransfer::errorFor(CURLcode code) const {
  const QString where = serverText();
  QString detail = QString::fromUtf8(errorBuffer_);
  if (detail.isEmpty()) detail = QString::fromUtf8(curl_easy_strerror(code));
  const QString reply = QString::fromUtf8(lastReply_);
  if (!reply.isEmpty()) detail += QStringLiteral(" (server: %1)").arg(reply);
  switch (code) {
    case CURLE_OK:
      return {};
    case CURLE_COULDNT_RESOLVE_HOST:
      return {ErrorKind::ServerDown, QStringLiteral("The %1 cannot be found.").arg(where), detail};
    case CURLE_COULDNT_CONNECT:
      return {ErrorKind::ServerDown, QStringLiteral("The %1 cannot be reached.").arg(where), detail};
    case CURLE_LOGIN_DENIED:
      return {ErrorKind::Login, QStringLiteral("The %1 refused the user name or password.").arg(where), detail};
    case CURLE_OPERATION_TIMEDOUT:
      return {ErrorKind::Timeout, QStringLiteral("The %1 did not answer in time.").arg(where), detail};
    case CURLE_ABORTED_BY_CALLBACK:
      return {ErrorKind::Cancelled, QStringLiteral("Stopped before the %1 finished.").arg(where), detail};
    case CURLE_USE_SSL_FAILED:
      return {ErrorKind::Tls, QStringLiteral("The %1 does not offer an encrypted connection.").arg(where), detail};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return {ErrorKind::Tls, QStringLiteral("No trusted encrypted connection to the %1.").arg(where), detail};
    case CURLE_READ_ERROR:
      return {ErrorKind::File, QStringLiteral("The message could not be read while sending it."), detail};
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      // No reply, or a positive one (POP3 "+", SMTP 2xx or 3xx), means the connection simply
      // broke. After "-ERR" or a 421 the server had given a reason before the line went, so the
      // default case quotes it.
      if (reply.isEmpty() || reply.startsWith(u'+') || reply.startsWith(u'2') || reply.startsWith(u'3'))
        return {ErrorKind::Protocol, QStringLiteral("The connection to the %1 broke off.").arg(where), detail};
      [[fallthrough]];
    default:
      return {ErrorKind::Protocol,
              reply.isEmpty() ? QStringLiteral("The %1 could not be used.").arg(where)
                              : QStringLiteral("The %1 refused: %2").arg(where, reply),
              detail};
  }
}

}  // namespace mail::detail
