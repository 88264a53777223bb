#pragma once
// The connection strings of the program's databases, built and read in one
// place. They keep the original's texts; a value that holds ";", "=", a
// quote or a brace, or starts or ends with a blank, is quoted as such
// strings quote it: in double quotes (a quote inside doubled) at the outer
// level, in braces (a closing brace inside doubled) inside the Extended
// Properties. Reading undoes exactly that, so any path and any password
// come back as they went in. Opening a database takes the path and the key
// as data; these strings are what the program shows and keeps.

#include <QList>
#include <QString>

#include <utility>

namespace db {

// "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties="DBQ=
// <file>;DefaultDir=<folder>;Driver=...;UserCommitSync=Yes;"": no password.
QString plainConnectionString(const QString& file, const QString& folder);
// "Provider=MSDASQL.1;Password=<password>;Persist Security Info=True;User ID=
// <userId>;Extended Properties="DSN=MS Access 97 Database;DBQ=<file>;
// DefaultDir=<folder>;...;PWD=<password>;UID=admin;"".
QString passwordConnectionString(const QString& file, const QString& folder, const QString& userId,
                                  const QString& password);

struct ConnectionInfo {
  QString path;      // the database file (DBQ)
  QString password;  // empty when the string carries none
  bool valid = false;
};
// The file and the password a connection string names; not valid when it
// is malformed or names no file.
ConnectionInfo parseConnectionString(const QString& connectionString);

// The key=value pairs of one level of a connection string, values as they
// were before quoting; false in *ok when it is malformed.
QList<std::pair<QString, QString>> connectionStringPairs(const QString& s, bool* ok = nullptr);

}  // namespace db
