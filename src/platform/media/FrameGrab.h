#pragma once
// One picture from a video file without a player: the frame shown at a
// position, at the video's own size.

#include <QImage>
#include <QString>

namespace media {

// The frame on screen at positionMs (clamped to the video's length), as an
// RGB32 image of the video's stored size. A null image with *error set when
// the file has no video or cannot be decoded. Blocks; any thread.
QImage grabFrame(const QString& path, qint64 positionMs, QString* error = nullptr,
                 int timeoutMs = 10000);

}  // namespace media
