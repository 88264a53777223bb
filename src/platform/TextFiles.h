#pragma once
// The program's plain text files (settings, lists, logs): read as UTF-8,
// falling back to Windows-1252 for files written by older copies; CR LF, LF
// or CR line ends. Written as UTF-8 with LF, atomically, so a crash during a
// write leaves the old file whole.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace textfiles {

// UTF-8 when the bytes are valid UTF-8 (a leading BOM is dropped),
// otherwise Windows-1252.
QString decode(const QByteArray& bytes);

// Splits on CR LF, LF or CR. A final line end does not start another line.
QStringList splitLines(const QString& text);

// Nothing when the file is missing or cannot be read.
std::optional<QString> readText(const QString& path);
std::optional<QStringList> readLines(const QString& path);

// Replaces the file whole: each line followed by LF. False on any error,
// in which case the old file is left as it was.
bool writeText(const QString& path, const QString& text);
bool writeLines(const QString& path, const QStringList& lines);

// Removes the temporary files that writes of this file cut short (a crash,
// a kill) left beside it; nothing else. Only for a file no other running
// program writes meanwhile. Returns how many were removed.
int removeLeftovers(const QString& path);

}  // namespace textfiles
