#include "platform/db/ConnectionString.h"

#include <QDir>

namespace db {

QString localPath(const QString& p) {
  QString s = p;
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (s.contains(QStringLiteral("//"))) s.replace(QStringLiteral("//"), QStringLiteral("/"));
  return QDir::cleanPath(s);
}

namespace {

// Value of "NAME=" up to the next ';' (or the closing quote), searching from pos.
QString valueOf(const QString& s, const QString& name, qsizetype from = 0) {
  const qsizetype at = s.indexOf(name, from, Qt::CaseInsensitive);
  if (at < 0) return {};
  const qsizetype start = at + name.size();
  qsizetype end = s.indexOf(QLatin1Char(';'), start);
  if (end < 0) end = s.size();
  QString v = s.mid(start, end - start);
  if (v.endsWith(QLatin1Char('"'))) v.chop(1);
  return v;
}

}  // namespace

ConnectionInfo parseConnectionString(const QString& cs) {
  ConnectionInfo info;
  // The folder may itself hold ';': the path runs up to ";DefaultDir=".
  QString dbq;
  const qsizetype at = cs.indexOf(QStringLiteral("DBQ="), 0, Qt::CaseInsensitive);
  if (at >= 0) {
    const qsizetype start = at + 4;
    qsizetype end = cs.indexOf(QStringLiteral(";DefaultDir="), start, Qt::CaseInsensitive);
    dbq = end >= 0 ? cs.mid(start, end - start) : valueOf(cs, QStringLiteral("DBQ="));
  }
  if (dbq.isEmpty()) return info;
  info.path = localPath(dbq);
  info.valid = true;
  // The password may hold any character, ';' included: it is everything
  // between the last "PWD=" field and the ";UID=" that the builder puts after it.
  const qsizetype pwd = cs.indexOf(QStringLiteral(";PWD="), 0, Qt::CaseInsensitive);
  if (pwd >= 0) {
    const qsizetype start = pwd + 5;
    qsizetype end = cs.lastIndexOf(QStringLiteral(";UID="), -1, Qt::CaseInsensitive);
    if (end < start) {
      end = cs.indexOf(QLatin1Char(';'), start);
      if (end < 0) end = cs.size();
    }
    info.password = cs.mid(start, end - start);
  }
  return info;
}

}  // namespace db
