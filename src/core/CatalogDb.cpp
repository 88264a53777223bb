/*
 * Opens the catalogue database and asks for a password only when the file turns out to need one.
 * OpenCatalogTable and OpenCatalogDatabase each hand a callback to openWithLogin, which tries an
 * empty key first, then runs the login and tries once more with AppGlobals.DBPassword. The
 * password, the connection string and the Cancelled flag are shared through AppGlobals, so one
 * login serves later opens until a refused password is cleared. PrepareCatalogKey can run ahead of
 * the first open to have the key derived on another thread.
 */
#include "core/CatalogDb.h"

#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Database.h"
#include "platform/work/Background.h"
#include "core/LoginDialog.h"
#include "core/FileNames.h"
#include "core/Globals.h"

#include <QFileInfo>

namespace {

// Built on first use, so it is ready whenever SetLoginPrompt is first called. The reference lets
// that function swap the stored prompt in place.
LoginPrompt& prompt() {
  static LoginPrompt p;
  return p;
}

void showLogin() {
  if (prompt()) {
    prompt()();
    return;
  }
  if (DBLogin1)
    DBLogin1->exec();
  else
    AppGlobals.Cancelled = true;  // nobody can be asked: as good as cancelled
}

}  // namespace

// After the swap p holds the previous prompt, which the caller can keep and put back later. An
// empty function brings DBLogin1 back into use.
LoginPrompt SetLoginPrompt(LoginPrompt p) {
  std::swap(prompt(), p);
  return p;
}

static QString ProgramFile(const QString& fileName) { return paths::join(AppGlobals.ProgramFolder, fileName); }

QString PlainConnectionStringFor(const QString& fileName) {
  return db::plainConnectionString(ProgramFile(fileName), AppGlobals.ProgramFolder);
}

QString PlainConnectionString() { return PlainConnectionStringFor(files::Catalog); }

QString PasswordConnectionString(const QString& fileName) {
  return db::passwordConnectionString(ProgramFile(fileName), AppGlobals.ProgramFolder, AppGlobals.DBUserID,
                                      AppGlobals.DBPassword);
}

// One remembered password serves every file: ask only when there is none.
// False when the user cancelled.
static bool askUnlessRemembered() {
  if (!AppGlobals.DBPassword.isEmpty()) return true;
  showLogin();
  if (!AppGlobals.Cancelled) return true;
  // The flag is used up here; left set, it would make the next login look cancelled as well.
  AppGlobals.Cancelled = false;
  return false;
}

// True does not mean that the password is right, only that there was no cancel. The open that
// follows finds out.
bool ConnectWithLogin(const QString& fileName) {
  if (!askUnlessRemembered()) return false;
  AppGlobals.DBConnectionString = PasswordConnectionString(fileName);
  return true;
}

bool PackageLogin(const QString& packagePath) {
  if (!askUnlessRemembered()) return false;
  const QFileInfo fi(packagePath);
  // A bare name such as "a.mdb" gets an empty folder, because absolutePath would give the current
  // directory for it; "/x/a.mdb" gives "/x".
  const QString folder = packagePath.contains(QLatin1Char('/')) ? fi.absolutePath() : QString();
  AppGlobals.DBConnectionString =
      db::passwordConnectionString(packagePath, folder, AppGlobals.DBUserID, AppGlobals.DBPassword);
  return true;
}

