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
  // The password may hold any character, field names included. The builder
  // puts it twice, right after the leading "Password=" and right before the
  // closing ";UID=admin;": the length at which both copies agree is the one.
  const QString head = QStringLiteral("Provider=MSDASQL.1;Password=");
  const QString tail = QStringLiteral(";UID=admin;\"");
  if (cs.startsWith(head) && cs.endsWith(tail)) {
    const qsizetype end = cs.size() - tail.size();
    for (qsizetype n = 0; head.size() + n <= end - n; ++n) {
      if (cs.mid(head.size() + n).startsWith(QStringLiteral(";Persist Security Info=")) &&
          cs.mid(end - n - 5, 5) == QStringLiteral(";PWD=") &&
          cs.mid(head.size(), n) == cs.mid(end - n, n)) {
        info.password = cs.mid(head.size(), n);
        return info;
      }
    }
  }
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
