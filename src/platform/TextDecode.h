#pragma once
// Text files written by older versions are in the Windows ANSI code page;
// ours are UTF-8. Decodes either.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace textfile {

// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
QString decode(const QByteArray& bytes);
// The lines of a decoded text (CR LF, LF or CR endings; no trailing empty
// line for a final line break).
QStringList splitLines(const QString& text);

}  // namespace textfile
