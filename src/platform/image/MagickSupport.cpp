#include "platform/image/MagickSupport.h"

#include <Magick++.h>

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>

namespace imagefiles::magick {
namespace {

// Raster coders a picture from outside may reach, by ImageMagick's module
// name (a signature like "PSB" or "APNG" belongs to the module "PSD" or "PNG").
// Never TIFF: ImageMagick's TIFF coder leaves its libtiff error handler
// pointing at a freed exception after a read, and Qt's TIFF reader, which
// shares that process-wide handler, then crashes on its next damaged file.
constexpr const char* kAllowedModules[] = {
    "JP2",  "PCX", "PCD",  "FAX",  "CUT",  "PSD",   "TGA",  "JBIG", "SUN",  "PICT", "CIN",
    "SGI",  "AVS", "MTV",  "DPX",  "PALM", "RLA",   "VICAR", "WBMP", "WMF", "PNM",  "XWD",
    "JPEG", "PNG", "GIF",  "BMP",  "ICON", "XPM",  "XBM",
};

// Extension -> coder, for bytes whose signature names no allowed coder:
// formats without a signature, and the names the picture table uses.
struct ExtensionCoder {
  const char* extension;
  const char* coder;
};
constexpr ExtensionCoder kExtensionCoders[] = {
    {"jp2", "JP2"},   {"j2k", "J2K"},   {"jpc", "J2K"},  {"pcx", "PCX"},  {"dcx", "DCX"},   {"pcd", "PCD"},
    {"fax", "FAX"},   {"cut", "CUT"},   {"psd", "PSD"},  {"tga", "TGA"},  {"jbg", "JBIG"},  {"ras", "SUN"},
    {"sun", "SUN"},   {"pct", "PICT"},  {"cin", "CIN"},  {"sgi", "SGI"},  {"rgb", "SGI"},   {"avs", "AVS"},
    {"mtv", "MTV"},   {"dpx", "DPX"},   {"palm", "PALM"}, {"rla", "RLA"}, {"vicar", "VICAR"}, {"wbmp", "WBMP"},
    {"wmf", "WMF"},   {"pxm", "PNM"},   {"xwd", "XWD"},  {"jpg", "JPEG"}, {"jpe", "JPEG"},  {"jpeg", "JPEG"},
    {"png", "PNG"},   {"gif", "GIF"},   {"bmp", "BMP"},  {"ico", "ICO"},
    {"cur", "CUR"},   {"xpm", "XPM"},   {"xbm", "XBM"},  {"pbm", "PNM"},  {"pgm", "PNM"},   {"ppm", "PNM"},
};

QByteArray moduleOf(const char* coder) {
  MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
  const MagickCore::MagickInfo* info = MagickCore::GetMagickInfo(coder, ex);
  MagickCore::DestroyExceptionInfo(ex);
  if (!info || !info->magick_module) return {};
  return QByteArray(info->magick_module);
}

bool allowed(const QByteArray& coder) {
  const QByteArray module = moduleOf(coder.constData());
  return std::any_of(std::begin(kAllowedModules), std::end(kAllowedModules),
                     [&](const char* m) { return module == m; });
}

QString reasonOf(const std::exception& e) {
  // ImageMagick prefixes the program name ("Pelmora: ..."); the reason is what follows.
  QString text = QString::fromLocal8Bit(e.what());
  const int colon = text.indexOf(QLatin1String(": "));
  if (colon > 0 && colon < 40) text = text.mid(colon + 2);
  const int at = text.lastIndexOf(QLatin1String(" @ "));
  if (at > 0) text = text.left(at);
  return text.trimmed();
}

// ImageMagick's own refusal of a picture over its limits.
bool overLimit(const Magick::Exception& e) {
  return dynamic_cast<const Magick::ErrorResourceLimit*>(&e) != nullptr ||
         QByteArray(e.what()).contains("exceeds limit");
}

// These back up the header check: they stop what it cannot see (a coder
// allocating per layer or per strip on its own). The system's policy file
// may lower them further (Debian's allows 16,384 pixels a side).
void setLimits() {
  using L = Magick::ResourceLimits;
  L::memory(MagickCore::MagickSizeType(512) << 20);
  L::map(MagickCore::MagickSizeType(1) << 30);
  L::disk(MagickCore::MagickSizeType(2) << 30);
  L::width(65535);
  L::height(65535);
  L::listLength(1024);
}

bool isRgbLike(Magick::ColorspaceType space) {
  return space == Magick::sRGBColorspace || space == Magick::RGBColorspace || space == Magick::GRAYColorspace ||
         space == Magick::TransparentColorspace || space == Magick::UndefinedColorspace ||
         space == Magick::Rec601LumaColorspace || space == Magick::Rec709LumaColorspace;
}

constexpr const char* kPixelMap = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "BGRA" : "ARGB";

QImage toQImage(Magick::Image& picture) {
  if (!isRgbLike(picture.colorSpace())) picture.colorSpace(Magick::sRGBColorspace);
  const int w = int(picture.columns());
  const int h = int(picture.rows());
  QImage image(w, h, QImage::Format_ARGB32);
  if (image.isNull()) return image;
  picture.write(0, 0, size_t(w), size_t(h), kPixelMap, Magick::CharPixel, image.bits());
  // Without an alpha channel some coders leave the opacity values unset
  // (PCX, Targa, Sun raster): such a picture is opaque, whatever they hold.
  if (!picture.matte()) {
    for (int y = 0; y < h; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
    }
  }
  return image;
}

// Forces the coder: ImageMagick then neither guesses from the bytes nor
// from a name, so nothing but that coder sees them.
void forceCoder(MagickCore::ImageInfo* info, const QByteArray& coder) {
  MagickCore::CopyMagickString(info->magick, coder.constData(), MaxTextExtent);
  MagickCore::FormatLocaleString(info->filename, MaxTextExtent, "%s:", coder.constData());
  info->affirm = MagickCore::MagickTrue;
}

bool exceeds(size_t w, size_t h, qint64 maxPixels, int maxSide) {
  return w > size_t(maxSide) || h > size_t(maxSide) || qint64(w) * qint64(h) > maxPixels;
}

// A fresh picture that reads only the first picture of the bytes, with coder.
void prepare(Magick::Image& picture, const QByteArray& coder) {
  picture.quiet(true);
  forceCoder(picture.imageInfo(), coder);
  picture.subImage(0);
  picture.subRange(1);
}

// The first picture's size from its header alone (nothing decoded).
QSize headerSize(const Magick::Blob& blob, const QByteArray& coder) {
  Magick::Image header;
  prepare(header, coder);
  header.ping(blob);
  return QSize(int(std::min<size_t>(header.columns(), INT_MAX)), int(std::min<size_t>(header.rows(), INT_MAX)));
}

}  // namespace

void Initialise() {
  static std::once_flag once;
  std::call_once(once, [] {
    Magick::InitializeMagick(nullptr);
    setLimits();
  });
}

QByteArray CoderFor(const QByteArray& bytes, const QString& extension) {
  Initialise();
  char format[MaxTextExtent] = {0};
  const size_t probe = std::min<size_t>(size_t(bytes.size()), 8192);
  if (probe > 0 &&
      MagickCore::GetImageMagick(reinterpret_cast<const unsigned char*>(bytes.constData()), probe, format) &&
      format[0] && allowed(QByteArray(format)))
    return QByteArray(format);
  const QByteArray ext = extension.toLower().toLatin1();
  for (const ExtensionCoder& e : kExtensionCoders)
    if (ext == e.extension) return QByteArray(e.coder);
  return {};
}

int MaxSide() {
  Initialise();
  using L = Magick::ResourceLimits;
  return int(std::min<MagickCore::MagickSizeType>({L::width(), L::height(), MagickCore::MagickSizeType(INT_MAX)}));
}

bool KnowsExtension(const QString& extension) {
  const QByteArray ext = extension.toLower().toLatin1();
  return std::any_of(std::begin(kExtensionCoders), std::end(kExtensionCoders),
                     [&](const ExtensionCoder& e) { return ext == e.extension; });
}

bool IsLayered(const QByteArray& coder) {
  Initialise();
  return moduleOf(coder.constData()) == "PSD";
}

Decoded Decode(const QByteArray& bytes, const QByteArray& coder, qint64 maxPixels, int maxSide) {
  Initialise();
  Decoded out;
  try {
    Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
    out.storedSize = headerSize(blob, coder);
    if (exceeds(size_t(out.storedSize.width()), size_t(out.storedSize.height()), maxPixels, maxSide)) {
      out.tooLarge = true;
      return out;
    }
    Magick::Image picture;
    prepare(picture, coder);
    picture.read(blob);
    if (exceeds(picture.columns(), picture.rows(), maxPixels, maxSide)) {
      out.tooLarge = true;
      return out;
    }
    out.image = toQImage(picture);
    if (out.image.isNull()) out.error = QStringLiteral("not enough memory");
  } catch (const Magick::Exception& e) {
    out.image = QImage();
    out.error = reasonOf(e);
    out.tooLarge = overLimit(e);
  } catch (const std::bad_alloc&) {
    out.image = QImage();
    out.error = QStringLiteral("not enough memory");
  }
  return out;
}

DecodedLayers DecodeAll(const QByteArray& bytes, const QByteArray& coder, qint64 maxPixels, int maxSide,
                        int maxPictures) {
  Initialise();
  DecodedLayers out;
  try {
    Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
    // The header check covers the first picture (a PSD file's canvas, which
    // bounds its layers); the loop below checks every picture read.
    const QSize first = headerSize(blob, coder);
    if (exceeds(size_t(first.width()), size_t(first.height()), maxPixels, maxSide)) {
      out.tooLarge = true;
      return out;
    }
    Magick::ReadOptions options;
    options.quiet(true);
    forceCoder(options.imageInfo(), coder);
    options.imageInfo()->scene = 0;
    options.imageInfo()->number_scenes = size_t(maxPictures);
    std::list<Magick::Image> pictures;
    Magick::readImages(&pictures, blob, options);
    qint64 total = 0;
    for (Magick::Image& p : pictures) {
      total += qint64(p.columns()) * qint64(p.rows());
      if (exceeds(p.columns(), p.rows(), maxPixels, maxSide) || total > maxPixels * 2) {
        out.layers.clear();
        out.tooLarge = true;
        return out;
      }
      DecodedLayer layer;
      layer.image = toQImage(p);
      if (layer.image.isNull()) throw std::bad_alloc();
      const Magick::Geometry page = p.page();
      layer.offset = QPoint(int(page.xOff()) * (page.xNegative() ? -1 : 1), int(page.yOff()) * (page.yNegative() ? -1 : 1));
      layer.name = QString::fromStdString(p.label());
      out.layers.push_back(std::move(layer));
    }
    if (out.layers.empty()) out.error = QStringLiteral("no picture found");
  } catch (const Magick::Exception& e) {
    out.layers.clear();
    out.error = reasonOf(e);
    out.tooLarge = overLimit(e);
  } catch (const std::bad_alloc&) {
    out.layers.clear();
    out.error = QStringLiteral("not enough memory");
  }
  return out;
}

QByteArray Encode(const QImage& image, const char* format, QString* error) {
  Initialise();
  const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  bool opaque = true;
  for (int y = 0; y < argb.height() && opaque; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(row[x]) != 255) {
        opaque = false;
        break;
      }
  }
  try {
    // Rows of an ARGB32 image are exactly width * 4 bytes: one block.
    Magick::Image picture(size_t(argb.width()), size_t(argb.height()), kPixelMap, Magick::CharPixel, argb.constBits());
    picture.matte(!opaque);
    picture.magick(format);
    Magick::Blob out;
    picture.write(&out);
    return QByteArray(static_cast<const char*>(out.data()), qsizetype(out.length()));
  } catch (const Magick::Exception& e) {
    if (error) *error = reasonOf(e);
  } catch (const std::bad_alloc&) {
    if (error) *error = QStringLiteral("not enough memory");
  }
  return {};
}

}  // namespace imagefiles::magick
