#pragma once
// What the benchmark programs share.

#include "platform/db/SchemaFile.h"

#include <QFile>
#include <algorithm>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <vector>

namespace benchsupport {

// The catalogue's schema as shipped, for building a benchmark catalogue.
inline QString catalogSchema() { return db::readSchemaFile(QStringLiteral(PELMORA_SOURCE_DIR "/data/schema/Kesmere.sql")); }

// A file of `bytes` pseudo-random bytes (nothing compresses them), the same every run.
inline bool writeNoiseFile(const QString& path, qint64 bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray block(1 << 20, 0);
  quint32 x = 12345;
  for (qint64 done = 0; done < bytes; done += block.size()) {
    for (char& c : block) c = char((x = x * 1664525u + 1013904223u) >> 24);
    if (f.write(block.constData(), std::min<qint64>(block.size(), bytes - done)) < 0) return false;
  }
  return true;
}

// Eight different 4000 x 3000 JPEGs (12 megapixels, as cameras store
// them), for albums of stored pictures.
inline std::vector<QByteArray> cameraJpegs() {
  std::vector<QByteArray> pictures;
  for (int k = 0; k < 8; ++k) {
    QImage img(4000, 3000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, QColor::fromHsv(k * 45, 200, 240));
    g.setColorAt(1, QColor::fromHsv((k * 45 + 120) % 360, 255, 90));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 200; ++i)
      p.fillRect(QRect((i * 97 * (k + 1)) % 4000, (i * 53) % 3000, 120, 80), QColor::fromHsv((i * 7) % 360, 180, 200));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    pictures.push_back(bytes);
  }
  return pictures;
}

}  // namespace benchsupport
