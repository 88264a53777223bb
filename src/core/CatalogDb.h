#pragma once
// Connection strings and the open procedure every form and worker uses for
// the catalogue: open plainly; when the file wants a password, log in once
// for the run and reopen with it.

#include "core/ItemKinds.h"
#include "platform/db/DataSet.h"

#include <QString>

#include <functional>

class QObject;

// Built afresh before every open; carries no password.
QString PlainConnectionString();
// The same for another file of the program folder ("\FileCnfg.MDB").
QString PlainConnectionStringFor(const QString& fileName);
// With the password and user ID of the login; fileName as "\Kesmere.MDB".
QString PasswordConnectionString(const QString& fileName);

// Asks for the password unless one is remembered. False when the user
// cancelled; true when AppGlobals.DBConnectionString is ready to reopen with.
bool ConnectWithLogin(const QString& fileName);

// The same for a package database: one remembered password serves the
// catalogue and the packages alike. On true AppGlobals.DBConnectionString
// names the package file with the password.
bool PackageLogin(const QString& packagePath);

enum class OpenResult { Opened, Cancelled, Failed };

// The open procedure. On success the dataset is open and ordered by
// indexFieldNames. Cancelled: the user dropped the login, the caller gives up
// silently. Failed: the reason has been shown to the user already (unless
// quiet), and is in the dataset's lastError.
OpenResult OpenCatalogTable(db::DataSet& ds, const QString& table, const QString& indexFieldNames = {},
                            bool quiet = false);
// The connection the catalogue is open on, logging in as needed; null when
// cancelled or failed (shown unless quiet).
std::shared_ptr<db::Database> CatalogDatabase(bool quiet = false);
// The same, telling a cancelled login from a failure.
OpenResult OpenCatalogDatabase(std::shared_ptr<db::Database>& out, bool quiet = false);

// Before a keyed catalogue is first opened: the login, unless the password
// is remembered, then the key derived from it on another thread (a tenth of
// a second the window would stand still otherwise). Deriving: ready runs on
// this thread once the key is there, and the open then finds it. Ready:
// nothing to wait for (a plain catalogue, the key known). Cancelled: the
// user dropped the login.
enum class KeyStep { Ready, Deriving, Cancelled };
KeyStep PrepareCatalogKey(QObject* owner, const std::function<void()>& ready);

// Removes what a password change of one of the program folder's databases
// left when it was cut short (its hidden copy and journal), unless a change
// of that file is running now.
void RemovePasswordChangeLeftovers();

// The stored path of an item record (VideoPathById ...); empty when there is
// none or the catalogue cannot be opened.
QString ItemPathById(Kind k, qint64 id);

// The login is shown through this; tests replace it. It returns normally
// after the dialog closed (the dialog itself sets AppGlobals).
using LoginPrompt = std::function<void()>;
LoginPrompt SetLoginPrompt(LoginPrompt prompt);
