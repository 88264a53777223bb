#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace testing_support {
namespace {

struct Recipe {
  const char* name;
  QStringList pipeline;  // gst-launch-1.0 arguments; "OUT" is the file
};

// H.264 + AAC in MP4, 320x240 at 25 frames a second, a key frame a second.
QStringList h264WithSound(int frames) {
  return QStringList{"videotestsrc", "num-buffers=" + QString::number(frames), "pattern=ball", "!",
                     "video/x-raw,width=320,height=240,framerate=25/1", "!", "openh264enc", "gop-size=25", "!",
                     "h264parse", "!", "queue", "!", "mp4mux", "name=m", "!", "filesink", "location=OUT",
                     "audiotestsrc", "num-buffers=" + QString::number(frames * 44100 / 25 / 1024 + 1), "!",
                     "audioconvert", "!", "avenc_aac", "!", "queue", "!", "m."};
}

// H.264 alone in MP4, 320x240 at 25 frames a second, a key frame every `gop`.
QStringList h264Silent(int frames, int gop) {
  return QStringList{"videotestsrc", "num-buffers=" + QString::number(frames), "pattern=ball", "!",
                     "video/x-raw,width=320,height=240,framerate=25/1", "!", "openh264enc",
                     "gop-size=" + QString::number(gop), "!", "h264parse", "!", "mp4mux", "!", "filesink",
                     "location=OUT"};
}

const QList<Recipe>& recipes() {
  static const QList<Recipe> r{
      {"keys.mp4", h264WithSound(100)},  // 4 s
      {"long.mp4", h264WithSound(750)},  // 30 s, long enough to cancel halfway
      {"onekey.mp4", h264Silent(100, 1000)},  // 4 s whose only key frame is the first
      // Videos without sound, as screen recordings and time-lapses are.
      {"silent.mp4", h264Silent(50, 25)},
      {"silent.avi",
       QStringList{"videotestsrc", "num-buffers=50", "pattern=ball", "!",
                   "video/x-raw,width=320,height=240,framerate=25/1", "!", "avenc_mpeg4", "gop-size=25", "!",
                   "avimux", "!", "filesink", "location=OUT"}},
      // 2 s of VP8 + Vorbis: nothing AVI can hold as it is.
      {"clip.webm",
       QStringList{"videotestsrc", "num-buffers=50", "pattern=ball", "!",
                   "video/x-raw,width=320,height=240,framerate=25/1", "!", "vp8enc", "deadline=1", "!", "queue",
                   "!", "webmmux", "name=m", "!", "filesink", "location=OUT", "audiotestsrc", "num-buffers=87",
                   "!", "audioconvert", "!", "vorbisenc", "!", "queue", "!", "m."}},
      {"tone.wav", QStringList{"audiotestsrc", "num-buffers=26", "!", "wavenc", "!", "filesink", "location=OUT"}},
      {"tone.mp3", QStringList{"audiotestsrc", "num-buffers=26", "!", "audioconvert", "!", "lamemp3enc", "!",
                               "filesink", "location=OUT"}},
      // 4 s with a Xing header: a player can seek in it while paused.
      {"song.mp3", QStringList{"audiotestsrc", "num-buffers=172", "!", "audioconvert", "!", "lamemp3enc", "!",
                               "xingmux", "!", "filesink", "location=OUT"}},
      {"tone.ogg", QStringList{"audiotestsrc", "num-buffers=26", "!", "audioconvert", "!", "vorbisenc", "!",
                               "oggmux", "!", "filesink", "location=OUT"}},
  };
  return r;
}

}  // namespace

QString mediaFile(const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/media-fixtures");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name;
  if (QFile::exists(path)) return path;
  if (name == QLatin1String("junk.avi")) {
    // A file named like a video that holds no media at all.
    QByteArray bytes("RIFF\x10\x00\x00\x00" "AVI LIST", 16);
    for (int i = 0; i < 4000; ++i) bytes.append(char((i * 7919) % 251));
    QFile f(path + QStringLiteral(".tmp"));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    f.close();
    QFile::rename(f.fileName(), path);
    return path;
  }
  for (const Recipe& r : recipes()) {
    if (name != QLatin1String(r.name)) continue;
    const QString tmp = QStringLiteral("%1/.%2.%3").arg(dir).arg(QCoreApplication::applicationPid()).arg(name);
    QStringList args{QStringLiteral("-q"), QStringLiteral("-e")};
    for (const QString& a : r.pipeline) args << (a == QLatin1String("location=OUT") ? "location=" + tmp : a);
    QProcess p;
    p.start(QStringLiteral("gst-launch-1.0"), args);
    if (p.waitForFinished(60000) && p.exitCode() == 0 && QFileInfo(tmp).size() > 0) QFile::rename(tmp, path);
    QFile::remove(tmp);
  }
  return path;
}

}  // namespace testing_support
