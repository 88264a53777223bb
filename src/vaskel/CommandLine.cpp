/*
 * Rebuilds one path from an argument list: several arguments are joined with blanks, split again
 * into words, and the first six are joined back.
 */
#include "vaskel/CommandLine.h"

namespace vaskel {
namespace {

bool isSeparator(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString trimBlanks(const QString& s) {
  qsizetype from = 0, to = s.size();
  while (from < to && s[from] == QLatin1Char(' ')) ++from;
  while (to > from && s[to - 1] == QLatin1Char(' ')) --to;
  return s.mid(from, to - from);
}

}  // namespace

QStringList GetCommandLine(const QString& commandLine, int maxWords) {
  QStringList words;
  bool inWord = false;
  for (const QChar c : commandLine) {
    if (isSeparator(c)) {
      inWord = false;
      continue;
    }
    if (!inWord) {
      // Checked only when a word starts, so the last allowed word is still read to its end: with
      // maxWords 2, "a bc d" gives "a" and "bc".
      if (words.size() >= maxWords) break;
      words << QString();
      inWord = true;
    }
    words.back() += c;
  }
  return words;
}

QString JoinPathWords(const std::array<QString, 6>& words) {
  // Unused words are empty but still add separators: "C:/My" and "Files" come out with four
  // trailing blanks, which the trim removes.
  QString path = trimBlanks(QStringList(words.begin(), words.end()).join(QLatin1Char(' ')));
  // The size test leaves a bare pair of quotes as it is.
  if (path.size() > 2 && path.startsWith(QLatin1Char('"'))) {
    path.remove(0, 1);
    // A path cut short after six words has lost its closing quote; its last
    // character is then part of the name.
    if (path.endsWith(QLatin1Char('"'))) path.chop(1);
  }
  return path;
}

QString PathFromArguments(const QStringList& arguments) {
  if (arguments.isEmpty()) return {};
  if (arguments.size() == 1) return arguments.front();
  const QStringList found = GetCommandLine(arguments.join(QLatin1Char(' ')));
  std::array<QString, 6> words;
  for (qsizetype i = 0; i < qsizetype(words.size()) && i < found.size(); ++i) words[size_t(i)] = found[i];
  if (words[0].isEmpty()) return {};
  return JoinPathWords(words);
}

}  // namespace vaskel
