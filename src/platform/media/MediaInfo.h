#pragma once
// What a media file holds, read without playing it: length, picture size and
// which kinds of stream it carries.

#include <QSize>
#include <QString>

namespace media {

struct MediaInfo {
  bool ok = false;     // the file could be read as media
  QString error;       // why not, a sentence for the user
  qint64 durationMs = -1;  // -1: unknown (a live or broken stream)
  bool hasVideo = false;
  bool hasAudio = false;
  bool seekable = false;
  QSize videoSize;         // of the first video stream, in pixels
  double frameRate = 0;    // frames per second; 0 when unknown or a still
  QString videoCodec;      // readable names, e.g. "H.264 (High Profile)"
  QString audioCodec;
  QString videoCaps;       // the stream descriptions as GStreamer names them
  QString audioCaps;
};

// Reads the file's headers (and as much of the streams as that needs).
// Blocks for up to timeoutMs; any thread.
MediaInfo probeMedia(const QString& path, int timeoutMs = 10000);

}  // namespace media
