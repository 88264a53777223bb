#pragma once
// Writes a picture in the format its file name's extension names: Qt's own
// writers for JPEG, PNG, BMP, TIFF and the portable maps, ImageMagick for
// GIF, PCX, multipage PCX (DCX), Targa and JPEG 2000.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace imagefiles {

// The extensions (any case, no dot) WriteImage knows.
bool CanWrite(const QString& extension);
// Written atomically: false when the picture could not be written, and an
// existing file of that name is then left as it was. error: why, for the user.
// jpegQuality is the encoder's own scale, 1..100, higher is better.
bool WriteImage(const QImage& image, const QString& path, int jpegQuality = 90, QString* error = nullptr);
// The bytes WriteImage would write for a file with this extension (for a
// catalogue record's stored picture); empty on failure.
QByteArray EncodeImage(const QImage& image, const QString& extension, int jpegQuality = 90, QString* error = nullptr);

}  // namespace imagefiles
