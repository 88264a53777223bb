/*
 * Looks up the extension in one table and sends the picture either to Qt's image writer or to
 * Magick++. Both ways write through QSaveFile, which replaces the target only on commit(), so a
 * return before that leaves an existing file untouched.
 */
#include "platform/ImageWrite.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <Magick++.h>

#include <mutex>

namespace imagefiles {
namespace {

// Extension -> the writer that handles it.
struct Format {
  const char* ext;
  // Each entry sets exactly one of qt and magick; WriteImage relies on qt being set whenever
  // magick is null.
  const char* qt;      // Qt image format, or null
  const char* magick;  // ImageMagick format, or null
};

constexpr Format kFormats[] = {
    {"jpg", "jpeg", nullptr}, {"jpeg", "jpeg", nullptr}, {"jpe", "jpeg", nullptr}, {"png", "png", nullptr},
    {"bmp", "bmp", nullptr},  {"tif", "tiff", nullptr},  {"tiff", "tiff", nullptr}, {"ppm", "ppm", nullptr},
    {"pxm", "ppm", nullptr},  {"pgm", "pgm", nullptr},   {"pbm", "pbm", nullptr},   {"gif", nullptr, "GIF"},
    {"pcx", nullptr, "PCX"},  {"dcx", nullptr, "DCX"},   {"tga", nullptr, "TGA"},   {"jp2", nullptr, "JP2"},
    {"j2k", nullptr, "J2K"},
};

const Format* formatOf(const QString& extension) {
  // The table is in lower case, so JPG and jpg find the same entry.
  const QByteArray e = extension.toLower().toLatin1();
  for (const Format& f : kFormats)
    if (e == f.ext) return &f;
  return nullptr;
}

bool writeWithMagick(const QImage& image, const QString& path, const char* format) {
  static std::once_flag init;
  // The library is set up once per process, on the first picture that needs it, even when several
  // threads write.
  std::call_once(init, [] { Magick::InitializeMagick(nullptr); });
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // PNG in memory carries the pixels over to Magick++ without loss.
  if (!image.save(&buffer, "PNG")) return false;
  try {
    Magick::Blob in(png.constData(), size_t(png.size()));
    Magick::Image picture(in);
    // The output goes to a blob, which has no file name to take a format from, so it is set here.
    picture.magick(format);
    Magick::Blob out;
    picture.write(&out);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(static_cast<const char*>(out.data()), qint64(out.length()));
    return f.commit();
  } catch (const Magick::Exception&) {
    return false;
  }
}

}  // namespace

bool CanWrite(const QString& extension) { return formatOf(extension) != nullptr; }

bool WriteImage(const QImage& image, const QString& path, int jpegQuality) {
  if (image.isNull()) return false;
  // suffix() is the part after the last dot: scan.old.PNG gives PNG. A name without one finds no
  // entry and is refused.
  const Format* f = formatOf(QFileInfo(path).suffix());
  if (!f) return false;
  if (f->magick) return writeWithMagick(image, path, f->magick);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&file, f->qt);
  // A quality of 0 or less falls back to 90; the other formats ignore the parameter.
  if (qstrcmp(f->qt, "jpeg") == 0) writer.setQuality(jpegQuality > 0 ? jpegQuality : 90);
  QImage toWrite = image;
  // The picture is first brought to what the map holds: one bit per pixel for pbm, 8-bit grey for
  // pgm.
  if (qstrcmp(f->qt, "pbm") == 0) toWrite = image.convertToFormat(QImage::Format_Mono);
  if (qstrcmp(f->qt, "pgm") == 0) toWrite = image.convertToFormat(QImage::Format_Grayscale8);
  if (!writer.write(toWrite)) return false;
  return file.commit();
}

}  // namespace imagefiles
