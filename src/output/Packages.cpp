/*
 * Moves chosen lists and items between a catalogue database and a package, which is a zip of a
 * filled template database and the media files. An export copies the template, fills the copy in
 * one transaction, zips it with the media and last puts it in place beside the zip. The way back
 * is unzipPackage, then readPackage for the selection, then importPackage. Both directions copy
 * rows through RowCopier, which goes by column position, so the column check has to come first.
 * Early returns lean on destructors to roll back the transaction and delete the working copy.
 */
#include "output/Packages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "platform/DateText.h"
#include "platform/FileCopy.h"
#include "platform/Strings.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"

namespace packages {
namespace {

// Stands between the four parts of a result line. A name may hold the same characters, so a line
// is for reading and cannot be split back reliably.
const QString kSeparator = QStringLiteral(" - ");

// Table and column names cannot be bound as SQL parameters, so they are quoted into the statement
// text; values such as IDs and list names are bound.
QString q(const QString& identifier) { return text::quotedIdentifier(identifier); }

// For messages only: paths that are stored, compared or opened stay in the form they came in.
QString nativePath(const QString& p) { return QDir::toNativeSeparators(p); }

// Text after the last "." of a file name, when the "." is not its first character.
qsizetype extensionDot(const QString& name) {
  // Gives the position of the dot, not the text: 4 for "Trip.Zip", -1 for "Trip" and for
  // ".hidden", whose only dot comes first.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? dot : -1;
}

// An empty folder or "." gives the bare name, so the stored path stays relative without a leading
// "./".
QString joinPath(const QString& folder, const QString& name) {
  return folder.isEmpty() || folder == QLatin1String(".") ? name : QDir(folder).filePath(name);
}

// Column 1 is the ID, which the receiving table gives anew.
constexpr int kFirstCopied = 1;
// In every item table the file name is the fourth column, the path the fifth.
constexpr int kFileNameColumn = 3;
// Both indexes count from 0, as Statement::text does, while bind counts its slots from 1. The
// order behind them is ID, list, item name, file name, path.
constexpr int kPathColumn = 4;

// Copies rows of one table from one file into another, column for column
// by position, leaving the ID to the receiving table.
class RowCopier {
 public:
  // The column names come from the source table alone and serve both statements, so the receiving
  // table must have passed columnMismatch before. Both databases must outlive the copier, whose
  // statements belong to them.
  RowCopier(db::Database& from, db::Database& to, const QString& table) : from_(from), to_(to) {
    for (const auto& c : from.columns(table)) columns_ << c.name;
    QStringList copied, marks;
    for (int i = kFirstCopied; i < columns_.size(); ++i) {
      copied << q(columns_[i]);
      marks << QStringLiteral("?");
    }
    QStringList all;
    for (const QString& c : columns_) all << q(c);
    // The ID is selected too, although it is not copied: that way a position in the result equals
    // the position in columns_, and text(4) is the path. The INSERT is prepared only when this
    // worked, so error_ keeps the first failure.
    select_ = from.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?").arg(all.join(u','), q(table)), &error_);
    if (!error_)
      insert_ = to.prepare(
          QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(table), copied.join(u','), marks.join(u',')),
          &error_);
  }

  // False when either statement could not be prepared; error() then tells why. Check it before the
  // first read.
  bool valid() const { return select_.valid() && insert_.valid(); }
  db::Error error() const { return error_; }

  // Reads the row; false when there is none (or on error: see error()).
  bool read(qint64 id) {
    // The statement is used again for each row, and SQLite takes no new binding on a statement
    // that has been stepped until it is reset.
    select_.reset();
    select_.bind(1, id);
    return select_.step(&error_);
  }
  // Reads from the row the SELECT stands on. It stays there through write(), so callers can still
  // take names and the path after writing, until the next read().
  QString text(int column) const { return select_.text(column); }

  // Writes the row read last, with replaced columns given their new value.
  bool write(const std::map<int, QVariant>& replaced = {}) {
    insert_.reset();
    // With column 0 left out, column i lands in slot i - 1 + 1: the path, column 4, goes to slot
    // 4. Each slot is bound anew for each row, so no value of the row before can remain.
    for (int i = kFirstCopied; i < columns_.size(); ++i) {
      const int slot = i - kFirstCopied + 1;
      const auto it = replaced.find(i);
      if (it != replaced.end())
        insert_.bind(slot, it->second);
      else
        insert_.bindFrom(slot, select_, i);
    }
    // An INSERT yields no row, so what step returns tells nothing here and error_ decides.
    insert_.step(&error_);
    return !error_;
  }

