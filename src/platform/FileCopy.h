#pragma once
// Copies that replace a file only once the new one is complete and on the
// disk: the copy goes to a hidden file beside the target (one file system,
// so the final rename is atomic), is flushed, and then renamed over the
// target. A failure or a cancel leaves the target as it was and no
// temporary file behind.

#include <QString>

#include "platform/PartialFiles.h"
#include "platform/WorkControl.h"

namespace filecopy {

struct Result {
  bool ok = false;
  bool cancelled = false;
  QString error;  // what went wrong, when !ok and !cancelled
  qint64 bytes = 0;
};

// Copies source into a new hidden file in the target's folder and, unless
// told not to, flushes it to the disk; *temp receives its path. The copy
// takes the mode of the target when that exists, else the source's.
// Progress reports base + bytes copied of total (total 0: the source's size).
// The copy is locked while it is written; with hold, the lock is handed
// over, to be kept until the copy is renamed into place.
enum class Flush { ToDisk, No };
Result copyBeside(const QString& source, const QString& target, QString* temp, work::Control& control, qint64 base = 0,
                  qint64 total = 0, Flush flush = Flush::ToDisk, partialfiles::Hold* hold = nullptr);

// Renames temp over target and, unless told not to (for a copy that was
// not flushed either), makes the rename itself durable.
bool replaceWith(const QString& temp, const QString& target, QString* error, Flush flush = Flush::ToDisk);

// copyBeside, then replaceWith.
Result copyReplacing(const QString& source, const QString& target, work::Control& control, qint64 base = 0,
                     qint64 total = 0);

// A free hidden name beside target for a file that is renamed into place later.
QString tempNameBeside(const QString& target);

// Removes the copies beside target that copyBeside made and a crash kept
// from being renamed into place (never target itself). Returns how many.
// Only for a caller that knows no copy to target is running.
int removeLeftovers(const QString& target);
// The same where copies to target may be running (in any process): theirs
// are kept.
int removeStaleLeftovers(const QString& target);

// Whether two paths name the same file (after links); false when either is missing.
bool sameFile(const QString& a, const QString& b);
// Whether two paths name the same folder (after links).
bool sameFolder(const QString& a, const QString& b);

}  // namespace filecopy
