#pragma once
// The one way the program writes and reads zip files: packages, zipped mail
// attachments and received zips. Archives hold plain files under flat names
// (no folders). Everything read from an archive is treated as hostile:
// entries are unpacked flat into one target folder, and nothing an entry
// says (its name, type, size or count) can make us write outside that
// folder, replace a file unasked or fill the disk.
//
// All three calls are synchronous; run them off the GUI thread for large
// archives. Each reports per file what happened.

#include "platform/WorkControl.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace ziparchive {

// ---------------------------------------------------------------- creating

struct SourceFile {
  QString path;       // the file to store
  QString entryName;  // its flat name in the archive; empty: the file's own name
};

struct CreateOptions {
  // An existing file at the archive's path is replaced (only once the new
  // archive is complete). Without it an existing file is an error.
  bool replaceExisting = false;
  // Sources that are missing or unreadable are left out and reported; the
  // rest is zipped. Without it one such source fails the whole call before
  // anything is written.
  bool skipUnreadable = false;
};

struct CreatedFile {
  enum class Status {
    Stored,      // in the archive
    Superseded,  // a later source had the same entry name and took its place
    Unreadable,  // missing, not a regular file or not readable: left out
    BadName,     // entry name with a folder part, "." or ".."; left out
  };
  QString source;
  QString entryName;
  Status status = Status::Stored;
  QString message;  // why, when not Stored
};

struct CreateResult {
  bool ok = false;
  bool cancelled = false;
  QString error;  // what went wrong, when !ok and !cancelled
  qint64 bytes = 0;  // source bytes stored
  std::vector<CreatedFile> files;  // one per source, in the order given
};

// Writes a new archive at zipPath from the sources, in order. Media that is
// compressed already (pictures, music, video, archives) is stored as it is;
// other files are deflated. The archive is written under a temporary name
// beside its target and renamed into place only when complete: a failure
// or a cancel leaves no archive and any older file at zipPath untouched.
// Progress counts source bytes. A later source with an entry name used
// before replaces the earlier one (reported as Superseded).
CreateResult createZip(const QString& zipPath, const std::vector<SourceFile>& sources,
                       const CreateOptions& options, work::Control& control);

// Whether an entry of this name is stored without compressing (by extension).
bool isCompressedMedia(const QString& fileName);

// ----------------------------------------------------------------- listing

struct Entry {
  enum class Kind { File, Folder, Link, Special };
  qint64 index = 0;
  QString name;  // as the archive spells it
  Kind kind = Kind::File;
  qint64 size = 0;            // declared unpacked size
  qint64 compressedSize = 0;  // declared packed size
  bool compressed = false;    // not stored as is
  bool encrypted = false;
  QDateTime modified;
};

struct ListResult {
  bool ok = false;
  QString error;  // the archive cannot be read at all (e.g. a damaged table of contents)
  std::vector<Entry> entries;
};

ListResult listZip(const QString& zipPath);

// -------------------------------------------------------------- extracting

// What happens when a file of an entry's name is already in the target
// folder (from before, or from an earlier entry of the same archive).
enum class Existing {
  Keep,        // the entry is skipped and reported; the file stays
  Replace,     // the file is replaced by the entry (only once it is complete);
               // a second entry of one name in one archive is still skipped
  UniqueName,  // the entry gets a free name: "photo (2).jpg"
};

struct ExtractLimits {
  qint64 maxEntries = 100000;                   // file entries per archive
  qint64 maxTotalBytes = 16LL * 1024 * 1024 * 1024;  // declared unpacked bytes
};

struct ExtractOptions {
  Existing existing = Existing::Keep;
  ExtractLimits limits;
  // Entry names (as listed) to unpack; empty: every file.
  QStringList only;
};

struct ExtractedFile {
  enum class Status {
    Extracted,  // written under its own name
    Renamed,    // written under a free name (Existing::UniqueName)
    Replaced,   // written over an existing file (Existing::Replace)
    Skipped,    // not written, by policy or because it is unsafe: see reason
    Failed,     // could not be written or its data is damaged: see reason
  };
  QString entryName;  // as the archive spells it
  QString path;       // the file written, when written
  Status status = Status::Skipped;
  QString reason;
};

struct ExtractResult {
  // The archive was read and not refused, and no file failed. Skipped
  // entries (unsafe, or kept by policy) do not clear it: see problems().
  bool ok = false;
  bool cancelled = false;
  QString error;    // the whole archive was refused or the run stopped: why
  qint64 bytes = 0;
  std::vector<ExtractedFile> files;  // one per entry that is not a folder

  // The paths written (Extracted, Renamed or Replaced), in archive order.
  QStringList writtenPaths() const;
  // "entry name: reason" for every entry Skipped or Failed, in archive order.
  QStringList problems() const;
};

// Unpacks the archive's files flat into targetFolder, which must exist. An
// entry's folder part is dropped ("sub/a.jpg" becomes "a.jpg"); folder
// entries are ignored. Skipped with a reason: names with "..", absolute
// names, control characters or no name, symbolic links, device files,
// encrypted entries, unsupported compression, a declared size its packed
// data cannot hold. Refused whole, before anything is written: an archive
// that cannot be read, more file entries or declared bytes than the
// limits, entries whose packed data overlaps, more bytes than the disk has
// free. Each file is written under a temporary name and renamed into place
// when complete and checked (CRC, exact declared size); a cancel removes
// the files this call created.
ExtractResult extractZip(const QString& zipPath, const QString& targetFolder,
                         const ExtractOptions& options, work::Control& control);

// Removes the unfinished files an unpacking into folder left when it was
// killed; those of an unpacking still running (in any process) stay.
// Returns how many.
int removeUnpackLeftovers(const QString& folder);

// ------------------------------------------------------------ shared names

// The flat file name for an entry or attachment name: the part after the
// last "/" or "\", or empty with a reason when the name is unsafe (absolute,
// with a ".." part, control characters, too long) or names a folder.
QString flatName(const QString& name, QString* reason = nullptr);

// name, or the first of "stem (2).ext", "stem (3).ext", ... that is free in
// folder (nothing of that name there, not even a dangling link).
QString uniqueName(const QString& folder, const QString& name);

}  // namespace ziparchive
