#pragma once
// What the benchmark programs share.

#include <QFile>
#include <QString>

namespace benchsupport {

// The catalogue's schema as shipped, for building a benchmark catalogue.
inline QString catalogSchema() {
  QFile f(QStringLiteral(PELMORA_SOURCE_DIR "/data/schema/Kesmere.sql"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

}  // namespace benchsupport
