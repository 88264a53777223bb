#pragma once
// Media files made with gst-launch-1.0 for the tests, once per build tree:
// kept beside the test programs in "media-fixtures" and written under a
// temporary name first (parallel tests may make the same one).
//
//   keys.mp4     4 s H.264 + AAC, 320x240 at 25 frames a second, a key frame a second
//   long.mp4     the same, 30 s
//   onekey.mp4   4 s H.264 whose only key frame is the first
//   silent.mp4   2 s H.264 with no sound track, a key frame a second
//   silent.avi   2 s MPEG-4 (ASP) in AVI with no sound track
//   clip.webm    2 s VP8 + Vorbis (nothing AVI holds as it is)
//   tone.wav, tone.mp3, tone.ogg   0.6 s of sound
//   junk.avi     a file named like a video that holds no media

#include <QString>

namespace testing_support {

// The fixture's path; the file is made on first use.
QString mediaFile(const QString& name);

}  // namespace testing_support
