/*
 * Encodes a picture completely in memory and only then opens the target file, so a failed encoding
 * leaves the disk untouched. The extension picks a row of one table, and that row sends the
 * picture either to Qt's writer or to ImageMagick. CanWrite asks the same table, so it agrees with
 * what EncodeImage accepts. An empty byte array is the failure signal between the steps, with the
 * reason in error when the caller passed one.
 */
#include "platform/image/ImageWrite.h"

#include "platform/image/MagickSupport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace imagefiles {
namespace {

// Extension -> the writer that handles it.
struct Format {
  const char* ext;
  const char* qt;      // Qt image format, or null
  const char* magick;  // ImageMagick format, or null
};

// Each row sets exactly one of qt and magick: EncodeImage takes a null magick to mean that qt can
// be used. Extensions must be lower case here, because formatOf lowers only the one it is asked
// for.
constexpr Format kFormats[] = {
    {"jpg", "jpeg", nullptr}, {"jpeg", "jpeg", nullptr}, {"jpe", "jpeg", nullptr}, {"png", "png", nullptr},
    {"bmp", "bmp", nullptr},  {"tif", "tiff", nullptr},  {"tiff", "tiff", nullptr}, {"ppm", "ppm", nullptr},
    {"pxm", "ppm", nullptr},  {"pgm", "pgm", nullptr},   {"pbm", "pbm", nullptr},   {"gif", nullptr, "GIF"},
    {"pcx", nullptr, "PCX"},  {"dcx", nullptr, "DCX"},   {"tga", nullptr, "TGA"},   {"jp2", nullptr, "JP2"},
    {"j2k", nullptr, "J2K"},
};

const Format* formatOf(const QString& extension) {
  const QByteArray e = extension.toLower().toLatin1();
  for (const Format& f : kFormats)
    if (e == f.ext) return &f;
  return nullptr;
}

}  // namespace

bool CanWrite(const QString& extension) { return formatOf(extension) != nullptr; }

QByteArray EncodeImage(const QImage& image, const QString& extension, int jpegQuality, QString* error) {
  const Format* f = formatOf(extension);
  if (image.isNull() || !f) {
    if (error) *error = image.isNull() ? QStringLiteral("There is no picture to save.")
                                       : QStringLiteral("Pictures cannot be saved as %1.").arg(extension.toUpper());
    return {};
  }
  if (f->magick) {
    QString reason;
    QByteArray bytes = magick::Encode(image, f->magick, &reason);
    if (bytes.isEmpty() && error) *error = QStringLiteral("The picture could not be encoded as %1 (%2).").arg(extension.toUpper(), reason);
    return bytes;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, f->qt);
  // Zero or a negative quality falls back to 90.
  if (qstrcmp(f->qt, "jpeg") == 0) writer.setQuality(jpegQuality > 0 ? jpegQuality : 90);
  QImage toWrite = image;
  if (qstrcmp(f->qt, "pbm") == 0) toWrite = image.convertToFormat(QImage::Format_Mono);
  if (qstrcmp(f->qt, "pgm") == 0) toWrite = image.convertToFormat(QImage::Format_Grayscale8);
  if (!writer.write(toWrite)) {
    if (error) *error = QStringLiteral("The picture could not be encoded as %1 (%2).").arg(extension.toUpper(), writer.errorString());
    return {};
  }
  return bytes;
}

bool WriteImage(const QImage& image, const QString& path, int jpegQuality, QString* error) {
  const QByteArray bytes = EncodeImage(image, QFileInfo(path).suffix(), jpegQuality, error);
  if (bytes.isEmpty()) return false;
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit, so returning
  // early after a short write leaves the old file in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = QStringLiteral("The file \"%1\" could not be written: %2.").arg(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace imagefiles
