/*
 * Writes test pictures to disk and builds a small PNG by hand, chunk by chunk, whose header can
 * claim any size.
 */
#include "PictureTestSupport.h"

#include "platform/image/ImageWrite.h"

#include <QFileInfo>
#include <QtEndian>

namespace picture_test {

// The program's own writer is used where it knows the extension; Qt saves the rest.
bool writePicture(const QImage& picture, const QString& path) {
  const QString ext = QFileInfo(path).suffix();
  return imagefiles::CanWrite(ext) ? imagefiles::WriteImage(picture, path) : picture.save(path);
}

namespace {

// Bitwise CRC-32: the subtraction gives a mask of all ones when the low bit is set, else zero.
quint32 crc32(const QByteArray& data) {
  quint32 c = 0xffffffffu;
  for (const char ch : data) {
    c ^= quint8(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// The length counts the data alone, while the checksum covers type and data.
QByteArray chunk(const QByteArray& type, const QByteArray& data) {
  QByteArray out(4, '\0');
  qToBigEndian<quint32>(quint32(data.size()), out.data());
  const QByteArray body = type + data;
  out += body;
  QByteArray crc(4, '\0');
  qToBigEndian<quint32>(crc32(body), crc.data());
  return out + crc;
}

}  // namespace

QByteArray pngHeaderClaiming(quint32 width, quint32 height) {
  // Valid checksums let a reader get as far as the claimed size.
  QByteArray ihdr(13, '\0');
  qToBigEndian<quint32>(width, ihdr.data());
  qToBigEndian<quint32>(height, ihdr.data() + 4);
  ihdr[8] = 8;  // bits per sample
  ihdr[9] = 2;  // RGB
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray::fromHex("789c030000000001")) +
         chunk("IEND", {});
}

}  // namespace picture_test
