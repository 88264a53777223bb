/*
 * Writes connection strings with two levels of quoting and reads them back. The builders quote
 * each value for its level, join the inner pairs, then wrap them as one quoted value of the outer
 * level. Reading goes the other way: parseConnectionString splits the outer level with
 * connectionStringPairs, then runs the same splitter on the Extended Properties value, whose outer
 * quoting is undone by then. A change to the quoting on one side needs its match on the other.
 */
#include "platform/db/ConnectionString.h"

namespace db {

namespace {

// Blanks at the ends count because the reader trims unquoted values. An empty value stays
// unquoted: "PWD=;" reads back as empty.
bool needsQuoting(const QString& v) {
  if (v.isEmpty()) return false;
  if (v.front().isSpace() || v.back().isSpace()) return true;
  for (const QChar c : v)
    if (c == QLatin1Char(';') || c == QLatin1Char('=') || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
        c == QLatin1Char('{') || c == QLatin1Char('}'))
      return true;
  return false;
}

// A value at the outer level: in double quotes when it must be.
QString outer(const QString& v) {
  if (!needsQuoting(v)) return v;
  QString q = v;
  // Doubling comes before the enclosing quotes are added, or those would be doubled too: a"b
  // becomes "a""b".
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// A value inside the Extended Properties: in braces when it must be.
QString inner(const QString& v) {
  if (!needsQuoting(v)) return v;
  QString q = v;
  // Only the closing brace is doubled, since an opening one inside braces does not end the value:
  // a}b becomes {a}}b}.
  q.replace(QLatin1Char('}'), QStringLiteral("}}"));
  return QLatin1Char('{') + q + QLatin1Char('}');
}

// The whole Extended Properties text always goes in double quotes, as the
// original writes it.
QString extended(const QString& properties) {
  // Runs after the inner values have been put in braces. A file named x"y is {x"y} inside and
  // {x""y} here; the reader undoes the two steps in reverse.
  QString q = properties;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// The first match wins, whatever its case. A missing key and an empty value both give an empty
// string, so callers that must tell them apart ask hasKey.
QString valueOf(const QList<std::pair<QString, QString>>& pairs, const QString& key) {
  for (const auto& [k, v] : pairs)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
  return {};
}

bool hasKey(const QList<std::pair<QString, QString>>& pairs, const QString& key) {
  for (const auto& p : pairs)
    if (p.first.compare(key, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

QString plainConnectionString(const QString& file, const QString& folder) {
  return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=") +
         extended(QStringLiteral("DBQ=") + inner(file) + QStringLiteral(";DefaultDir=") + inner(folder) +
                  QStringLiteral(";Driver={Microsoft Access Driver (*.mdb)};DriverId=51;FIL=MS Access"
                                 ";FILEDSN=C:\\Program Files\\Common Files\\ODBC\\Data Sources\\Microsoft Access "
                                 "Files.dsn;MaxBufferSize=2048;MaxScanRows=8;PageTimeout=5;SafeTransactions=0;"
                                 "Threads=3;UID=admin;UserCommitSync=Yes;"));
}

// The password goes in twice, quoted for each level: p;q is written as Password="p;q" outside and
// as PWD={p;q} inside.
QString passwordConnectionString(const QString& file, const QString& folder, const QString& userId,
                                  const QString& password) {
  return QStringLiteral("Provider=MSDASQL.1;Password=") + outer(password) +
         QStringLiteral(";Persist Security Info=True;User ID=") + outer(userId) +
         QStringLiteral(";Extended Properties=") +
         extended(QStringLiteral("DSN=MS Access 97 Database;DBQ=") + inner(file) + QStringLiteral(";DefaultDir=") +
                  inner(folder) +
                  QStringLiteral(";DriverId=281;FIL=MS Access;FILEDSN=C:\\Program Files\\Common Files\\ODBC\\Data "
                                 "Sources\\MS Access 97 Database (not sharable).dsn;MaxBufferSize=2048;"
                                 "PageTimeout=5;PWD=") +
                  inner(password) + QStringLiteral(";UID=admin;"));
}

// Scans once from left to right, i standing at the next unread character. For a=1;b="x;y" it gives
// (a, 1) and (b, x;y). On malformed text it stops and returns the pairs read so far, so the list
// is complete only when *ok is true.
QList<std::pair<QString, QString>> connectionStringPairs(const QString& s, bool* ok) {
  QList<std::pair<QString, QString>> out;
  bool good = true;
  const qsizetype n = s.size();
  qsizetype i = 0;
  const auto skipBlanks = [&] {
    while (i < n && s[i].isSpace()) ++i;
  };
  while (i < n) {
    skipBlanks();
    // Skips empty segments, so doubled and trailing semicolons are no error.
    if (i < n && s[i] == QLatin1Char(';')) {
      ++i;
      continue;
    }
    if (i >= n) break;
    // The key ends at the first equals sign; later ones belong to the value, so a=b=c gives (a,
    // b=c).
    const qsizetype eq = s.indexOf(QLatin1Char('='), i);
    if (eq < 0) {
      good = false;
      break;
    }
    const QString key = s.mid(i, eq - i).trimmed();
    i = eq + 1;
    skipBlanks();
    QString value;
    if (i < n && (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\'') || s[i] == QLatin1Char('{'))) {
      // A brace closes with its counterpart, a quote with the same quote character.
      const QChar close = s[i] == QLatin1Char('{') ? QLatin1Char('}') : s[i];
      ++i;
      bool closed = false;
      while (i < n) {
        if (s[i] == close) {
          if (i + 1 < n && s[i + 1] == close) {  // doubled: one literal character
            value += close;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += s[i++];
      }
      skipBlanks();
      // After the closing character only blanks may come before the semicolon or the end: "a"b is
      // malformed, and so is a value that is never closed.
      if (!closed || (i < n && s[i] != QLatin1Char(';'))) {
        good = false;
        break;
      }
    } else {
      const qsizetype end = s.indexOf(QLatin1Char(';'), i);
      value = s.mid(i, (end < 0 ? n : end) - i).trimmed();
      // Stops on the semicolon, not past it; the next round skips it as an empty segment.
      i = end < 0 ? n : end;
    }
    out.append({key, value});
  }
  if (ok) *ok = good;
  return out;
}

ConnectionInfo parseConnectionString(const QString& cs) {
  ConnectionInfo info;
  bool ok = false;
  const auto top = connectionStringPairs(cs, &ok);
  // Returning here leaves path and password empty and valid false, so no half-read string gets
  // through.
  if (!ok) return info;
  // Without Extended Properties, DBQ and PWD are looked up among the outer pairs.
  auto props = top;
  if (hasKey(top, QStringLiteral("Extended Properties"))) {
    props = connectionStringPairs(valueOf(top, QStringLiteral("Extended Properties")), &ok);
    if (!ok) return info;
  }
  info.path = valueOf(props, QStringLiteral("DBQ"));
  // A PWD that is present counts even when empty; the outer Password is used only when there is no
  // PWD key.
  info.password = hasKey(props, QStringLiteral("PWD")) ? valueOf(props, QStringLiteral("PWD"))
                                                       : valueOf(top, QStringLiteral("Password"));
  info.valid = !info.path.isEmpty();
  return info;
}

}  // namespace db
