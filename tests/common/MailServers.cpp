/*
 * Runs real mail servers as child processes for tests: dovecot for POP3, over Maildirs in a
 * temporary folder, and a Python script for SMTP. Both start() methods choose free ports, launch
 * the child and wait until that very process is listening, with up to three attempts on fresh
 * ports. Tests put mail into the POP3 side by writing Maildir files and read what the SMTP side
 * took from its folder on disk. account() hands out the current ports, so it is of use only after
 * start() has succeeded. Both servers share one certificate per test process.
 */
#include "MailServers.h"
#include "TimeScale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PELMORA_SOURCE_DIR
#error "PELMORA_SOURCE_DIR must name the source tree (for scripts/smtp-test-server.py)"
#endif

namespace testing_support {

namespace {

constexpr int kStartWaitMs = 30000;  // a loaded machine starts python slowly

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The server must not outlive the test, even when the test crashes.
void dieWithParent(QProcess& p) {
  // The modifier runs in the child between fork and exec, since prctl acts on the process that
  // calls it; it must be set before start(). Linux ties the signal to the thread that forked, so
  // the server also ends when that thread does.
  p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Tries a real connection and drops it at once, so the server sees a short visit with no commands.
// On loopback a port without a listener refuses straight away.
bool listening(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// True when process pid holds the socket listening on 127.0.0.1:port (and
// not a server of a test running beside us that took the port first).
bool ownsListener(qint64 pid, int port) {
  QFile tcp(QStringLiteral("/proc/net/tcp"));
  if (!tcp.open(QIODevice::ReadOnly)) return true;  // cannot tell: trust the connect
  const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  QByteArray inode;
  for (const QByteArray& line : tcp.readAll().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    // Field 3 is the state, 0A meaning listening; without that test an accepted connection on the
    // same local port could match. Field 9 is the socket's inode, hence the check for more than
    // nine fields.
    if (f.size() > 9 && f[1] == local && f[3] == "0A") inode = f[9];
  }
  if (inode.isEmpty()) return false;
  const QByteArray wanted = "socket:[" + inode + "]";
  const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
  // The entries are links to names like socket:[12345], which exist as no file; QDir lists such
  // links only with the System filter.
  for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
    char target[64];
    const ssize_t n = ::readlink(QFile::encodeName(fds + u'/' + fd).constData(), target, sizeof target);
    // readlink adds no closing zero, so the length has to come from n. A longer target is cut at
    // 64 bytes and simply does not match.
    if (n > 0 && QByteArray(target, n) == wanted) return true;
  }
  return false;
}

// Waits until the process listens on every port, or ends.
bool waitForPorts(QProcess& p, std::initializer_list<int> ports) {
  for (int waited = 0; waited < kStartWaitMs; waited += 5) {
    // Port 0 stands for a listener that is not wanted and counts as ready. Ownership is looked up
    // once, after all ports answer: if another process holds one, waiting would not help, so the
    // result is false at once and the caller tries other ports.
    if (std::all_of(ports.begin(), ports.end(), [](int port) { return port == 0 || listening(port); }))
      return std::all_of(ports.begin(), ports.end(),
                         [&](int port) { return port == 0 || ownsListener(p.processId(), port); });
    // waitForFinished(5) is also the pause between two tries. A child that ends early, for
    // instance because its port is taken, cuts the wait short.
    if (p.state() == QProcess::NotRunning || p.waitForFinished(5)) return false;
  }
  return false;
}

// dovecot's master sleeps a second on SIGTERM; on SIGKILL its children
// notice and end by themselves, so a test server stops at once.
void stop(std::unique_ptr<QProcess>& p, bool graceful = true) {
  // An empty pointer is fine: the destructors call this even when start() was not called or has
  // already cleaned up after a failed attempt.
  if (!p) return;
  if (p->state() != QProcess::NotRunning) {
    if (graceful)
      p->terminate();
    else
      p->kill();
    if (!p->waitForFinished(3000)) {
      p->kill();
      p->waitForFinished(1000);
    }
  }
  p.reset();
}

bool asRoot() { return ::geteuid() == 0; }

// As root, dovecot reads and writes mail as nobody (never as root).
void giveToMailUser(const QString& path) {
  if (!asRoot()) return;
  const passwd* pw = ::getpwnam("nobody");
  const group* gr = ::getgrnam("nogroup");
  // On a system without these names the files keep their owner.
  if (!pw || !gr) return;
  const QByteArray p = QFile::encodeName(path);
  if (::chown(p.constData(), pw->pw_uid, gr->gr_gid) != 0) return;
}

void giveTreeToMailUser(const QString& root) {
  giveToMailUser(root);
  QDir dir(root);
  for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (fi.isDir())
      giveTreeToMailUser(fi.filePath());
    else
      giveToMailUser(fi.filePath());
  }
}

// Whether a user other than the owner can walk down to the folder: every
// folder on the way lets others through.
bool othersCanReach(const QString& folder) {
  // Resolving links first means that each parent taken below is a folder really passed through. A
  // missing folder gives an empty path and counts as out of reach.
  QString path = QFileInfo(folder).canonicalFilePath();
  if (path.isEmpty()) return false;
  for (;;) {
    struct stat st {};
    // On a folder the execute bit is the right to pass through it. For /tmp/a the loop tests
    // /tmp/a, /tmp and / in turn, and one closed folder is enough to fail.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    if (path == QLatin1String("/")) return true;
    path = QFileInfo(path).path();
  }
}

// As root, dovecot reads the Maildirs as nobody: a private temporary folder
// (a 0700 folder on the way) would hide them, so the server's folder goes
// where nobody can reach it.
QString mailFolderTemplate() {
  const QString name = QStringLiteral("/pelmora-mail-XXXXXX");
  if (asRoot())
    for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")})
      if (othersCanReach(base)) return base + name;
  return QDir::tempPath() + name;  // start() says why it cannot serve
}

QString dovecotProgram() {
  // /usr/sbin is often not in an ordinary user's PATH, so the full path is tried before the bare
  // name.
  return QFileInfo::exists(QStringLiteral("/usr/sbin/dovecot")) ? QStringLiteral("/usr/sbin/dovecot")
                                                                 : QStringLiteral("dovecot");
}

QString tail(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = f.readAll();
  // The last 1500 bytes keep the error text short, and the reason for a failed start is usually at
  // the end of a log.
  return QString::fromUtf8(all.right(1500));
}

}  // namespace

// Binds to port 0 so that the kernel picks a port, reads it back and lets it go. Nothing reserves
// it afterwards: another process may take it before the server binds, which is why the callers
// check the owner and retry. Returns 0 on failure.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

const TestCertificate& testCertificate() {
  // Declared before the certificate, whose initialiser writes into it. Both are static, so the
  // files are made once and stay until the process ends.
  static QTemporaryDir dir;
  static const TestCertificate cert = [] {
    TestCertificate c{dir.filePath(QStringLiteral("cert.pem")), dir.filePath(QStringLiteral("key.pem"))};
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             c.keyFile, "-out", c.caFile, "-days", "7", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1"});
    // The empty result is kept too: later calls do not run openssl again, and callers recognise
    // the failure by an empty caFile.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return TestCertificate{};
    QFile::setPermissions(c.keyFile, QFile::ReadOwner | QFile::WriteOwner);
    return c;
  }();
  return cert;
}

// ---------------------------------------------------------------- POP3

Pop3TestServer::Pop3TestServer(Options options) : options_(options), dir_(mailFolderTemplate()) {
  // Mail processes run as another user when we are root: they must reach the Maildirs.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// The child is stopped here in the body, before the members are destroyed, so the server is gone
// by the time its temporary folder is removed.
Pop3TestServer::~Pop3TestServer() { stop(process_, false); }

QString Pop3TestServer::mailRoot(const QString& user) const {
  // Must agree with the configuration in start(), where a user's home is mail/<user> and the mail
  // lies in ~/Maildir.
  return dir_.filePath(QStringLiteral("mail/") + user + QStringLiteral("/Maildir"));
}

void Pop3TestServer::writeUsers() {
  QByteArray lines;
  // Gives lines such as anna:{PLAIN}secret. The whole file is written anew from users_ each time.
  for (const auto& [user, password] : users_) lines += user.toUtf8() + ":{PLAIN}" + password.toUtf8() + "\n";
  writeFile(dir_.filePath(QStringLiteral("users")), lines);
}

void Pop3TestServer::addUser(const QString& user, const QString& password) {
  users_.append({user, password});
  for (const char* sub : {"cur", "new", "tmp"}) QDir().mkpath(mailRoot(user) + u'/' + QLatin1String(sub));
  // Done after the folders exist and from the top of the mail tree, so that those mkpath made on
  // the way change owner as well.
  giveTreeToMailUser(dir_.filePath(QStringLiteral("mail")));
  writeUsers();
}

QString Pop3TestServer::deliver(const QString& user, const QByteArray& message) {
  // Names sort in delivery order, which is the order dovecot numbers them in.
  ++delivered_;
  // The counter leads the name: the first delivery by process 42 is 1600000001.M1P42.test, the
  // second begins with 1600000002.
  const QString name = QStringLiteral("%1.M%2P%3.test").arg(1600000000 + delivered_).arg(delivered_).arg(::getpid());
  const QString tmp = mailRoot(user) + QStringLiteral("/tmp/") + name;
  const QString target = mailRoot(user) + QStringLiteral("/new/") + name;
  QByteArray crlfFree = message;
  crlfFree.replace("\r\n", "\n");  // Maildir keeps LF; POP3 adds CR LF on the wire
  if (!writeFile(tmp, crlfFree)) return {};
  giveToMailUser(tmp);
  // The message is written in tmp and renamed into new when complete and already owned by the mail
  // user, so dovecot does not come upon half a message. The user must have been added first, or
  // tmp is missing and the write above fails.
  QFile::rename(tmp, target);
  return target;
}

int Pop3TestServer::storedCount(const QString& user) const {
  int n = 0;
  // tmp is left out, as a message there is not yet delivered.
  for (const char* sub : {"cur", "new"})
    n += int(QDir(mailRoot(user) + u'/' + QLatin1String(sub)).entryList(QDir::Files).size());
  return n;
}

QString Pop3TestServer::log() const {
  QFile f(dir_.filePath(QStringLiteral("dovecot.log")));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool Pop3TestServer::start() {
  const TestCertificate& cert = testCertificate();
  if (options_.tls && cert.caFile.isEmpty()) {
    error_ = QStringLiteral("openssl could not make a test certificate");
    return false;
  }
  const QString d = dir_.path();
  if (asRoot() && !othersCanReach(d)) {
    error_ = QStringLiteral("dovecot reads mail as nobody, who cannot reach %1: a folder on the way is private (set "
                            "TMPDIR to a folder others may pass through)")
                 .arg(d);
    return false;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = freePort();
    // 0 means no TLS listener: waitForPorts() passes over it, and dovecot leaves a listener with
    // port 0 closed.
    tlsPort_ = options_.tls ? freePort() : 0;
    QString conf;
    conf += QStringLiteral("protocols = pop3\nlisten = 127.0.0.1\n");
    conf += QStringLiteral("base_dir = %1/run\nstate_dir = %1/run/state\nlog_path = %1/dovecot.log\n").arg(d);
    // Lets clients log in without TLS and makes a refused login answer without the usual delay.
    conf += QStringLiteral("disable_plaintext_auth = no\nauth_mechanisms = plain login\nauth_failure_delay = 0\n");
    // The UIDL is made of the message's UID and the mailbox's UIDVALIDITY, eight hexadecimal
    // digits each. This string must not go through arg(), which would take %08 for a place marker.
    conf += QStringLiteral("mail_location = maildir:~/Maildir\nmail_fsync = never\npop3_uidl_format = %08Xu%08Xv\n");
    conf += QStringLiteral("passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/users\n}\n").arg(d);
    if (asRoot()) {
      conf += QStringLiteral("userdb {\n  driver = static\n  args = uid=nobody gid=nogroup home=%1/mail/%u\n}\n").arg(d);
      conf += QStringLiteral("service anvil {\n  chroot =\n}\n");
    } else {
      const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
      const QString group = QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name);
      // dovecot normally switches to accounts of its own, which takes root. Without it, every role
      // is given to the current user, and the chroots are emptied below for the same reason.
      conf += QStringLiteral("default_login_user = %1\ndefault_internal_user = %1\ndefault_internal_group = %2\n")
                  .arg(user, group);
      conf += QStringLiteral("userdb {\n  driver = static\n  args = home=%1/mail/%u\n}\n").arg(d);
      conf += QStringLiteral("service anvil {\n  chroot =\n}\nservice pop3-login {\n  chroot =\n}\n");
    }
    if (options_.tls) {
      conf += QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n").arg(cert.caFile, cert.keyFile);
    } else {
      conf += QStringLiteral("ssl = no\n");
    }
    // This block stays open here; the next string adds the TLS listener and closes it.
    conf += QStringLiteral("service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = %1\n  }\n")
                .arg(port_);
    conf += QStringLiteral("  inet_listener pop3s {\n    address = 127.0.0.1\n    port = %1\n    ssl = yes\n  }\n}\n")
                .arg(tlsPort_);
    writeFile(d + QStringLiteral("/dovecot.conf"), conf.toUtf8());
    QDir().mkpath(d + QStringLiteral("/run/state"));
    writeUsers();

    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    dieWithParent(*process_);
    // -F keeps dovecot in the foreground, so process_ stays the master itself. The check of who
    // owns the ports, the death signal and stop() all depend on that.
    process_->start(dovecotProgram(), {"-F", "-c", d + QStringLiteral("/dovecot.conf")});
    if (process_->waitForStarted(kStartWaitMs) && waitForPorts(*process_, {port_, tlsPort_})) return true;
    // Has to come before stop(), which destroys the process object along with its unread output.
    error_ = QString::fromUtf8(process_->readAll()) + tail(d + QStringLiteral("/dovecot.log"));
    stop(process_, false);
  }
  return false;
}

mail::Server Pop3TestServer::account(const QString& user, mail::Security security) const {
  mail::Server s;
  s.host = QStringLiteral("127.0.0.1");
  s.port = security == mail::Security::Tls ? tlsPort_ : port_;
  s.user = user;
  // A name that was not added leaves the password at its default, and if one was added twice the
  // later entry wins.
  for (const auto& [name, password] : users_)
    if (name == user) s.password = password;
  s.security = security;
  s.caFile = options_.tls ? testCertificate().caFile : QString();
  // scaledMs() works in milliseconds, the account in seconds: 10000 unscaled gives 10.
  s.timeoutSeconds = testing_support::scaledMs(10000) / 1000;
  return s;
}

// ---------------------------------------------------------------- SMTP

SmtpTestServer::SmtpTestServer(Options options) : options_(std::move(options)) {}

SmtpTestServer::~SmtpTestServer() { stop(process_); }

bool SmtpTestServer::start() {
  const TestCertificate& cert = testCertificate();
  if (options_.tls && cert.caFile.isEmpty()) {
    error_ = QStringLiteral("openssl could not make a test certificate");
    return false;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = freePort();
    QStringList args{QStringLiteral(PELMORA_SOURCE_DIR "/scripts/smtp-test-server.py"), "--port",
                     QString::number(port_), "--maildir", folder()};
    if (options_.tls) args << "--tls-cert" << cert.caFile << "--tls-key" << cert.keyFile;
    // Without a user name the script gets no login options at all.
    if (!options_.user.isEmpty()) args << "--user" << options_.user << "--password" << options_.password;
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    dieWithParent(*process_);
    // Debian's interpreter: the one with python3-aiosmtpd, whatever PATH says.
    process_->start(QStringLiteral("/usr/bin/python3"), args);
    if (process_->waitForStarted(kStartWaitMs) && waitForPorts(*process_, {port_})) return true;
    error_ = QString::fromUtf8(process_->readAll());
    stop(process_);
  }
  return false;
}

mail::Server SmtpTestServer::account(mail::Security security) const {
  mail::Server s;
  s.host = QStringLiteral("127.0.0.1");
  // One port whatever the security asked for, unlike the POP3 account, which has a second port for
  // TLS.
  s.port = port_;
  s.user = options_.user;
  s.password = options_.password;
  s.security = security;
  s.caFile = options_.tls ? testCertificate().caFile : QString();
  s.timeoutSeconds = testing_support::scaledMs(10000) / 1000;
  return s;
}

QList<QByteArray> SmtpTestServer::received() const {
  QList<QByteArray> out;
  const QDir dir(folder() + QStringLiteral("/new"));
  // Messages come in order of file name. Files that cannot be opened are left out, and a missing
  // folder gives an empty list.
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::ReadOnly)) out << f.readAll();
  }
  return out;
}

}  // namespace testing_support
