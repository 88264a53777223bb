/*
 * Works out whether an audio CD can be played and builds the address a player opens for one of its
 * tracks. The drive search first makes sure GStreamer has its CD source, then queries device nodes
 * in order and stops at the first one holding audio. No state is kept between calls, so the answer
 * describes the drive only at that moment.
 */
#include "platform/media/CdAudio.h"

#include "platform/media/GstSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace media::cd {
namespace {

// GStreamer must be initialised before its registry can be searched; finding the factory creates
// no element and touches no drive.
bool haveCdSource() {
  gst::ensureInit();
  gst::Ref<GstElementFactory> f(gst_element_factory_find("cdparanoiasrc"));
  return f != nullptr;
}

}  // namespace

Drive findDrive(const QStringList& candidates) {
  Drive d;
  if (!haveCdSource()) {
    d.status = Status::NoSupport;
    d.message = QStringLiteral(
        "Audio CD tracks cannot be played: the CD audio part of the media library "
        "(GStreamer's cdparanoia plug-in) is not installed.");
    return d;
  }
  bool sawAny = false;
  for (const QString& dev : candidates) {
    if (!QFileInfo::exists(dev)) continue;
    sawAny = true;
    // O_NONBLOCK lets the open succeed on an empty drive, so the status query below can tell a
    // missing disc from a missing drive.
    const int fd = ::open(QFile::encodeName(dev).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM) {
        d.status = Status::NoAccess;
        d.device = dev;
        d.message = QStringLiteral("The CD drive %1 cannot be read: this user has no access to it.").arg(dev);
      }
      continue;
    }
    const int drive = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    // The disc type is asked for only once a disc is ready; -1 matches no disc type.
    const int disc = drive == CDS_DISC_OK ? ::ioctl(fd, CDROM_DISC_STATUS, 0) : -1;
    ::close(fd);
    d.device = dev;
    if (drive < 0) {
      // Not a CD drive after all (or one that does not answer): try the next.
      d.status = Status::NoDrive;
      continue;
    }
    if (drive != CDS_DISC_OK) {
      d.status = Status::NoDisc;
      d.message = QStringLiteral("There is no disc in the CD drive %1, or it is not ready.").arg(dev);
      continue;
    }
    // A mixed disc passes because it has audio tracks beside its data.
    if (disc != CDS_AUDIO && disc != CDS_MIXED) {
      d.status = Status::NoAudio;
      d.message = QStringLiteral("The disc in the CD drive %1 has no audio tracks.").arg(dev);
      continue;
    }
    d.status = Status::Ready;
    d.message.clear();
    return d;
  }
  if (!sawAny || d.message.isEmpty()) {
    d.status = Status::NoDrive;
    d.device.clear();
    d.message = QStringLiteral("Audio CD tracks cannot be played: this computer has no CD drive.");
  }
  return d;
}

// /dev/cdrom is often a link to one of the sr nodes, so a drive without audio may be queried
// twice, harmlessly.
Drive findDrive() {
  QStringList c{QStringLiteral("/dev/cdrom")};
  for (int i = 0; i < 10; ++i) c << QStringLiteral("/dev/sr%1").arg(i);
  return findDrive(c);
}

QUrl trackUrl(int track, const QString& device) {
  // The CD source reads "cdda://[device#]track". The device is always
  // written out: QUrl would read a bare "cdda://4" as the host 0.0.0.4.
  const QString dev = device.isEmpty() ? QStringLiteral("/dev/cdrom") : device;
  return QUrl(QStringLiteral("cdda://%1#%2").arg(dev).arg(qMax(1, track)));
}

int trackFromFileName(const QString& fileName) {
  // Captures the last run of digits: "Disc2 Track11.cda" gives 11, not 2. A number too large for
  // int gives 0.
  static const QRegularExpression re(QStringLiteral("(\\d+)\\D*$"));
  const QString base = QFileInfo(fileName).completeBaseName();
  const auto m = re.match(base);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

}  // namespace media::cd
