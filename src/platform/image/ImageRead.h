#pragma once
// Reads pictures from files and from bytes (a catalogue record's stored
// picture): Qt's readers first, ImageMagick for the formats Qt lacks (JPEG
// 2000, PCX and DCX, PSD, Photo CD, SGI, Sun raster, PICT, ...).
//
// Every picture comes back as QImage::Format_ARGB32, alpha kept: greyscale,
// indexed, 16-bit and premultiplied pictures are converted once, here, so
// the image operations and the views handle that one format only.
//
// Files and bytes are treated as hostile: an empty, truncated, damaged,
// oversized or non-picture input gives a message for the user, never a
// crash, and a picture over the size limit is refused from its header,
// before its pixels are allocated.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace imagefiles {

// The largest picture read: 200 megapixels (800 MB decoded), at most 65,000
// pixels on a side.
inline constexpr qint64 kMaxPixels = 200'000'000;
inline constexpr int kMaxSide = 65'000;

struct ReadOptions {
  // When valid: the picture is scaled down (never up) to fit this box, aspect
  // kept; JPEG decodes straight at the smaller size. For thumbnails.
  QSize fitInto;
};

struct ReadResult {
  QImage image;        // Format_ARGB32; null when the read failed
  QString error;       // for the user, when image is null
  QByteArray format;   // the format read, lower case ("jpeg", "png", "pcx", ...)
  QSize storedSize;    // the size the file holds (before any fitInto scaling)
  bool ok() const { return !image.isNull(); }
};

// name: how messages call the picture (a file name, a record's name); empty:
// "The stored picture". extension: lower or upper case, no dot; picks the
// format for bytes that carry no signature (Targa, fax).
ReadResult ReadImage(const QString& path, const ReadOptions& options = {});
ReadResult ReadImageData(const QByteArray& bytes, const QString& name = {}, const QString& extension = {},
                         const ReadOptions& options = {});

// A picture as layers: a layered PSD file gives one layer per layer of the
// file (bottom first, each at its offset on the canvas); any other picture
// gives itself as the one layer. Pages of a multi-page file (TIFF, DCX, GIF)
// stay one picture: the first.
struct Layer {
  QImage image;   // Format_ARGB32
  QPoint offset;  // top left on the canvas
  QString name;   // the layer's name in the file; may be empty
};
struct LayersResult {
  std::vector<Layer> layers;
  QSize canvas;   // the merged picture's size
  QString error;  // for the user, when layers is empty
  bool ok() const { return !layers.empty(); }
};
LayersResult ReadLayers(const QString& path);
LayersResult ReadLayersData(const QByteArray& bytes, const QString& name = {}, const QString& extension = {});

// Whether pictures with this extension (no dot, any case) can be read here.
bool CanRead(const QString& extension);

// The one conversion to the operations' format: Format_ARGB32, in place
// where Qt can (RGB32 costs nothing). A null image stays null.
QImage ToArgb32(QImage image);

}  // namespace imagefiles
