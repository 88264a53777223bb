#pragma once
// Audio CD tracks. There are no ".CDA" track files on Linux: a track is
// played from the drive by number through the media library's CD source,
// when this computer has a drive with an audio disc in it.

#include <QString>
#include <QUrl>

namespace media::cd {

enum class Status {
  Ready,        // a drive with an audio disc: tracks can be played
  NoSupport,    // the CD audio source of the media library is not installed
  NoDrive,      // no CD drive on this computer
  NoAccess,     // a drive, but this user may not read it
  NoDisc,       // the drive is empty or not ready
  NoAudio,      // the disc holds data only
};

struct Drive {
  Status status = Status::NoDrive;
  QString device;   // "/dev/sr0" when there is a drive
  QString message;  // for the user when the status is not Ready
};

// Looks for the first CD drive ("/dev/cdrom", then "/dev/sr0".."/dev/sr9")
// and asks it whether it holds an audio disc. Fast; does not spin the disc up.
Drive findDrive();
// Same, for the given device nodes (tests pass their own).
Drive findDrive(const QStringList& candidates);

// What a player opens for track number track (1 = the first) of the
// drive device (empty: the system's default drive, /dev/cdrom).
QUrl trackUrl(int track, const QString& device = {});

// The track number a Windows track file's name stands for: "Track04.cda" -> 4.
// 0 when the name carries none.
int trackFromFileName(const QString& fileName);

}  // namespace media::cd
