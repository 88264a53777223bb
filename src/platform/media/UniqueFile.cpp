/*
 * Claims unused file names in a folder by creating the files empty, numbering the name until one
 * is free.
 */
#include "platform/media/UniqueFile.h"

#include <QDir>
#include <QFile>

namespace media {

QString reserveUniqueFile(const QString& folder, const QString& stem, const QString& suffix) {
  QDir dir(folder);
  if (!dir.exists() && !QDir().mkpath(folder)) return {};
  // Tries the plain stem first, then "stem (2)" up to "stem (9999)".
  for (int n = 1; n < 10000; ++n) {
    const QString name = n == 1 ? stem + suffix : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
    const QString path = dir.filePath(name);
    QFile f(path);
    // NewOnly fails on an existing file, so testing and claiming are one step.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
    if (!f.exists()) return {};  // not taken, yet not creatable: the folder refuses writes
  }
  return {};
}

QString reserveStillFile(const QString& folder, const QString& suffix, const QDateTime& when) {
  return reserveUniqueFile(folder, when.toString(QStringLiteral("'Capture' yyyy-MM-dd hh-mm-ss")), suffix);
}

}  // namespace media
