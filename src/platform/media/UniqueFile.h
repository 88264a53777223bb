#pragma once
// Names for files the program writes again and again into one folder
// (captured stills): every call gets a name no earlier file has, so a
// picture an open window is still editing is never overwritten.

#include <QDateTime>
#include <QString>

namespace media {

// Creates an empty file folder/stem + suffix, or stem + " (2)" + suffix and
// so on when taken, and returns its path. The name is claimed atomically, so
// two callers never get the same one; the caller then writes over it (and
// removes it if that fails). Creates the folder when missing. Empty when
// nothing can be created there.
QString reserveUniqueFile(const QString& folder, const QString& stem, const QString& suffix);

// A still's name: "Capture 2024-05-17 14-03-09" + suffix, made unique as above.
QString reserveStillFile(const QString& folder, const QString& suffix = QStringLiteral(".Bmp"),
                         const QDateTime& when = QDateTime::currentDateTime());

}  // namespace media
