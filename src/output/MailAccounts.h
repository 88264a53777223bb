#pragma once
// The e-mail accounts: rows of EMailCfg in "FileCnfg.MDB", their passwords
// in the desktop's password store. The store keys an account's two
// passwords by the row's ID ("EMailCfg/<ID>/POP3", ".../SMTP"), so renaming
// an account keeps them and a new account of an old name does not inherit
// them. The table's password columns stay empty; a password an older copy
// left there is moved into the store the first time it is read, and the
// column is blanked once the store holds it.

#include "platform/db/DataSet.h"
#include "platform/mail/MailTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace mailaccounts {

inline const QString Table = QStringLiteral("EMailCfg");
inline const QString IndexFields = QStringLiteral("AccountName;POPServerName");

enum class Secret { Pop3, Smtp };

// ("Pelmora", "EMailCfg/7/POP3")
QString secretService();
QString secretKey(qint64 id, Secret which);
QString passwordColumn(Secret which);

struct Account {
  qint64 id = 0;
  QString name;
  QString popServer;
  int popPort = 110;
  QString popUser;
  QString popPassword;
  QString smtpServer;
  int smtpPort = 25;
  QString smtpUser;
  QString smtpPassword;
  bool smtpLogin = true;
  // What the password columns still hold (an older copy's clear text).
  QString legacyPopPassword;
  QString legacySmtpPassword;

  mail::Server pop3() const;
  mail::Server smtp() const;
};

// Opens EMailCfg of the program folder's "FileCnfg.MDB", ordered by account
// name, without any login. False leaves the dataset closed (see its
// lastError).
bool openAccountTable(db::DataSet& ds);
// The current row (passwords not read yet).
Account accountAt(db::DataSet& ds);
// Every row in order.
std::vector<Account> allAccounts(db::DataSet& ds);

// Certificates to trust instead of the system's for every mail server (a
// private certificate authority; the tests' servers).
void setTrustedCertificates(const QString& caFile);

// ------------------------------------------------------------ the password store

// The store's three calls; the desktop's Secret Service unless replaced.
// Callbacks run on context's thread, never after context is gone.
class SecretAccess {
 public:
  struct Answer {
    bool ok = false;
    bool notFound = false;
    QString secret;
    QString message;  // why, when not ok
  };
  using Callback = std::function<void(const Answer&)>;
  virtual ~SecretAccess() = default;
  virtual void read(const QString& key, QObject* context, Callback done) = 0;
  virtual void write(const QString& key, const QString& secret, QObject* context, Callback done) = 0;
  virtual void remove(const QString& key, QObject* context, Callback done) = 0;
};
SecretAccess& secrets();
std::unique_ptr<SecretAccess> setSecrets(std::unique_ptr<SecretAccess> s);

// Fills the account's two passwords from the store. A password found only
// in its column is used, written to the store and blanked in the column
// (database: FileCnfg's connection). problems names what could not be
// done, e.g. no password store (the column's password is then used and
// left where it is).
using Resolved = std::function<void(const Account& account, const QStringList& problems)>;
void resolvePasswords(const Account& account, std::shared_ptr<db::Database> database, QObject* context,
                      Resolved done);

// Stores one password of account id (an empty one removes its entry).
using Finished = std::function<void(const QStringList& problems)>;
void storePassword(qint64 id, Secret which, const QString& password, QObject* context, Finished done);
// Removes both entries of account id.
void removePasswords(qint64 id, QObject* context, Finished done);

}  // namespace mailaccounts
