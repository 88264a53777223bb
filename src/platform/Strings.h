#pragma once
// Small text rules several units share: where a path's last separator is,
// how an SQL identifier is quoted, and case folding of the letters A to Z
// only (as SQLite's NOCASE and the catalogue's list names compare).

#include <QChar>
#include <QString>

#include <algorithm>

namespace text {

// Index of the last "/" or "\" in a path; -1 when there is none. Names
// written Windows-style ("\Temp\a.jpg") and local paths both count.
inline qsizetype lastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// The text after the last separator (all of it when there is none).
inline QString afterLastSeparator(const QString& path) { return path.mid(lastSeparator(path) + 1); }

// 1-based position of the last c in s; -1 when there is none.
inline int lastCharPos(const QString& s, QChar c) {
  const qsizetype i = s.lastIndexOf(c);
  return i < 0 ? -1 : int(i) + 1;
}

// "a""b" for a"b: an identifier SQL reads as one name whatever it holds.
inline QString quotedIdentifier(const QString& name) {
  QString q = name;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// The letters a to z in upper case (asciiUpper) or A to Z in lower case
// (asciiLower); every other character as it is.
inline QString asciiUpper(QString s) {
  for (QChar& c : s)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return s;
}
inline QString asciiLower(QString s) {
  for (QChar& c : s)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() - 'A' + 'a');
  return s;
}

}  // namespace text
