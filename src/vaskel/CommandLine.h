#pragma once
// The database path from Vaskel's command line. Pelmora passes the path as
// one argument, which is taken as it stands. A path that arrives in pieces
// (an unquoted path with blanks) is rebuilt from its first six words.

#include <QString>
#include <QStringList>

#include <array>

namespace vaskel {

// Splits at blanks and tabs; the walk stops when a word past maxWords would start.
QStringList GetCommandLine(const QString& commandLine, int maxWords = 10);

// The six words joined with one blank each and trimmed; a leading double
// quote is removed, and the closing one with it.
QString JoinPathWords(const std::array<QString, 6>& words);

// The path from the program's arguments (the program name left out).
QString PathFromArguments(const QStringList& arguments);

}  // namespace vaskel
