#pragma once
// Undo snapshots: a picture window's states on disk. Lossless whatever the
// picture's own format (JPEG would lose at every reload, and Qt cannot write
// GIF or Targa back), and fast: the picture is cut into bands of rows, each
// band delta-filtered and compressed with zstd on its own core. Each band
// carries a checksum, so a damaged or cut-off snapshot is an error, never a
// wrong picture. The files are this program's own and never shown to users.

#include "platform/image/ImageRead.h"

#include <QImage>
#include <QString>

namespace imagefiles {

// Writes image (any format; stored as Format_ARGB32) to path, replacing it.
// Not flushed to disk: snapshots are scratch files, and one cut short by a
// crash reads back as an error. False, with error set for the user, when it
// could not be written (a partial file is then removed).
bool WriteSnapshot(const QImage& image, const QString& path, QString* error = nullptr);

// Reads a snapshot back: the very pixels written, Format_ARGB32.
ReadResult ReadSnapshot(const QString& path);

}  // namespace imagefiles
