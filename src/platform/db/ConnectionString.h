#pragma once
// The connection strings keep the original's texts; this layer reads the
// database file and the password out of them.

#include <QString>

namespace db {

struct ConnectionInfo {
  QString path;      // local path of the database file
  QString password;  // empty when the string carries none
  bool valid = false;
};

// Windows-style names ("X\Kesmere.MDB", "\Temp\a.jpg") become local paths:
// backslashes are separators here.
QString localPath(const QString& windowsStylePath);

ConnectionInfo parseConnectionString(const QString& connectionString);

}  // namespace db
