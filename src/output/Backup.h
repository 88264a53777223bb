#pragma once
// Saving the catalogue and the package template into a folder, and putting
// such copies back. Nothing here replaces a file before its new content is
// complete, flushed and (for a restore) checked: a failure at any step
// leaves the file in place whole and usable. Each file succeeds or fails on
// its own and is reported on its own.

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/PartialFiles.h"
#include "platform/WorkControl.h"

namespace backup {

// "Kesmere.MDB", "PackFile.MDB": the files saved, in this order.
QStringList fileNames();

// Removes the copies a restore into folder left when it was cut short
// before they were renamed into place. Only while no restore runs.
int removeRestoreLeftovers(const QString& folder);

// The file of that name in folder; a copy saved on a system that ignores
// letter case may spell it otherwise ("Kesmere.Mdb"). Empty when none.
QString findInFolder(const QString& folder, const QString& name);

struct FileJob {
  QString source;
  QString target;
  // The passwords to open the file with, tried in order ("" for none).
  QStringList keys;
};

// Whether a database file opens with one of the keys ("" for none), wants
// a password other than these, or cannot be opened at all (not a database,
// missing, damaged).
enum class KeyCheck { Opens, WantsPassword, Refused };
KeyCheck checkKeys(const QString& path, const QStringList& keys);

struct FileOutcome {
  QString name;  // the file's name, for the report
  bool done = false;
  QString message;  // why not, when !done
};

struct Outcome {
  bool cancelled = false;
  std::vector<FileOutcome> files;
  bool allDone() const;
  // One line per file that failed: "Kesmere.MDB: why".
  QStringList failures() const;
};

// Copies each source over its target. The source is read in a read
// transaction, so no writer changes it during the copy; a source that
// cannot be opened with its keys is not saved, so a damaged file never
// replaces a good older copy. Copies to the targets that an earlier backup
// left when it was killed go first (not those of a backup still running).
Outcome backupFiles(const std::vector<FileJob>& jobs, work::Control& control);

// A restore in two steps. prepareRestore (off the GUI thread) copies each
// source to a hidden file beside its target, while it checks the source:
// it must open with one of its keys and pass the integrity check.
struct Prepared {
  FileJob job;
  QString temp;
  partialfiles::Hold writing;  // until temp is renamed or removed
};
struct PreparedRestore {
  Outcome outcome;  // files that failed already
  std::vector<Prepared> ready;
};
PreparedRestore prepareRestore(const std::vector<FileJob>& jobs, work::Control& control);

// finishRestore (on the GUI thread) closes this thread's datasets and the
// pooled connections on each target, then renames the checked copy into
// place; a target still held (by work in progress, or by another program)
// is left as it is and reported. Appends to the outcome.
void finishRestore(PreparedRestore& prepared);
// Removes the copies of a restore that is not finished.
void discard(PreparedRestore& prepared);

}  // namespace backup