 private:
  db::Database& from_;
  db::Database& to_;
  QStringList columns_;
  db::Statement select_, insert_;
  db::Error error_;
};

// Finds a list row's ID by name: the exact name first, then without regard
// to the case of A to Z, as list names compare.
std::optional<qint64> findList(db::Database& d, const ItemKind& k, const QString& name) {
  // The exact pass matters when names differ only in case: with "trip" as ID 3 and "Trip" as ID 5,
  // a search for "Trip" gives 5, where the second pass alone would give 3. Among equal names the
  // lowest ID wins.
  for (const char* collate : {"", " COLLATE NOCASE"}) {
    const QVariant id = d.scalar(QStringLiteral("SELECT \"ID\" FROM %1 WHERE %2 = ?%3 ORDER BY \"ID\" LIMIT 1")
                                     .arg(q(k.listTable), q(k.listNameField), QLatin1String(collate)),
                                 {name});
    if (id.isValid() && !id.isNull()) return id.toLongLong();
  }
  return std::nullopt;
}

// The time is that of the call, when the row was copied, not when the zip was finished or the
// transaction committed.
QString resultLine(const QString& list, const QString& item, const QString& path) {
  return QStringList{list, item, path, datetext::dateTime(QDateTime::currentDateTime())}.join(kSeparator);
}

QString dbError(const QString& what, const db::Error& e) { return what + QStringLiteral(": ") + db::errorText(e); }

// Checks the tables of the kinds the entries use.
QString checkTables(db::Database& catalogue, db::Database& package, const std::vector<Entry>& entries) {
  // Indexed by Kind, like the other arrays of five here, so a kind's value must stay below 5.
  // Kinds without an entry are not checked, and a package lacking their tables can still be used.
  std::array<bool, 5> used{};
  for (const Entry& e : entries) used[size_t(e.kind)] = true;
  for (const ItemKind& k : ItemKinds()) {
    if (!used[size_t(k.kind)]) continue;
    // Both tables are checked even when only lists or only items of the kind were chosen.
    for (const QString& table : {k.listTable, k.itemTable}) {
      const QString why = columnMismatch(catalogue, package, table);
      if (!why.isEmpty()) return why;
    }
  }
  return {};
}

// Removes a temporary file unless it was put in place.
struct TempFile {
  // Empty means there is nothing to remove. The export clears it once the file has moved to its
  // final name; on an early return the destructor deletes the working copy.
  QString path;
  ~TempFile() {
    if (!path.isEmpty()) QFile::remove(path);
  }
};

}  // namespace

// ------------------------------------------------------------------ names

PackageNames namesFor(const QString& location) {
  // For "out/Trip.zip" the folder is "out/", the base "Trip" and the extension ".zip", giving
  // out/Trip.Mdb and out/Trip.zip. Another extension is dropped as well: "Trip.old" gives Trip.Mdb
  // and Trip.ZIP. Only "/" counts as a folder separator here.
  const QString path = location.trimmed();
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
  const QString name = path.mid(slash + 1);
  const qsizetype dot = extensionDot(name);
  const QString base = dot > 0 ? name.left(dot) : name;
  const QString ext = dot > 0 ? name.mid(dot) : QString();
  PackageNames n;
  n.database = folder + base + QStringLiteral(".Mdb");
  n.zip = folder + base + (ext.compare(QLatin1String(".ZIP"), Qt::CaseInsensitive) == 0 ? ext : QStringLiteral(".ZIP"));
  return n;
}

QString baseFileName(const QString& storedName, QString* why) {
  const QString s = storedName.trimmed();
  const QString name = text::afterLastSeparator(s);
  // "." and ".." would name a folder once joined to one, so they are refused just like an empty
  // name.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
    if (why) *why = QStringLiteral("the file name \"%1\" names no file").arg(storedName);
    return {};
  }
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
      if (why) *why = QStringLiteral("the file name holds control characters");
      return {};
    }
  }
  return name;
}

// Only the last extension goes: Trip.v2.ZIP unpacks into Trip.v2. A name without an extension is
// used whole.
QString extractionFolderFor(const QString& zipPath) {
  const QFileInfo fi(zipPath);
  const QString name = fi.fileName();
  const qsizetype dot = extensionDot(name);
  return fi.dir().filePath(dot > 0 ? name.left(dot) : name);
}

