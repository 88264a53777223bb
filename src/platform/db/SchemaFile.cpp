/*
 * Loads an SQL file as one text, putting the content of other files in place of the lines that
 * name them. The work is recursive and appends to a single output string.
 */
#include "platform/db/SchemaFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace db {

namespace {

bool expand(const QString& path, int depth, QString* out, QString* error) {
  // Schema files read each other only a level or two deep; more is a loop.
  if (depth > 8) {
    *error = QStringLiteral("%1 reads itself again").arg(path);
    return false;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  // Names are taken relative to the file that holds the line, not to the working directory.
  const QDir folder = QFileInfo(path).dir();
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    // Trimming only serves the test: other lines are copied with their indentation.
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1String(".read "))) {
      if (!expand(folder.filePath(t.mid(6).trimmed()), depth + 1, out, error)) return false;
      continue;
    }
    *out += line;
    *out += QLatin1Char('\n');
  }
  return true;
}

}  // namespace

QString readSchemaFile(const QString& path, QString* error) {
  QString sql, why;
  if (!expand(path, 0, &sql, &why)) {
    // Text gathered before the failure is dropped, so no caller gets half a schema.
    if (error) *error = why;
    return {};
  }
  return sql;
}

}  // namespace db
