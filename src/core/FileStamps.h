#pragma once
// What the catalogue stores about a file besides its path: its size and its
// modification time as a text that sorts by date.

#include <QDateTime>
#include <QString>

// The SDateCreated text: yyyyMMdd, a blank, the date-time text after its
// first blank without its last character.
QString SortableDateTime(const QDateTime& d);
// Size in bytes; 0 when the file cannot be read.
qint64 FileSizeOf(const QString& path);
