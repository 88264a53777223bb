#pragma once
// A file system of its own, a few megabytes large, for what a full disk
// does to the program: a tmpfs mounted on a temporary folder. Mounting
// needs the right to (root, as in the test container); without it
// mounted() is false and why() says so.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace testing_support {

class SmallDisk {
 public:
  explicit SmallDisk(qint64 bytes) {
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0)
      mounted_ = true;
    else
      why_ = QStringLiteral("no tmpfs could be mounted: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  QString why() const { return why_; }
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

  qint64 freeBytes() const {
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(dir_.path()).constData(), &s) != 0) return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
  }
  // Takes all room but about `room` bytes with a file of its own.
  bool fill(qint64 room) {
    QFile filler(file(kFiller));
    if (!filler.open(QIODevice::Append)) return false;
    const QByteArray block(1024 * 1024, 'f');
    for (qint64 over = freeBytes() - room; over > 4096; over = freeBytes() - room) {
      const qint64 size = std::min<qint64>(block.size(), over / 2 + 4096);
      if (filler.write(block.constData(), size) != size || !filler.flush()) return false;
    }
    return true;
  }
  // Gives the room back.
  void empty() { QFile::remove(file(kFiller)); }

 private:
  static inline const QString kFiller = QStringLiteral("filler");
  QTemporaryDir dir_;
  bool mounted_ = false;
  QString why_;
};

}  // namespace testing_support