// Matches what an export puts in: namesFor gives the zip and the database one base name. A zip
// given another base name afterwards is therefore refused by unzipPackage, as the database inside
// keeps the old one.
QString databaseNameFor(const QString& zipPath) {
  return QFileInfo(extractionFolderFor(zipPath)).fileName() + QStringLiteral(".Mdb");
}

QString columnMismatch(db::Database& catalogue, db::Database& package, const QString& table) {
  if (!package.hasTable(table)) return QStringLiteral("The package database has no table \"%1\".").arg(table);
  const auto want = catalogue.columns(table);
  const auto have = package.columns(table);
  // A table the catalogue itself lacks has no columns and counts as a mismatch, so two empty
  // column sets never pass. Only names are compared, without regard to case, not column types.
  bool same = want.size() == have.size() && !want.isEmpty();
  // The sizes are known to be equal whenever the loop body runs, which keeps have[i] in range; the
  // first difference ends it.
  for (qsizetype i = 0; same && i < want.size(); ++i)
    same = want[i].name.compare(have[i].name, Qt::CaseInsensitive) == 0;
  if (same) return {};
  return QStringLiteral(
             "The package database's table \"%1\" does not have the catalogue's columns in the "
             "catalogue's order, so its rows cannot be copied.")
      .arg(table);
}

// ------------------------------------------------------------ export

