#pragma once
// Writes a picture in the format its file name's extension names: Qt's own
// writers for JPEG, PNG, BMP, TIFF and the portable maps, Magick++ for GIF,
// PCX, multipage PCX (DCX), Targa and JPEG 2000.

#include <QImage>
#include <QString>

namespace imagefiles {

// The extensions (lower case, no dot) WriteImage knows.
bool CanWrite(const QString& extension);
// Written atomically: false when the picture could not be written, and an
// existing file of that name is then left as it was.
bool WriteImage(const QImage& image, const QString& path, int jpegQuality = 90);

}  // namespace imagefiles
