#pragma once
// What the e-mail tests share: a program folder with accounts in
// "FileCnfg.MDB" and their passwords in a private password store, and
// messages written as a sender's program would write them.

#include "MailServers.h"
#include "PrivateSecretService.h"
#include "TestSupport.h"

#include "output/MailAccounts.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <vector>

namespace mailtest {

struct AccountRow {
  QString name;
  QString popServer = QStringLiteral("127.0.0.1");
  int popPort = 110;
  QString popUser;
  QString smtpServer = QStringLiteral("127.0.0.1");
  int smtpPort = 25;
  QString smtpUser;
  int smtpAuth = 0;
  QString email;
  QString legacyPopPassword;  // left in the table's column, as older copies did
  QString legacySmtpPassword;
};

// Runs until done() is true or the time is up; false when it timed out.
inline bool waitUntil(const std::function<bool()>& done, int ms = 20000) {
  QEventLoop loop;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  tick.start(5);
  if (!done()) loop.exec();
  return done();
}

class MailFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(testing_support::usePrivateSecretService(&why)) << why.toStdString();
    database = db::Database::open(folder.file(QStringLiteral("FileCnfg.MDB")), {}, nullptr);
    ASSERT_TRUE(database);
  }
  void TearDown() override {
    // The store outlives the test's program folder: its entries go with it.
    for (qint64 id : ids) {
      bool done = false;
      mailaccounts::removePasswords(id, &context, [&](const QStringList&) { done = true; });
      waitUntil([&] { return done; });
    }
  }

  qint64 addAccount(const AccountRow& r) {
    database->exec(QStringLiteral("INSERT INTO EMailCfg (AccountName, POPServerName, POPServerUser, POPServerPassword, "
                                  "POPServerPort, SMTPServerName, SMTPServerUser, SMTPServerPassword, SMTPUserEMail, "
                                  "SMTPPort, SMTPAuth) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                   {r.name, r.popServer, r.popUser, r.legacyPopPassword, r.popPort, r.smtpServer, r.smtpUser,
                    r.legacySmtpPassword, r.email, r.smtpPort, r.smtpAuth});
    const qint64 id = database->lastInsertId();
    ids.push_back(id);
    return id;
  }
  void storePassword(qint64 id, mailaccounts::Secret which, const QString& password) {
    bool done = false;
    QStringList problems;
    mailaccounts::storePassword(id, which, password, &context, [&](const QStringList& p) {
      problems = p;
      done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
  }
  // What the store holds for the account ("" when nothing).
  QString storedPassword(qint64 id, mailaccounts::Secret which) {
    bool done = false;
    QString secret;
    mailaccounts::secrets().read(mailaccounts::secretKey(id, which), &context,
                                 [&](const mailaccounts::SecretAccess::Answer& a) {
                                   secret = a.ok ? a.secret : QString();
                                   done = true;
                                 });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return secret;
  }
  QString column(qint64 id, const QString& name) {
    return database->scalar(QStringLiteral("SELECT \"%1\" FROM EMailCfg WHERE ID = ?").arg(name), {id}).toString();
  }
  // An account on the test servers, its POP3 password in the store.
  qint64 serverAccount(const QString& name, const testing_support::Pop3TestServer& pop, const QString& user,
                       const QString& password, int smtpPort = 0) {
    AccountRow r;
    r.name = name;
    r.popPort = pop.port();
    r.popUser = user;
    r.smtpPort = smtpPort ? smtpPort : testing_support::freePort();
    r.smtpUser = user;
    r.email = user;
    const qint64 id = addAccount(r);
    storePassword(id, mailaccounts::Secret::Pop3, password);
    return id;
  }

  testing_support::TempProgramFolder folder;
  testing_support::InstalledNotices notes;
  std::shared_ptr<db::Database> database;
  std::vector<qint64> ids;
  QObject context;
};

// A message as a mail program writes it. parts: extra MIME parts (each with
// its own headers) after the text; none gives a plain text message.
inline QByteArray message(const QByteArray& from, const QByteArray& subject, const QByteArray& text,
                          const QList<QByteArray>& parts = {}) {
  QByteArray m = "From: " + from + "\r\nTo: Alice <alice@example.test>\r\nSubject: " + subject +
                 "\r\nDate: Mon, 13 Nov 2023 09:30:00 +0100\r\nMessage-ID: <" + QByteArray::number(qHash(subject)) +
                 "@example.test>\r\nMIME-Version: 1.0\r\n";
  if (parts.isEmpty()) return m + "Content-Type: text/plain; charset=utf-8\r\n\r\n" + text;
  m += "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
       text + "\r\n";
  for (const QByteArray& p : parts) m += "--b1\r\n" + p + "\r\n";
  return m + "--b1--\r\n";
}

// An attached file part, base64.
inline QByteArray filePart(const QByteArray& name, const QByteArray& data,
                           const QByteArray& type = "application/octet-stream") {
  return "Content-Type: " + type + "; name=\"" + name + "\"\r\nContent-Disposition: attachment; filename=\"" + name +
         "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + data.toBase64() + "\r\n";
}

}  // namespace mailtest
