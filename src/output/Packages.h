#pragma once
// Packages carry a batch of catalogue lists and items, with their files,
// from one catalogue to another. A package is base.ZIP holding base.Mdb (a
// filled copy of the empty package template "PackFile.MDB") and the files of
// the exported videos, music, sounds and documents, all flat; a picture's
// bytes travel inside its row. Rows are copied column by column by
// position, so both files are first checked to have the same columns in
// the same order.
//
// Export and import are synchronous and take a work::Control, so the
// window runs them off the GUI thread; each writes all or nothing: a
// failure or a cancel leaves no half-written package and no half-imported
// rows, and older files of the same names stay as they were.

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "core/ItemKinds.h"
#include "platform/WorkControl.h"

namespace db {
class Database;
}

namespace packages {

// The two files a location typed for an export stands for: "Trip",
// "Trip.Mdb" and "Trip.Zip" all give Trip.Mdb and Trip.ZIP (a typed ".zip"
// keeps its spelling) in the location's folder.
struct PackageNames {
  QString database;
  QString zip;
};
PackageNames namesFor(const QString& location);

// The folder a package is unpacked into: beside the zip, named after it
// without its extension (Trip.ZIP -> Trip); and the database's name there.
QString extractionFolderFor(const QString& zipPath);
QString databaseNameFor(const QString& zipPath);

// The last part of a stored file name ("../x" and "C:\\y\\x" give "x"): a
// name from a package or a catalogue never reaches outside the folder it is
// put in. Empty, with why, when nothing usable is left ("", ".", "..",
// control characters).
QString baseFileName(const QString& storedName, QString* why = nullptr);

// Empty when the package database holds table with the catalogue's columns
// in the catalogue's order; otherwise why not.
QString columnMismatch(db::Database& catalogue, db::Database& package, const QString& table);

// One node of the selection, in tree order: a list, or an item of a list.
struct Entry {
  Kind kind = Kind::Picture;
  bool isList = false;
  QString listName;
  qint64 id = -1;  // an item's record ID in the database it comes from
};

// A media file the export cannot read.
struct UnreadableFile {
  Kind kind = Kind::Picture;
  qint64 id = -1;
  QString path;
  QString reason;
};
// The files of the selected videos, music, sounds and documents that cannot
// be read (missing, not a file, no rights), to report before anything is
// written.
std::vector<UnreadableFile> unreadableFiles(db::Database& catalogue, const std::vector<Entry>& entries);

struct RunResult {
  bool ok = false;
  bool cancelled = false;
  QString error;  // the run stopped and wrote nothing: why
  int count = 0;  // items exported or imported
  // One result line per item that went through, in order:
  // list - item - path - date time.
  QStringList lines;
  // Per file, what was left out or went wrong, the run going on.
  QStringList problems;
  std::array<bool, 5> kindsChanged{};  // import: kinds the catalogue got rows of
};

struct ExportJob {
  QString catalogPath, catalogKey;
  QString templatePath, templateKey;
  PackageNames target;
  std::vector<Entry> entries;
  // Items left out (kind, ID), e.g. those whose file cannot be read.
  QSet<QPair<int, qint64>> leaveOut;
  // Files an export must never write over (the catalogue, the template ...).
  QStringList protectedFiles;
};
RunResult exportPackage(const ExportJob& job, work::Control& control);

struct ImportJob {
  QString catalogPath, catalogKey;
  QString packagePath, packageKey;
  // Imported videos, music, sounds and documents point into this folder.
  QString importFolder;
  std::vector<Entry> entries;  // IDs are the package's
};
RunResult importPackage(const ImportJob& job, work::Control& control);

// What a package holds, for the selection tree: per kind its lists by name
// and its items by list and name.
struct PackageList {
  qint64 id = 0;
  QString name, description;
  QDateTime created;
};
struct PackageItem {
  qint64 id = 0;
  QString list, name, description, path;
};
struct PackageContents {
  bool ok = false;
  QString error;
  std::array<std::vector<PackageList>, 5> lists;
  std::array<std::vector<PackageItem>, 5> items;
};
PackageContents readPackage(db::Database& catalogue, db::Database& package);

// What one unpacking wrote: the files it made (not those of an earlier
// import it replaced) and the folder, when it made that too.
struct Unpacked {
  QString folder;
  bool madeFolder = false;
  QStringList created;
};
// Removes what an unpacking wrote, its folder included when it made it.
void removeUnpacked(const Unpacked& unpacked);

struct UnzipResult {
  bool ok = false;
  bool cancelled = false;
  QString error;         // nothing usable was unpacked: why
  QString folder;        // where the files went
  QString database;      // the package database there
  QStringList problems;  // entries skipped or failed: "name: reason"
  Unpacked unpacked;     // what it wrote (nothing is left when !ok)
};
// Unpacks a package flat into its extraction folder (made when missing),
// replacing files of earlier imports of the same name. An archive without
// the package database is refused before anything is written. Unsafe
// entries are skipped and reported; a damaged or oversized archive is
// refused whole. A refused, failed or cancelled unpacking leaves nothing.
// What an unpacking into the folder left when it was killed is removed.
UnzipResult unzipPackage(const QString& zipPath, work::Control& control);

}  // namespace packages
