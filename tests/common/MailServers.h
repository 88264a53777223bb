#pragma once
// Throw-away mail servers for tests and benchmarks, on free 127.0.0.1 ports,
// each in its own temporary folder, stopped (and removed) on destruction:
//
// - Pop3TestServer: dovecot's POP3 server with a passwd-file of users and a
//   Maildir per user seeded from messages the test hands it. With tls set it
//   offers STLS on port() and TLS from the first byte on tlsPort().
// - SmtpTestServer: scripts/smtp-test-server.py (aiosmtpd), writing what it
//   accepts to a folder; optional STARTTLS and one AUTH user.
//
// TLS uses testCertificate(): a self-signed certificate for 127.0.0.1 made
// once per process; pass testCertificate().caFile as mail::Server::caFile.
// After a failed login dovecot delays every later login from 127.0.0.1 by
// seconds: give a wrong-password case a Pop3TestServer of its own.
// Works as root (CI) and as an ordinary user. The servers die with the test
// process even when it crashes.

#include "platform/mail/MailTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace testing_support {

struct TestCertificate {
  QString caFile;   // PEM certificate, also the CA to trust
  QString keyFile;  // PEM private key
};
// Made on first use with openssl; empty paths when that failed.
const TestCertificate& testCertificate();

class Pop3TestServer {
 public:
  struct Options {
    bool tls = false;
  };
  explicit Pop3TestServer(Options options);
  Pop3TestServer() : Pop3TestServer(Options{}) {}
  ~Pop3TestServer();

  // A user with an empty Maildir. Add users before start(): dovecot rereads
  // its user list at most once a second.
  void addUser(const QString& user, const QString& password);
  // A message in the user's Maildir (as if just delivered); returns its file.
  QString deliver(const QString& user, const QByteArray& message);
  // Starts dovecot and waits until it listens; false with error() on failure.
  bool start();
  QString error() const { return error_; }

  int port() const { return port_; }        // POP3 (STLS offered with tls)
  int tlsPort() const { return tlsPort_; }  // POP3 over TLS (0 without tls)
  // An account for the user on this server.
  mail::Server account(const QString& user, mail::Security security = mail::Security::Plain) const;
  // Files in the user's Maildir (new and cur), for checks after a delete.
  int storedCount(const QString& user) const;
  // dovecot's log so far (logins name "TLS" when the session was encrypted).
  QString log() const;

 private:
  QString mailRoot(const QString& user) const;
  void writeUsers();
  Options options_;
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> process_;
  QList<std::pair<QString, QString>> users_;
  int port_ = 0;
  int tlsPort_ = 0;
  int delivered_ = 0;
  QString error_;
};

class SmtpTestServer {
 public:
  struct Options {
    bool tls = false;   // offer STARTTLS
    QString user;       // require AUTH as this user
    QString password;
  };
  explicit SmtpTestServer(Options options);
  SmtpTestServer() : SmtpTestServer(Options{}) {}
  ~SmtpTestServer();

  bool start();
  QString error() const { return error_; }
  int port() const { return port_; }
  mail::Server account(mail::Security security = mail::Security::Plain) const;

  // The messages accepted so far, oldest first, each beginning with the
  // server's X-MailFrom and X-RcptTo lines.
  QList<QByteArray> received() const;
  QString folder() const { return dir_.filePath(QStringLiteral("received")); }

 private:
  Options options_;
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
  QString error_;
};

// A 127.0.0.1 port nobody listens on right now.
int freePort();

}  // namespace testing_support
