#pragma once
// Saving the marked part [start, end] of a video (or sound) file as a new
// AVI file. Synchronous: run it off the GUI thread; progress and Cancel go
// through the work control. The target appears only when the whole file was
// written and read back; a cancel or failure leaves no file behind and an
// existing file of that name untouched.

#include "platform/WorkControl.h"

#include <QString>

namespace media {

enum class CutMethod {
  // Streams AVI can hold are copied as they are (fast, no quality loss); the
  // cut then starts at the key frame before the start mark. When that key
  // frame lies more than a second before the mark, or a stream cannot go
  // into AVI as it is, that stream is encoded anew (MS MPEG-4 v3 video, MP3 sound).
  Auto,
  // Copy wherever the container allows, however far the key frame lies.
  Copy,
  // Encode everything anew: the cut starts exactly at the mark. Slower.
  Reencode,
};

struct SaveResult {
  enum class Outcome { Saved, Cancelled, Failed };
  Outcome outcome = Outcome::Failed;
  QString message;          // a sentence for the user, whatever the outcome
  bool reencoded = false;   // at least one stream was encoded anew
  qint64 startMs = 0;       // where the saved part begins in the source
  qint64 durationMs = 0;    // length of the written file, read back from it
  bool ok() const { return outcome == Outcome::Saved; }
};

SaveResult saveSelection(const QString& source, const QString& target, qint64 startMs, qint64 endMs,
                         work::Control& control, CutMethod method = CutMethod::Auto);

}  // namespace media
