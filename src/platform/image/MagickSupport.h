#pragma once
// ImageMagick behind this library's readers and writers (internal header).
// ImageMagick knows dozens of coders, some of which run scripts or fetch
// files; pictures from outside only ever reach the raster coders named here,
// chosen by us, never by ImageMagick's own guess.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace imagefiles::magick {

// Initialises ImageMagick once, with resource limits that bound what one
// decode may allocate.
void Initialise();

// The coder for these bytes: the one their signature names when it is an
// allowed raster coder, else the one the extension names (formats without a
// signature, such as Targa). Empty when no allowed coder fits.
QByteArray CoderFor(const QByteArray& bytes, const QString& extension);

struct Decoded {
  QImage image;        // Format_ARGB32
  QString error;       // ImageMagick's reason, when image is null
  QSize storedSize;    // from the header, also when the picture was refused
  bool tooLarge = false;
};

// The widest (and tallest) picture ImageMagick will decode here: its
// system policy may set less than we ask.
int MaxSide();

// Whether ImageMagick reads pictures with this extension here.
bool KnowsExtension(const QString& extension);

// Whether the coder belongs to the layered formats (PSD).
bool IsLayered(const QByteArray& coder);

// Decodes the first picture of bytes with coder, refusing (before any pixel
// is decoded) pictures over maxPixels or wider or taller than maxSide.
Decoded Decode(const QByteArray& bytes, const QByteArray& coder, qint64 maxPixels, int maxSide);

struct DecodedLayer {
  QImage image;
  QPoint offset;
  QString name;
};
struct DecodedLayers {
  std::vector<DecodedLayer> layers;  // the merged picture first, then the layers bottom up
  QString error;
  bool tooLarge = false;
};
// Every picture the bytes hold (layers of a PSD file, pages of a DCX file).
DecodedLayers DecodeAll(const QByteArray& bytes, const QByteArray& coder, qint64 maxPixels, int maxSide,
                        int maxPictures);

// Encodes image in the ImageMagick format (e.g. "PCX"); empty on failure.
QByteArray Encode(const QImage& image, const char* format, QString* error);

}  // namespace imagefiles::magick
