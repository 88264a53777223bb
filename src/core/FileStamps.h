#pragma once
// What the catalogue stores about a file besides its path: its size, its
// modification time as a text that sorts by date, the priority of records
// made without the user, and how large a picture may be to be stored.

#include <QDateTime>
#include <QString>

// The SDateCreated text: yyyyMMdd, a blank, the date-time text after its
// first blank without its last character.
QString SortableDateTime(const QDateTime& d);
// Size in bytes; 0 when the file cannot be read.
qint64 FileSizeOf(const QString& path);

// What records made without the user (bulk add, hand-overs) store as their
// priority: no blanks.
inline const QString AutomaticPriority = QStringLiteral("7 - Valuable");
// The largest picture file whose bytes go into a record: they are held in
// memory and written into the catalogue.
inline constexpr qint64 MaxPictureFileBytes = 64LL * 1024 * 1024;
