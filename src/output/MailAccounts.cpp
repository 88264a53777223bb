/*
 * Reads mail accounts from their table and keeps their passwords in the system's secret store,
 * moving clear-text ones over from the table. accountAt fills an Account with the columns,
 * resolvePasswords adds the usable passwords, and pop3() and smtp() then turn it into server
 * settings. Store calls answer through callbacks, so the two passwords of an account are handled
 * one after the other, with problems collected on the way and handed over at the end. The store is
 * reached through a replaceable object, and the certificate file is one setting shared by all
 * accounts.
 */
#include "output/MailAccounts.h"

#include "core/CatalogDb.h"
#include "core/FileNames.h"
#include "core/Globals.h"
#include "platform/Paths.h"
#include "platform/credentials/SecretStore.h"

#include <QPointer>

namespace mailaccounts {

namespace {

// One value for the whole program, copied into each server as it is built; servers made earlier
// keep the old one.
QString& trustedCertificates() {
  static QString file;
  return file;
}

class DesktopSecrets : public SecretAccess {
 public:
  // NotFound is kept apart from other failures, because resolveOne may move a password into the
  // store only when it has no entry yet.
  static Answer convert(const credentials::Answer& a) {
    return {a.ok(), a.status == credentials::Status::NotFound, a.secret, a.message};
  }
  void read(const QString& key, QObject* context, Callback done) override {
    credentials::readSecret(secretService(), key, context,
                            [done = std::move(done)](const credentials::Answer& a) { done(convert(a)); });
  }
  void write(const QString& key, const QString& secret, QObject* context, Callback done) override {
    credentials::writeSecret(secretService(), key, secret, context,
                             [done = std::move(done)](const credentials::Answer& a) { done(convert(a)); });
  }
  void remove(const QString& key, QObject* context, Callback done) override {
    credentials::deleteSecret(secretService(), key, context,
                              [done = std::move(done)](const credentials::Answer& a) { done(convert(a)); });
  }
};

// Holds the desktop store from first use until setSecrets exchanges it.
std::unique_ptr<SecretAccess>& installed() {
  static std::unique_ptr<SecretAccess> s = std::make_unique<DesktopSecrets>();
  return s;
}

// These words are also part of the store keys, so changing them would lose sight of passwords
// already stored.
QString kindName(Secret which) { return which == Secret::Pop3 ? QStringLiteral("POP3") : QStringLiteral("SMTP"); }

QString problem(Secret which, const QString& what, const QString& why) {
  return QStringLiteral("The %1 password %2: %3").arg(kindName(which), what, why);
}

// Resolves one password, then calls next with it.
void resolveOne(qint64 id, Secret which, const QString& legacy, std::shared_ptr<db::Database> database,
                QObject* context, QStringList* problems,
                std::function<void(const QString& password)> next) {
  const QString key = secretKey(id, which);
  secrets().read(key, context, [=](const SecretAccess::Answer& read) {
    // Empties the table's copy. Does nothing without a database or when the column was empty
    // already; an error is only noted, as the password itself is still usable.
    auto blankColumn = [=] {
      if (!database || legacy.isEmpty()) return;
      db::Error err;
      database->exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = '' WHERE \"ID\" = ?").arg(Table, passwordColumn(which)),
                     {id}, &err);
      if (err) problems->append(problem(which, QStringLiteral("stays in the account table"), err.message));
    };
    if (read.ok) {
      // The store is what counts; a clear-text copy left beside it goes.
      blankColumn();
      next(read.secret);
      return;
    }
    // The store failed, which does not mean it has no entry. The table's copy is used for now and
    // neither side is changed.
    if (!read.notFound) {
      problems->append(problem(which, QStringLiteral("cannot be read"), read.message));
      next(legacy);
      return;
    }
    // Neither place has a password: the caller gets an empty one, and that is no problem to
    // report.
    if (legacy.isEmpty()) {
      next(QString());
      return;
    }
    // The password moves from the table to the store. The column is blanked only after the write
    // succeeded; the other way round a failed write would lose it.
    secrets().write(key, legacy, context, [=](const SecretAccess::Answer& written) {
      if (written.ok)
        blankColumn();
      else
        problems->append(problem(which, QStringLiteral("stays in the account table"), written.message));
      // The password is known either way, so the account works even if the move failed.
      next(legacy);
    });
  });
}

void storeOne(qint64 id, Secret which, const QString& password, QObject* context, QStringList* problems,
              std::function<void()> next) {
  // next runs after a failure too, so a chain of calls reaches its end and the caller hears of it.
  auto after = [=](const SecretAccess::Answer& a) {
    if (!a.ok) problems->append(problem(which, QStringLiteral("was not stored"), a.message));
    next();
  };
  // An empty password means no entry at all, which is also how removePasswords deletes.
  if (password.isEmpty())
    secrets().remove(secretKey(id, which), context, after);
  else
    secrets().write(secretKey(id, which), password, context, after);
}

}  // namespace

// Together with the key this finds the entries; under another name the stored passwords would not
// be found.
QString secretService() { return QStringLiteral("Pelmora"); }

// Account 7 has the keys EMailCfg/7/POP3 and EMailCfg/7/SMTP. The id ties an entry to its table
// row.
QString secretKey(qint64 id, Secret which) {
  return QStringLiteral("EMailCfg/%1/%2").arg(id).arg(kindName(which));
}