namespace {

// NeedsPassword has no case of its own, since openWithLogin turns it into WrongPassword before it
// reports.
void report(const db::Error& e, const QString& path, bool quiet) {
  if (quiet) return;
  QString text;
  switch (e.kind) {
    case db::ErrorKind::Missing:
      // The program never makes an empty one; a restore is the way back.
      text = QStringLiteral("The catalogue file \"%1\" is missing. A backup of it can be put back with Restore "
                            "Database in the Utilities menu.")
                 .arg(path);
      break;
    case db::ErrorKind::NotADatabase:
      text = QStringLiteral("The file \"%1\" is not a Pelmora catalogue database.").arg(path);
      break;
    case db::ErrorKind::WrongPassword:
      text = QStringLiteral("The password is not correct. Please enter it again.");
      break;
    case db::ErrorKind::Busy:
    case db::ErrorKind::InUse:
      text = QStringLiteral("The catalogue file \"%1\" is locked by another program.").arg(path);
      break;
    default:
      text = db::errorText(e);
  }
  notices::error(text);
}

bool needsLogin(const db::Error& e) {
  return e.kind == db::ErrorKind::NeedsPassword || e.kind == db::ErrorKind::WrongPassword;
}

// Shared by both entry points: plain first, then the login and one reopen.
// The file and the key go to the open as data; the connection strings are
// kept for what the program shows, never read back.
template <typename OpenFn>
OpenResult openWithLogin(OpenFn&& openWith, db::Error* lastError, bool quiet) {
  const QString path = ProgramFile(AppGlobals.CatalogFile);
  db::Error e;
  // The empty key is tried even when a password is remembered, so a plain file opens without a
  // login.
  if (openWith(path, QString(), &e)) return OpenResult::Opened;
  if (!needsLogin(e)) {
    *lastError = e;
    report(e, path, quiet);
    return OpenResult::Failed;
  }
  // A cancel shows no message and leaves lastError unfilled.
  if (!ConnectWithLogin(AppGlobals.CatalogFile)) return OpenResult::Cancelled;
  if (openWith(path, AppGlobals.DBPassword, &e)) return OpenResult::Opened;
  *lastError = e;
  if (needsLogin(e)) {
    // Forget the wrong password, so the next open asks again.
    AppGlobals.DBPassword.clear();
    AppGlobals.DBConnectionString.clear();
    // The login has been passed by now, so either kind is shown as a wrong password. lastError was
    // filled before this and keeps the kind the open gave.
    e.kind = db::ErrorKind::WrongPassword;
  }
  report(e, path, quiet);
  return OpenResult::Failed;
}

}  // namespace

KeyStep PrepareCatalogKey(QObject* owner, const std::function<void()>& ready) {
  const QString path = ProgramFile(AppGlobals.CatalogFile);
  if (!db::mayNeedKey(path)) return KeyStep::Ready;
  if (!ConnectWithLogin(AppGlobals.CatalogFile)) return KeyStep::Cancelled;
  // The task runs on another thread, so it gets copies of the path and password instead of reading
  // AppGlobals there.
  const QString password = AppGlobals.DBPassword;
  if (!db::keyNeedsDeriving(path, password)) return KeyStep::Ready;
  auto* task = work::run(owner, [path, password](work::Control&) {
    db::deriveKey(path, password);
    return true;
  });
  // ready is captured by value because the caller's function object may be gone when the result
  // arrives.
  task->onResult(owner, [ready](bool) { ready(); });
  return KeyStep::Deriving;
}

OpenResult OpenCatalogTable(db::DataSet& ds, const QString& table, const QString& indexFieldNames, bool quiet) {
  ds.close();
  ds.setTableName(table);
  ds.setIndexFieldNames(indexFieldNames);
  db::Error last;
  return openWithLogin(
      [&](const QString& path, const QString& key, db::Error* e) {
        // Set inside the callback because the key differs between the tries: empty first, the
        // password second.
        ds.setConnection(path, key);
        if (ds.open()) return true;
        *e = ds.lastError();
        return false;
      },
      &last, quiet);
}

std::shared_ptr<db::Database> CatalogDatabase(bool quiet) {
  std::shared_ptr<db::Database> out;
  OpenCatalogDatabase(out, quiet);
  return out;
}

OpenResult OpenCatalogDatabase(std::shared_ptr<db::Database>& out, bool quiet) {
  out.reset();
  db::Error last;
  const OpenResult r = openWithLogin(
      [&](const QString& path, const QString& key, db::Error* e) {
        out = db::Database::open(path, key, e);
        return out != nullptr;
      },
      &last, quiet);
  // Callers may test either the result or out: out is non-null only together with Opened.
  if (r != OpenResult::Opened) out.reset();
  return r;
}

QString ItemPathById(Kind k, qint64 id) {
  const ItemKind& kind = KindOf(k);
  // Checked before the database is opened, so a negative ID never brings up a login.
  if (id < 0) return {};
  const auto database = CatalogDatabase();
  if (!database) return {};
  // Table and field names cannot be bound as parameters, so they are quoted into the text; the ID
  // is bound.
  return database
      ->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?")
                   .arg(text::quotedIdentifier(kind.itemPathField), text::quotedIdentifier(kind.itemTable)),
               {id})
      .toString();
}

void RemovePasswordChangeLeftovers() {
  for (const QString& name : {files::Catalog, files::PackageTemplate, files::MailConfig})
    db::Database::removeLeftovers(ProgramFile(name));
}
