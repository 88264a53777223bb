#pragma once
// What the benchmark programs share.

#include "platform/db/SchemaFile.h"

#include <QFile>
#include <algorithm>
#include <QString>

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

}  // namespace benchsupport