QString passwordColumn(Secret which) {
  return which == Secret::Pop3 ? QStringLiteral("POPServerPassword") : QStringLiteral("SMTPServerPassword");
}

// Uses the resolved password, not the legacy column, so resolvePasswords must have run before.
mail::Server Account::pop3() const {
  mail::Server s;
  s.host = popServer.trimmed();
  s.port = popPort;
  s.user = popUser.trimmed();
  s.password = popPassword;
  s.caFile = trustedCertificates();
  return s;
}

mail::Server Account::smtp() const {
  mail::Server s;
  s.host = smtpServer.trimmed();
  s.port = smtpPort;
  // Without login, user and password stay empty even if the account has them.
  if (smtpLogin) {
    s.user = smtpUser.trimmed();
    s.password = smtpPassword;
  }
  s.caFile = trustedCertificates();
  return s;
}

bool openAccountTable(db::DataSet& ds) {
  // Closed first, so that connection and table are set on an inactive data set; after a failure it
  // is closed again and the caller never gets it half open.
  ds.close();
  ds.setConnectionString(PlainConnectionStringFor(files::MailConfig));
  ds.setTableName(Table);
  if (!ds.setIndexFieldNames(IndexFields) || !ds.open()) {
    ds.close();
    return false;
  }
  return true;
}

// Without a row it returns a default Account. A new row being inserted into an empty table is the
// exception, since its fields can be read already. Passwords go to the legacy fields only.
Account accountAt(db::DataSet& ds) {
  Account a;
  if (!ds.active() || (ds.isEmpty() && ds.state() != db::DataSetState::Insert)) return a;
  a.id = ds.id();
  a.name = ds.asString(QStringLiteral("AccountName"));
  a.popServer = ds.asString(QStringLiteral("POPServerName"));
  a.popPort = int(ds.asInteger(QStringLiteral("POPServerPort")));
  a.popUser = ds.asString(QStringLiteral("POPServerUser"));
  a.legacyPopPassword = ds.asString(QStringLiteral("POPServerPassword"));
  a.smtpServer = ds.asString(QStringLiteral("SMTPServerName"));
  a.smtpPort = int(ds.asInteger(QStringLiteral("SMTPPort")));
  a.smtpUser = ds.asString(QStringLiteral("SMTPServerUser"));
  a.legacySmtpPassword = ds.asString(QStringLiteral("SMTPServerPassword"));
  a.smtpLogin = ds.asInteger(QStringLiteral("SMTPAuth")) != 0;
  return a;
}

// Moves the data set's current row and leaves it at the end, so a caller that needs its position
// must restore it.
std::vector<Account> allAccounts(db::DataSet& ds) {
  std::vector<Account> out;
  if (!ds.active()) return out;
  for (ds.first(); !ds.eof(); ds.next()) out.push_back(accountAt(ds));
  return out;
}

void setTrustedCertificates(const QString& caFile) { trustedCertificates() = caFile; }

SecretAccess& secrets() { return *installed(); }

// The swap leaves the former store in s, and the caller owns it and can put it back. Do not pass
// null, since secrets() dereferences what is installed.
std::unique_ptr<SecretAccess> setSecrets(std::unique_ptr<SecretAccess> s) {
  std::swap(installed(), s);
  return s;
}

void resolvePasswords(const Account& account, std::shared_ptr<db::Database> database, QObject* context,
                      Resolved done) {
  struct State {
    Account account;
    QStringList problems;
  };
  // Shared by the callbacks, because this function may return before the store answers.
  auto state = std::make_shared<State>(State{account, {}});
  state->account.popPassword.clear();
  state->account.smtpPassword.clear();
  if (account.id <= 0) {
    // A row not saved yet has no entries; its columns are all there is.
    state->account.popPassword = account.legacyPopPassword;
    state->account.smtpPassword = account.legacySmtpPassword;
    // Here done is called before the function returns; in the other case it waits for the store's
    // answers.
    done(state->account, {});
    return;
  }
  // resolveOne gets a bare pointer into state. It stays valid because the callback passed along
  // holds state too, and the SMTP step does the same.
  resolveOne(account.id, Secret::Pop3, account.legacyPopPassword, database, context, &state->problems,
             [=](const QString& pop) {
               state->account.popPassword = pop;
               resolveOne(account.id, Secret::Smtp, account.legacySmtpPassword, database, context, &state->problems,
                          [=](const QString& smtp) {
                            state->account.smtpPassword = smtp;
                            done(state->account, state->problems);
                          });
             });
}

void storePassword(qint64 id, Secret which, const QString& password, QObject* context, Finished done) {
  auto problems = std::make_shared<QStringList>();
  // The closing callback holds problems, which keeps the bare pointer given to storeOne valid
  // until the answer is in.
  storeOne(id, which, password, context, problems.get(), [=] { done(*problems); });
}

// The SMTP entry is removed even when removing the POP3 one failed, so done can receive two
// problems.
void removePasswords(qint64 id, QObject* context, Finished done) {
  auto problems = std::make_shared<QStringList>();
  storeOne(id, Secret::Pop3, QString(), context, problems.get(), [=] {
    storeOne(id, Secret::Smtp, QString(), context, problems.get(), [=] { done(*problems); });
  });
}

}  // namespace mailaccounts