std::vector<UnreadableFile> unreadableFiles(db::Database& catalogue, const std::vector<Entry>& entries) {
  std::vector<UnreadableFile> out;
  // One statement per kind, prepared when the first item of that kind comes up and used again for
  // the rest.
  std::array<db::Statement, 5> paths;
  for (const Entry& e : entries) {
    // Lists have no file, and a picture's bytes are in its row, so neither can be unreadable here.
    if (e.isList || e.kind == Kind::Picture) continue;
    const ItemKind& k = KindOf(e.kind);
    db::Statement& st = paths[size_t(e.kind)];
    if (!st.valid())
      st = catalogue.prepare(
          QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?").arg(q(k.itemPathField), q(k.itemTable)));
    st.reset();
    st.bind(1, e.id);
    if (!st.step()) continue;  // gone: skipped later without a line
    const QString path = st.text(0);
    // The checks go from the general to the particular, so the reason given is the first that
    // applies: a folder's path exists but is reported as not a file.
    const QFileInfo fi(path);
    QString reason;
    if (path.trimmed().isEmpty())
      reason = QStringLiteral("the record names no file");
    else if (!fi.exists())
      reason = QStringLiteral("the file does not exist");
    else if (!fi.isFile())
      reason = QStringLiteral("it is not a file");
    else if (!fi.isReadable())
      reason = QStringLiteral("the file cannot be read");
    if (!reason.isEmpty()) out.push_back({e.kind, e.id, path, reason});
  }
  return out;
}

RunResult exportPackage(const ExportJob& job, work::Control& control) {
  RunResult r;
  for (const QString& target : {job.target.database, job.target.zip}) {
    for (const QString& kept : job.protectedFiles) {
      // Both targets are compared, since the zip and the database beside it each replace an
      // existing file of that name.
      if (filecopy::sameFile(target, kept)) {
        r.error = QStringLiteral("\"%1\" is one of the program's own databases; a package cannot be written over it.")
                      .arg(nativePath(target));
        return r;
      }
    }
  }
  // Looking at the database's folder covers the zip too, as namesFor puts both into one folder. A
  // relative target is resolved against the current directory.
  if (!QFileInfo(QFileInfo(job.target.database).absolutePath()).isDir()) {
    r.error = QStringLiteral("The folder \"%1\" does not exist.")
                  .arg(nativePath(QFileInfo(job.target.database).absolutePath()));
    return r;
  }
  db::Error e;
  auto catalogue = db::Database::openPrivate(job.catalogPath, job.catalogKey, &e);
  if (!catalogue) {
    r.error = dbError(QStringLiteral("The catalogue cannot be opened"), e);
    return r;
  }

  control.progress(0, 0, QStringLiteral("Copying the package template"));
  TempFile temp;
  // A working copy: it reaches the disk inside the zip.
  const filecopy::Result copied =
      filecopy::copyBeside(job.templatePath, job.target.database, &temp.path, control, 0, 0, filecopy::Flush::No);
  // Asked before ok, so that a cancel comes back as cancelled without an error text.
  if (copied.cancelled) {
    r.cancelled = true;
    return r;
  }
  if (!copied.ok) {
    r.error = QStringLiteral("The package template cannot be copied: ") + copied.error;
    return r;
  }

  std::vector<ziparchive::SourceFile> media;
  std::vector<int> mediaItem;  // index into lines of the item a file belongs to
  {
    // Open only within this block: the database must be committed and closed before createZip
    // reads the file and replaceWith moves it.
    auto package = db::Database::openExclusive(temp.path, job.templateKey, &e);
    if (!package) {
      r.error = dbError(QStringLiteral("The package template cannot be opened"), e);
      return r;
    }
    // Nothing of the working copy need reach the disk by itself: a failure
    // removes it, and the zip holds what a success wrote.
    package->exec(QStringLiteral("PRAGMA synchronous = OFF"));
    package->exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    if (const QString why = checkTables(*catalogue, *package, job.entries); !why.isEmpty()) {
      r.error = why;
      return r;
    }
    // Declared after the package, so on an early return it rolls back while the database is still
    // open.
    db::Transaction transaction(*package);
    if (!transaction.ok()) {
      r.error = dbError(QStringLiteral("The package database cannot be written"), package->lastError());
      return r;
    }
    // One copier per table, made on first use, so a batch of many items prepares its statements
    // once. Being declared after both databases, the copiers release their statements before the
    // connections close.
    std::map<QString, std::unique_ptr<RowCopier>> copiers;
    auto copierFor = [&](const QString& table) -> RowCopier& {
      auto& c = copiers[table];
      if (!c) c = std::make_unique<RowCopier>(*catalogue, *package, table);
      return *c;
    };
    // A list can stand in the batch more than once (a sorted page has a
    // group per name, each under the album of its first item): the package
    // holds it once, with every item chosen under any of its entries.
    std::set<std::pair<int, qint64>> listsWritten;
    const qint64 total = qint64(job.entries.size());
    qint64 done = 0;
    for (const Entry& entry : job.entries) {
      if (control.cancelled()) {
        r.cancelled = true;
        return r;
      }
      control.progress(done++, total, QStringLiteral("Writing the package database"));
      const ItemKind& k = KindOf(entry.kind);
      if (entry.isList) {
        const auto id = findList(*catalogue, k, entry.listName);
        if (!id) continue;  // deleted since it was chosen
        // Keyed by the ID found, not by the name typed: "Trip" and "trip" may lead to the same
        // row, and the second insert then reports false. The kind belongs to the key because IDs
        // repeat between tables.
        if (!listsWritten.insert({int(entry.kind), *id}).second) continue;
        RowCopier& c = copierFor(k.listTable);
        if (!c.valid() || !c.read(*id) || !c.write()) {
          // A failure without an error means the row went away between the lookup and the read; it
          // is passed over like a deleted list.
          if (c.error()) {
            r.error = dbError(QStringLiteral("The list \"%1\" cannot be written").arg(entry.listName), c.error());
            return r;
          }
        }
        continue;
      }
      if (job.leaveOut.contains({int(entry.kind), entry.id})) continue;
      RowCopier& c = copierFor(k.itemTable);
      if (!c.valid()) {
        r.error = dbError(QStringLiteral("The table \"%1\" cannot be read").arg(k.itemTable), c.error());
        return r;
      }
      // False has two meanings: an error stops the whole run, while a missing row only skips this
      // entry.
      if (!c.read(entry.id)) {
        if (c.error()) {
          r.error = dbError(QStringLiteral("The catalogue cannot be read"), c.error());
          return r;
        }
        continue;  // deleted since it was chosen: no line
      }
      if (!c.write()) {
        r.error = dbError(QStringLiteral("The item \"%1\" cannot be written").arg(c.text(2)), c.error());
        return r;
      }
      const QString path = c.text(kPathColumn);
      // A picture travels inside the row just written, so only the other kinds add a file to the
      // zip.
      if (entry.kind != Kind::Picture) {
        media.push_back({path, {}});
        mediaItem.push_back(int(r.lines.size()));
      }
      // Columns 1 and 2 are the list's name and the item's name. Items refer to their list by that
      // text, so the new IDs given on insertion break no link.
      r.lines << resultLine(c.text(1), c.text(2), path);
    }
    control.progress(total, total, QStringLiteral("Writing the package database"));
    if (!transaction.commit(&e)) {
      r.error = dbError(QStringLiteral("The package database cannot be written"), e);
      return r;
    }
  }

  std::vector<ziparchive::SourceFile> sources = media;
  // The database goes last, which keeps the media files at the same indexes in media and in the
  // zip's result. It is stored under the target's name, such as Trip.Mdb, because unzipPackage
  // looks for that name.
  sources.push_back({temp.path, QFileInfo(job.target.database).fileName()});
  ziparchive::CreateOptions options;
  options.replaceExisting = true;
  const ziparchive::CreateResult zipped = ziparchive::createZip(job.target.zip, sources, options, control);
  if (zipped.cancelled) {
    r.cancelled = true;
    // Lines were collected while rows were copied, but without a zip no item has been exported.
    r.lines.clear();
    return r;
  }
  if (!zipped.ok) {
    r.error = QStringLiteral("The package \"%1\" cannot be written: %2").arg(nativePath(job.target.zip), zipped.error);
    for (const auto& f : zipped.files)
      if (f.status != ziparchive::CreatedFile::Status::Stored && !f.message.isEmpty())
        r.problems << nativePath(f.source) + QStringLiteral(": ") + f.message;
    r.lines.clear();
    return r;
  }
  // Entries are flat, so a/song.mp3 and b/song.mp3 compete for one name. The item whose file lost
  // is still exported and counted; only a problem line tells of it.
  for (size_t i = 0; i < media.size() && i < zipped.files.size(); ++i) {
    if (zipped.files[i].status == ziparchive::CreatedFile::Status::Superseded)
      r.problems << QStringLiteral("%1: another file of the name \"%2\" took its place in the package")
                        .arg(nativePath(media[i].path), zipped.files[i].entryName);
  }
  QString error;
  // By now the zip is complete, so a failure here is a problem line and not an error. The path is
  // cleared only on success; otherwise TempFile removes the working copy.
  if (filecopy::replaceWith(temp.path, job.target.database, &error, filecopy::Flush::No))
    temp.path.clear();
  else
    r.problems << QStringLiteral("The package database was not kept beside the package: ") + error;
  r.count = int(r.lines.size());
  r.ok = true;
  return r;
}

// ------------------------------------------------------------ import

RunResult importPackage(const ImportJob& job, work::Control& control) {
  RunResult r;
  db::Error e;
  auto package = db::Database::openPrivate(job.packagePath, job.packageKey, &e);
  if (!package) {
    r.error = dbError(QStringLiteral("The package database cannot be opened"), e);
    return r;
  }
  auto catalogue = db::Database::openPrivate(job.catalogPath, job.catalogKey, &e);
  if (!catalogue) {
    r.error = dbError(QStringLiteral("The catalogue cannot be opened"), e);
    return r;
  }
  if (const QString why = checkTables(*catalogue, *package, job.entries); !why.isEmpty()) {
    r.error = why;
    return r;
  }
  db::Transaction transaction(*catalogue);
  if (!transaction.ok()) {
    r.error = dbError(QStringLiteral("The catalogue cannot be written"), catalogue->lastError());
    return r;
  }
  std::map<QString, std::unique_ptr<RowCopier>> copiers;
  auto copierFor = [&](const QString& table) -> RowCopier& {
    auto& c = copiers[table];
    // The direction is the reverse of the export: rows are read from the package and inserted into
    // the catalogue.
    if (!c) c = std::make_unique<RowCopier>(*package, *catalogue, table);
    return *c;
  };
  std::array<bool, 5> touched{};
  const qint64 total = qint64(job.entries.size());
  qint64 done = 0;
  for (const Entry& entry : job.entries) {
    if (control.cancelled()) {
      r.cancelled = true;
      return r;  // the transaction rolls back
    }
    control.progress(done++, total, QStringLiteral("Adding to the catalogue"));
    const ItemKind& k = KindOf(entry.kind);
    touched[size_t(entry.kind)] = true;
    if (entry.isList) {
      const auto inPackage = findList(*package, k, entry.listName);
      // A list the catalogue already has, in whatever letter case, is left as it is, and imported
      // items join it by name. This also covers a list chosen twice, since the second lookup finds
      // the row just inserted.
      if (!inPackage || findList(*catalogue, k, entry.listName)) continue;
      RowCopier& c = copierFor(k.listTable);
      if (!c.valid() || !c.read(*inPackage) || !c.write()) {
        r.error = dbError(QStringLiteral("The list \"%1\" cannot be added").arg(entry.listName), c.error());
        return r;
      }
      continue;
    }
    RowCopier& c = copierFor(k.itemTable);
    if (!c.valid()) {
      r.error = dbError(QStringLiteral("The package table \"%1\" cannot be read").arg(k.itemTable), c.error());
      return r;
    }
    if (!c.read(entry.id)) {
      if (c.error()) {
        r.error = dbError(QStringLiteral("The package database cannot be read"), c.error());
        return r;
      }
      continue;  // a foreign ID: no line
    }
    // The result line shows the path as the package has it, while the row gets the new one.
    const QString storedPath = c.text(kPathColumn);
    std::map<int, QVariant> replaced;
    if (entry.kind != Kind::Picture) {
      // The file name is package data: only its last part names a file,
      // and only inside the folder the package was unpacked into.
      QString why;
      const QString name = baseFileName(c.text(kFileNameColumn), &why);
      if (name.isEmpty()) {
        r.problems << QStringLiteral("%1: left out, %2").arg(c.text(2), why);
        // Only this item is dropped; the run goes on and the others are still committed.
        continue;
      }
      // Only the path changes, the file name column is copied as stored. With the import folder
      // "Trip", a file name "C:\old\song.mp3" gives the path "Trip/song.mp3".
      replaced[kPathColumn] = joinPath(job.importFolder, name);
    }
    if (!c.write(replaced)) {
      r.error = dbError(QStringLiteral("The item \"%1\" cannot be added").arg(c.text(2)), c.error());
      return r;
    }
    r.lines << resultLine(c.text(1), c.text(2), storedPath);
  }
  control.progress(total, total, QStringLiteral("Adding to the catalogue"));
  if (!transaction.commit(&e)) {
    r.error = dbError(QStringLiteral("The catalogue cannot be written"), e);
    r.lines.clear();
    return r;
  }
  // Handed over only after the commit, so a failed or cancelled run reports no kind as changed.
  r.kindsChanged = touched;
  r.count = int(r.lines.size());
  r.ok = true;
  return r;
}

// ------------------------------------------------------------ reading

PackageContents readPackage(db::Database& catalogue, db::Database& package) {
  PackageContents out;
  // Here the tables of every kind are checked, not only those in use, and before any row is read:
  // the selection may go on to include any of them.
  for (const ItemKind& k : ItemKinds()) {
    for (const QString& table : {k.listTable, k.itemTable}) {
      if (const QString why = columnMismatch(catalogue, package, table); !why.isEmpty()) {
        out.error = why;
        return out;
      }
    }
  }
  db::Error e;
  // Names sort without regard to case, and the ID settles ties, so equal names come in the same
  // order each time.
  for (const ItemKind& k : ItemKinds()) {
    auto& lists = out.lists[size_t(k.kind)];
    db::Statement st = package.prepare(
        QStringLiteral("SELECT \"ID\", %1, %2, \"DateCreated\" FROM %3 ORDER BY %1 COLLATE NOCASE, \"ID\"")
            .arg(q(k.listNameField), q(k.listDescField), q(k.listTable)),
        &e);
    while (st.step(&e)) lists.push_back({st.int64(0), st.text(1), st.text(2), datetext::parseIso(st.text(3))});
    auto& items = out.items[size_t(k.kind)];
    st = package.prepare(
        QStringLiteral("SELECT \"ID\", %1, %2, %3, %4 FROM %5 ORDER BY %1 COLLATE NOCASE, %2 "
                       "COLLATE NOCASE, \"ID\"")
            .arg(q(k.itemListField), q(k.itemNameField), q(k.itemDescField), q(k.itemPathField), q(k.itemTable)),
        &e);
    while (st.step(&e)) items.push_back({st.int64(0), st.text(1), st.text(2), st.text(3), st.text(4)});
    // The loops end both at the last row and on an error; e tells the two apart.
    if (e) {
      out.error = dbError(QStringLiteral("The package database cannot be read"), e);
      return out;
    }
  }
  out.ok = true;
  return out;
}

// ------------------------------------------------------------ unzip

void removeUnpacked(const Unpacked& unpacked) {
  // Files go first because rmdir removes only an empty folder. Replaced files of an earlier import
  // are not in created and so stay.
  for (const QString& file : unpacked.created) QFile::remove(file);
  // Only when empty: a file put there meanwhile is not ours to remove.
  if (unpacked.madeFolder) QDir().rmdir(unpacked.folder);
}

UnzipResult unzipPackage(const QString& zipPath, work::Control& control) {
  UnzipResult r;
  r.folder = extractionFolderFor(zipPath);
  // The database is base.Mdb; a package made elsewhere may spell it in
  // other letter case. Without it nothing is unpacked.
  const ziparchive::ListResult listed = ziparchive::listZip(zipPath);
  if (!listed.ok) {
    r.error = QStringLiteral("The package \"%1\" cannot be unpacked: %2").arg(nativePath(zipPath), listed.error);
    return r;
  }
  const QString wanted = databaseNameFor(zipPath);
  QString databaseEntry;
  for (const ziparchive::Entry& e : listed.entries) {
    if (e.kind != ziparchive::Entry::Kind::File) continue;
    // Folders inside the archive are ignored, as unpacking is flat too: "x/Trip.Mdb" matches
    // Trip.Mdb. The full entry name is kept to recognise the file again after extraction.
    const QString name = ziparchive::flatName(e.name);
    if (name == wanted) {
      databaseEntry = e.name;
      break;
    }
    // The first match in other letter case is only held in reserve: with trip.mdb before Trip.Mdb
    // in the archive, the loop goes on and takes the exact one.
    if (databaseEntry.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0) databaseEntry = e.name;
  }
  if (databaseEntry.isEmpty()) {
    r.error = QStringLiteral("The package \"%1\" holds no package database \"%2\".").arg(nativePath(zipPath), wanted);
    return r;
  }

  r.unpacked.folder = r.folder;
  // Must be asked before mkpath, after which the folder exists either way and removeUnpacked could
  // not tell whose it is.
  r.unpacked.madeFolder = !QFileInfo(r.folder).isDir();
  if (r.unpacked.madeFolder && !QDir().mkpath(r.folder)) {
    r.error = QStringLiteral("The folder \"%1\" cannot be made.").arg(nativePath(r.folder));
    r.unpacked = {};
    return r;
  }
  // What an import into this folder left when it was killed goes first.
  ziparchive::removeUnpackLeftovers(r.folder);
  ziparchive::ExtractOptions options;
  options.existing = ziparchive::Existing::Replace;
  const ziparchive::ExtractResult x = ziparchive::extractZip(zipPath, r.folder, options, control);
  for (const ziparchive::ExtractedFile& f : x.files) {
    if (f.status == ziparchive::ExtractedFile::Status::Extracted ||
        f.status == ziparchive::ExtractedFile::Status::Renamed)
      r.unpacked.created << f.path;
    // Taken from the extraction result, since the file may have been written under another name
    // than its entry. A replaced older database counts as well; only skipped and failed entries do
    // not.
    if (f.entryName == databaseEntry && r.database.isEmpty() && !f.path.isEmpty() &&
        f.status != ziparchive::ExtractedFile::Status::Skipped && f.status != ziparchive::ExtractedFile::Status::Failed)
      r.database = f.path;
  }
  r.problems = x.problems();
  // Undoes the unpacking and returns a copy of r, so cancelled or error must be set before the
  // call. The problems stay in the result to explain the refusal.
  const auto refuse = [&r] {
    removeUnpacked(r.unpacked);
    r.unpacked = {};
    r.database.clear();
    return r;
  };
  if (x.cancelled) {
    r.cancelled = true;
    return refuse();
  }
  if (!x.error.isEmpty()) {
    r.error = QStringLiteral("The package \"%1\" cannot be unpacked: %2").arg(nativePath(zipPath), x.error);
    return refuse();
  }
  // The listing showed the database, but its own entry was skipped or failed, and the media files
  // are of no use without it.
  if (r.database.isEmpty()) {
    r.error = QStringLiteral("The package database \"%1\" of \"%2\" cannot be unpacked.")
                  .arg(wanted, nativePath(zipPath));
    return refuse();
  }
  // Problems may still be present: skipped entries other than the database do not refuse the
  // package.
  r.ok = true;
  return r;
}

}  // namespace packages
