#pragma once
// What the benchmark programs share.

#include "core/ItemKinds.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace benchsupport {

// The catalogue's schema as shipped, for building a benchmark catalogue.
inline QString catalogSchema() { return db::readSchemaFile(QStringLiteral(PELMORA_SOURCE_DIR "/data/schema/Kesmere.sql")); }

// A program folder "<temp>/<name>" whose catalogue is kept between runs (it
// takes a while to fill): fill runs once, in one transaction, on a fresh
// catalogue. Delete the folder to start afresh.
inline QString keptProgramFolder(const QString& name, const std::function<void(db::Database&)>& fill) {
  const QString folder = QDir::tempPath() + QLatin1Char('/') + name;
  const QString path = folder + QStringLiteral("/Kesmere.MDB");
  if (QFile::exists(path)) return folder;
  QDir().mkpath(folder);
  db::Database::createFromSchema(path, catalogSchema(), nullptr);
  auto d = db::Database::open(path, {}, nullptr);
  db::Transaction t(*d);
  fill(*d);
  t.commit();
  return folder;
}

// How long the GUI thread did not answer: the longest gap between the beats
// of a 5 ms timer while it runs.
class StallMeter {
 public:
  StallMeter() {
    tick_.setInterval(5);
    QObject::connect(&tick_, &QTimer::timeout, [this] { worst_ = std::max(worst_, beat_.restart()); });
  }
  void start() {
    beat_.start();
    tick_.start();
  }
  void stop() { tick_.stop(); }
  qint64 longestMs() const { return worst_; }

 private:
  QTimer tick_;
  QElapsedTimer beat_;
  qint64 worst_ = 0;
};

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

// Only SANE's test backend for the main window's scanner list: the system
// configuration may probe the LAN.
inline void useSaneTestBackend() {
  static QTemporaryDir sane;
  QFile dll(sane.filePath(QStringLiteral("dll.conf")));
  if (dll.open(QIODevice::WriteOnly)) dll.write("test\n");
  dll.close();
  qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());
}

// count rows in the kind's list table, named name(i), with fixed dates.
inline void insertLists(db::Database& d, const ItemKind& k, int count, const std::function<QString(int)>& name) {
  auto ls = d.prepare(QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\", DateCreated, \"%4\") VALUES (?, ?, ?, ?)")
                          .arg(k.listTable, k.listNameField, k.listDescField, k.listLastUpdatedField));
  for (int i = 0; i < count; ++i) {
    ls.reset();
    ls.bindAll({name(i), QStringLiteral("Description of list %1").arg(i), QStringLiteral("2026-01-02 03:04:05"),
                QStringLiteral("2026-06-07 08:09:10")});
    ls.step();
  }
}

// A line of /proc/self/status in MB ("VmRSS", "VmHWM", "RssAnon", "RssFile").
inline double statusMb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray prefix = QByteArray(key) + ':';
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

}  // namespace benchsupport
