// Packages on real files: export from a catalogue with pictures, videos,
// music, sounds and documents, unpack, import into an empty catalogue;
// cancels, refusals and hostile packages.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "CatalogueFixture.h"
#include "FileBytes.h"
#include "RawZip.h"
#include "TestSupport.h"
#include "core/ItemKinds.h"
#include "output/Packages.h"
#include "platform/zip/ZipArchive.h"

using namespace packages;
using testing_support::CatalogueFixture;
using testing_support::fileBytes;
using testing_support::folderNames;
using testing_support::putFileBytes;
using testing_support::RawEntry;
using testing_support::rawZip;
using testing_support::rowCount;
using testing_support::tableRows;

namespace {

// Cancels at the n-th progress report.
class CancelAt : public work::Control {
 public:
  explicit CancelAt(int n) : n_(n) {}
  // Reports are counted in progress and compared here, so 0 cancels before the first report and 3
  // cancels once the third has come in. From then on the answer stays true.
  bool cancelled() const override { return calls_ >= n_; }
  void progress(qint64, qint64, const QString&) override { ++calls_; }
  int calls() const { return calls_; }

 private:
  int n_;
  int calls_ = 0;
};

// Cancels from the n-th time the work looks whether to stop. Progress
// reports would not do for the zip: it reports at most every 50 ms, so how
// many come depends on the machine's speed; its looks come per block read.
class CancelAtLook : public work::Control {
 public:
  explicit CancelAtLook(int n) : n_(n) {}
  // The count is compared before it is raised: with 0 the first look already cancels, with 2 two
  // looks pass and the third cancels. Looks after that still count and still cancel.
  bool cancelled() const override { return looks_++ >= n_; }
  void progress(qint64, qint64, const QString&) override {}
  int looks() const { return looks_; }

 private:
  int n_;
  // The interface makes cancelled() const, yet asking is what has to be counted here, hence
  // mutable.
  mutable int looks_ = 0;
};

// Holds a source catalogue with lists and items of five kinds, and two temporary folders: packages
// mostly go to out, while dest takes the target catalogue and packages that must stay apart from
// those in out. Each test gets its own set, so changing the template or deleting media in one does
// not affect another.
class PackagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the
    // catalogue without checking it again.
    ASSERT_TRUE(f.catalogue);
    f.addList(Kind::Picture, "Trip-2010");
    beach =
        f.addItem(Kind::Picture, "Trip-2010", "Beach", "/photos/trip.2010/beach.jpg", QByteArray("\xff\xd8 beach", 8));
    hill = f.addItem(Kind::Picture, "Trip-2010", "Hill", "/photos/hill.png", QByteArray(3000, 'h'));
    f.addList(Kind::Picture, "Unused");
    // A video list of the album's name; two films of one file name.
    f.addList(Kind::Video, "Trip-2010");
    // The two films differ in both length and letter, so the bytes found after unpacking tell
    // which of them travelled.
    clipA = f.addItem(Kind::Video, "Trip-2010", "Clip one", f.makeMedia("a/clip.mp4", QByteArray(5000, 'a')));
    clipB = f.addItem(Kind::Video, "Trip-2010", "Clip two", f.makeMedia("b/clip.mp4", QByteArray(7000, 'b')));
    f.addList(Kind::Music, "Tunes");
    song = f.addItem(Kind::Music, "Tunes", "Song", f.makeMedia("song.mp3", "ID3 song"));
    f.addList(Kind::Sound, "Noises");
    bell = f.addItem(Kind::Sound, "Noises", "Bell", f.makeMedia("bell.wav", "RIFF bell"));
    f.addList(Kind::Document, "Docs");
    notes = f.addItem(Kind::Document, "Docs", "Notes", f.makeMedia("notes.txt", "some notes"));
  }

  // Seven items and their five lists, twelve entries in all. The order matters: the first three
  // are the pictures-only selection, and Beach is expected on the first log line. The list
  // "Unused" is left out on purpose, so it must not turn up in a package.
  std::vector<Entry> everything() const {
    return {{Kind::Picture, true, "Trip-2010"},
            {Kind::Picture, false, "Trip-2010", beach},
            {Kind::Picture, false, "Trip-2010", hill},
            {Kind::Video, true, "Trip-2010"},
            {Kind::Video, false, "Trip-2010", clipA},
            {Kind::Video, false, "Trip-2010", clipB},
            {Kind::Music, true, "Tunes"},
            {Kind::Music, false, "Tunes", song},
            {Kind::Sound, true, "Noises"},
            {Kind::Sound, false, "Noises", bell},
            {Kind::Document, true, "Docs"},
            {Kind::Document, false, "Docs", notes}};
  }

  ExportJob exportJob(const QString& location, std::vector<Entry> entries) const {
    ExportJob job;
    // The export needs the template beside the catalogue, and both are also named as protected,
    // which is what makes it refuse them as targets.
    job.catalogPath = f.program.catalog();
    job.templatePath = f.program.file("PackFile.MDB");
    job.target = namesFor(location);
    job.entries = std::move(entries);
    job.protectedFiles = {job.catalogPath, job.templatePath};
    return job;
  }

  ImportJob importJob(const QString& catalogue, const QString& packageDb, const std::vector<Entry>& entries) const {
    ImportJob job;
    job.catalogPath = catalogue;
    job.packagePath = packageDb;
    // The import folder is where the package database lies. Unpacking puts the media files there
    // too, so the imported paths lead to them.
    job.importFolder = QFileInfo(packageDb).absolutePath();
    job.entries = entries;
    return job;
  }

  // The selection the window builds from a package: every list and item.
  static std::vector<Entry> entriesOf(const PackageContents& c) {
    std::vector<Entry> out;
    // Lists and items are looked up per kind, which keeps the picture list "Trip-2010" apart from
    // the video list of that name. Within a kind an item is tied to its list by name, and the
    // list's entry goes before its items.
    for (const ItemKind& k : ItemKinds()) {
      for (const PackageList& l : c.lists[size_t(k.kind)]) {
        out.push_back({k.kind, true, l.name});
        for (const PackageItem& i : c.items[size_t(k.kind)])
          if (i.list == l.name) out.push_back({k.kind, false, l.name, i.id});
      }
    }
    return out;
  }

  PackageContents contentsOf(const QString& packageDb, const QString& key = {}) const {
    db::Error e;
    auto package = db::Database::openPrivate(packageDb, key, &e);
    EXPECT_TRUE(package) << db::errorText(e).toStdString();
    // ASSERT macros cannot be used in a function that returns a value. A failed opening is
    // therefore recorded by EXPECT and answered with empty contents, and nothing is read through a
    // null package.
    return package ? readPackage(*f.catalogue, *package) : PackageContents{};
  }

  QString emptyCatalogue() {
    // The path is fixed, so a test should call this once and keep the result; a second call would
    // aim at the same file.
    const QString path = dest.filePath("Kesmere.MDB");
    EXPECT_TRUE(testing_support::makeDatabase("Kesmere", path));
    return path;
  }

  CatalogueFixture f;
  QTemporaryDir out, dest;
  work::SimpleControl control;
  qint64 beach = 0, hill = 0, clipA = 0, clipB = 0, song = 0, bell = 0, notes = 0;
};

TEST(PackageNamesTest, TypedLocationsGiveOnePairOfFiles) {
  // Only a known ending is taken off: "Trip.2010.mdb" keeps its "2010", and the dot in "/p.q" is
  // left alone. The database ending is written as ".Mdb" however it was typed, while a typed
  // ".Zip" keeps its spelling. Blanks around the location are dropped.
  const struct {
    const char* typed;
    const char* database;
    const char* zip;
  } cases[] = {
      {"/p/Trip", "/p/Trip.Mdb", "/p/Trip.ZIP"},       {"/p/Trip.Mdb", "/p/Trip.Mdb", "/p/Trip.ZIP"},
      {"/p/Trip.Zip", "/p/Trip.Mdb", "/p/Trip.Zip"},   {"/p/Trip.2010.mdb", "/p/Trip.2010.Mdb", "/p/Trip.2010.ZIP"},
      {"/p.q/Trip", "/p.q/Trip.Mdb", "/p.q/Trip.ZIP"}, {"  /p/Trip  ", "/p/Trip.Mdb", "/p/Trip.ZIP"},
  };
  for (const auto& c : cases) {
    const PackageNames n = namesFor(QString::fromUtf8(c.typed));
    EXPECT_EQ(n.database, QString::fromUtf8(c.database)) << c.typed;
    EXPECT_EQ(n.zip, QString::fromUtf8(c.zip)) << c.typed;
  }
  // Unpacked beside the zip, into a folder named up to the last ".".
  EXPECT_EQ(extractionFolderFor("/p/Trip.ZIP"), "/p/Trip");
  // Folder and database share the stem "Trip.2010", the same one namesFor would use, so the
  // database can be found by name after unpacking.
  EXPECT_EQ(extractionFolderFor("/p/Trip.2010.zip"), "/p/Trip.2010");
  EXPECT_EQ(databaseNameFor("/p/Trip.2010.zip"), "Trip.2010.Mdb");
}

TEST(PackageNamesTest, StoredFileNamesAreReducedToTheirLastPart) {
  EXPECT_EQ(baseFileName("../x.mp4"), "x.mp4");
  // Backslashes part folders as well as slashes do, whatever system the tests run on, since a
  // stored name may come from Windows.
  EXPECT_EQ(baseFileName("C:\\Films\\..\\y.avi"), "y.avi");
  EXPECT_EQ(baseFileName("/etc/passwd"), "passwd");
  // These have no usable last part: it is empty, a dot, two dots, or holds a tab. The result is
  // then empty and the reason is filled in.
  for (const char* bad : {"", "..", "a/..", ".", "dir/", "a\tb"}) {
    QString why;
    EXPECT_TRUE(baseFileName(QString::fromUtf8(bad), &why).isEmpty()) << bad;
    EXPECT_FALSE(why.isEmpty()) << bad;
  }
}

TEST_F(PackagesTest, RoundTripIntoAnEmptyCatalogueBringsBackEveryRowAndFile) {
  const RunResult exported = exportPackage(exportJob(out.filePath("Trip"), everything()), control);
  ASSERT_TRUE(exported.ok) << exported.error.toStdString();
  // Lists are not counted: twelve entries go in, but the seven items make the count and the log
  // lines.
  EXPECT_EQ(exported.count, 7);
  ASSERT_EQ(exported.lines.size(), 7);
  EXPECT_TRUE(exported.lines[0].startsWith("Trip-2010 - Beach - /photos/trip.2010/beach.jpg - "));
  // The two films share a name: one file travels, and that is said.
  ASSERT_EQ(exported.problems.size(), 1);
  EXPECT_TRUE(exported.problems[0].contains("clip.mp4"));
  // The database stays beside the zip as a file of its own and is also packed into it.
  EXPECT_EQ(folderNames(out.path()), (QStringList{"Trip.Mdb", "Trip.ZIP"}));

  const ziparchive::ListResult listed = ziparchive::listZip(out.filePath("Trip.ZIP"));
  ASSERT_TRUE(listed.ok);
  QStringList names;
  for (const auto& e : listed.entries) names << e.name;
  names.sort();
  // Five names: the database, and four media files for five media items, because the two films
  // share one. The pictures add no file, as their bytes travel in the database.
  EXPECT_EQ(names, (QStringList{"Trip.Mdb", "bell.wav", "clip.mp4", "notes.txt", "song.mp3"}));

  const UnzipResult unzipped = unzipPackage(out.filePath("Trip.ZIP"), control);
  ASSERT_TRUE(unzipped.ok) << unzipped.error.toStdString();
  EXPECT_EQ(unzipped.folder, out.filePath("Trip"));
  EXPECT_EQ(unzipped.database, out.filePath("Trip/Trip.Mdb"));

  const PackageContents contents = contentsOf(unzipped.database);
  ASSERT_TRUE(contents.ok) << contents.error.toStdString();
  EXPECT_EQ(contents.lists[size_t(Kind::Picture)].size(), 1u);
  // Both video rows are kept although only one file travelled for them.
  EXPECT_EQ(contents.items[size_t(Kind::Video)].size(), 2u);

  const QString target = emptyCatalogue();
  const std::vector<Entry> entries = entriesOf(contents);
  const RunResult imported = importPackage(importJob(target, unzipped.database, entries), control);
  ASSERT_TRUE(imported.ok) << imported.error.toStdString();
  EXPECT_EQ(imported.count, 7);
  // The first forty characters end inside the picture's path. The last field comes after it and
  // may differ between the two runs, so whole lines are not compared.
  EXPECT_EQ(imported.lines[0].left(40), exported.lines[0].left(40));
  for (bool changed : imported.kindsChanged) EXPECT_TRUE(changed);

  db::Error e;
  // The catalogue is opened again from disk, so what is checked is what the import stored. The
  // connection stays open and sees the second import's rows further down.
  auto back = db::Database::openPrivate(target, {}, &e);
  ASSERT_TRUE(back);
  for (const ItemKind& k : ItemKinds()) {
    const QStringList sourceLists = tableRows(*f.catalogue, k.listTable);
    QStringList exportedLists;
    // Rows come as text beginning with the list's name, so the list that was not selected can be
    // filtered out by its start.
    for (const QString& row : sourceLists)
      if (!row.startsWith("Unused")) exportedLists << row;
    EXPECT_EQ(tableRows(*back, k.listTable), exportedLists) << k.listTable.toStdString();
    // Pictures keep their path and bytes; the other kinds point at the
    // unpacked files.
    const QStringList ignore = k.kind == Kind::Picture ? QStringList() : QStringList{k.itemPathField};
    EXPECT_EQ(tableRows(*back, k.itemTable, ignore), tableRows(*f.catalogue, k.itemTable, ignore))
        << k.itemTable.toStdString();
  }
  db::Statement st = back->prepare("SELECT \"VideoPathName\" FROM \"Videos\"");
  while (st.step()) EXPECT_EQ(st.text(0), out.filePath("Trip/clip.mp4"));
  // The film of 7000 bytes belongs to "Clip two": of two files with one name, the later entry's is
  // the one in the package.
  EXPECT_EQ(fileBytes(out.filePath("Trip/clip.mp4")), QByteArray(7000, 'b'));
  EXPECT_EQ(fileBytes(out.filePath("Trip/notes.txt")), QByteArray("some notes"));
  EXPECT_EQ(back->scalar("SELECT \"MusicPathName\" FROM \"Music\"").toString(), out.filePath("Trip/song.mp3"));

  // A second import adds the items again and the lists once.
  const RunResult again = importPackage(importJob(target, unzipped.database, entries), control);
  ASSERT_TRUE(again.ok) << again.error.toStdString();
  EXPECT_EQ(rowCount(*back, "PhotoAlbum"), 1);
  EXPECT_EQ(rowCount(*back, "VideoLists"), 1);
  // The two pictures become four, while the lists are matched by name and stay at one.
  EXPECT_EQ(rowCount(*back, "Pictures"), 4);
  EXPECT_EQ(rowCount(*back, "Videos"), 4);
}

TEST_F(PackagesTest, PicturesOnlyExportHoldsTheDatabaseAlone) {
  const std::vector<Entry> all = everything();
  // The first three entries are the picture list and its two pictures; inserting something before
  // them in everything() would change what this test exports.
  const std::vector<Entry> pictures(all.begin(), all.begin() + 3);
  const RunResult r = exportPackage(exportJob(out.filePath("Pics.Zip"), pictures), control);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  const ziparchive::ListResult listed = ziparchive::listZip(out.filePath("Pics.Zip"));
  ASSERT_EQ(listed.entries.size(), 1u);
  EXPECT_EQ(listed.entries[0].name, "Pics.Mdb");
}

TEST_F(PackagesTest, ExportNeverWritesOverTheProgramsDatabases) {
  const QByteArray catalogueBefore = fileBytes(f.program.catalog());
  const QByteArray templateBefore = fileBytes(f.program.file("PackFile.MDB"));
  // The links have paths of their own but lead to the program's databases, so comparing the paths
  // as text would not be enough to refuse them.
  ASSERT_TRUE(QFile::link(f.program.catalog(), out.filePath("Linked.Mdb")));
  ASSERT_TRUE(QFile::link(f.program.file("PackFile.MDB"), out.filePath("Zipped.ZIP")));
  const struct {
    QString database, zip;
  } targets[] = {
      {f.program.file("PackFile.MDB"), out.filePath("a.ZIP")},
      {out.filePath("b.Mdb"), f.program.catalog()},
      {out.filePath("Linked.Mdb"), out.filePath("Linked.ZIP")},
      {out.filePath("Zipped.Mdb"), out.filePath("Zipped.ZIP")},
  };
  for (const auto& t : targets) {
    ExportJob job = exportJob(out.filePath("x"), everything());
    // The pair is set directly because namesFor would change the endings, and then the exact paths
    // of the template and catalogue would not be tried. Each half of the pair is tested once by
    // path and once by link.
    job.target = {t.database, t.zip};
    const RunResult r = exportPackage(job, control);
    EXPECT_FALSE(r.ok) << t.database.toStdString();
    EXPECT_TRUE(r.error.contains("own databases")) << r.error.toStdString();
  }
  EXPECT_EQ(fileBytes(f.program.catalog()), catalogueBefore);
  EXPECT_EQ(fileBytes(f.program.file("PackFile.MDB")), templateBefore);
  // The two links are still there and nothing was added, so the refusal came before any output was
  // left in the folder.
  EXPECT_EQ(folderNames(out.path()), (QStringList{"Linked.Mdb", "Zipped.ZIP"}));
}

TEST_F(PackagesTest, UnreadableFilesAreNamedBeforeAnythingIsWritten) {
  QFile::remove(f.mediaPath("song.mp3"));
  // A folder takes the place of the document, to tell "not a file" from "does not exist". The
  // song, whose file was removed, gives the other reason.
  QDir().mkpath(f.mediaPath("notes.txt.d"));
  f.catalogue->exec("UPDATE \"TextFile\" SET \"TextPathName\" = ?", {f.mediaPath("notes.txt.d")});
  const auto unreadable = unreadableFiles(*f.catalogue, everything());
  // The answers follow the order of the entries, song before notes. The pictures are not among
  // them although no file was made at their stored paths, as they do not need one.
  ASSERT_EQ(unreadable.size(), 2u);
  EXPECT_EQ(unreadable[0].id, song);
  EXPECT_TRUE(unreadable[0].reason.contains("does not exist"));
  EXPECT_EQ(unreadable[1].id, notes);
  EXPECT_TRUE(unreadable[1].reason.contains("not a file"));

  // Without leaving them out the zip fails whole and nothing is left.
  const RunResult failed = exportPackage(exportJob(out.filePath("Trip"), everything()), control);
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.error.isEmpty());
  EXPECT_TRUE(failed.lines.isEmpty());
  // Neither the database nor an unfinished zip may stay behind when one file cannot be read.
  EXPECT_TRUE(folderNames(out.path()).isEmpty()) << folderNames(out.path()).join(",").toStdString();

  // Left out, they are neither counted nor logged.
  ExportJob job = exportJob(out.filePath("Trip"), everything());
  // The key holds the kind as well as the id, since an id is only known to be one item's together
  // with its table.
  for (const auto& u : unreadable) job.leaveOut.insert({int(u.kind), u.id});
  const RunResult r = exportPackage(job, control);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // Seven items less the two left out.
  EXPECT_EQ(r.count, 5);
  EXPECT_FALSE(r.lines.join("\n").contains("Song"));
}

TEST_F(PackagesTest, CancelLeavesTheOlderPackageAndNoHalfWrittenFiles) {
  // The older files are plain text because they are not opened, only compared byte for byte
  // afterwards.
  putFileBytes(out.filePath("Trip.Mdb"), "older database");
  putFileBytes(out.filePath("Trip.ZIP"), "older package");
  // Every point where the export looks: template copy, rows, zip. The last
  // look is libzip's, once the archive is complete: it no longer stops then.
  CancelAtLook probe(1 << 30);
  // The limit is far too high to be reached, so this run goes through and gives the number of
  // looks in a full export. It writes to dest, which keeps the older package in out untouched.
  ASSERT_TRUE(exportPackage(exportJob(dest.filePath("Probe"), everything()), probe).ok);
  // Guards the loop below: with very few looks it would run over few or none of the stages and
  // still pass.
  ASSERT_GT(probe.looks(), 4);
  // With ten looks, the values 0 to 8 are tried. The tenth look is left out because cancelling
  // there comes too late to stop the export. The older files are not written again between rounds,
  // so damage from one round would also show in the next.
  for (int at = 0; at < probe.looks() - 1; ++at) {
    CancelAtLook cancel(at);
    const RunResult r = exportPackage(exportJob(out.filePath("Trip"), everything()), cancel);
    EXPECT_TRUE(r.cancelled) << at;
    EXPECT_FALSE(r.ok) << at;
    EXPECT_EQ(fileBytes(out.filePath("Trip.Mdb")), QByteArray("older database")) << at;
    EXPECT_EQ(fileBytes(out.filePath("Trip.ZIP")), QByteArray("older package")) << at;
    EXPECT_EQ(folderNames(out.path()), (QStringList{"Trip.Mdb", "Trip.ZIP"})) << at;
  }
}

TEST_F(PackagesTest, CancelledImportAddsNoRows) {
  ASSERT_TRUE(exportPackage(exportJob(out.filePath("Trip"), everything()), control).ok);
  const UnzipResult unzipped = unzipPackage(out.filePath("Trip.ZIP"), control);
  ASSERT_TRUE(unzipped.ok);
  const std::vector<Entry> entries = entriesOf(contentsOf(unzipped.database));
  const QString target = emptyCatalogue();
  // Stops before the first report and at two later points, where some entries may already have
  // been handled. One target serves all three rounds, which works because each must leave it
  // empty.
  for (int at : {0, 3, 8}) {
    CancelAt cancel(at);
    const RunResult r = importPackage(importJob(target, unzipped.database, entries), cancel);
    EXPECT_TRUE(r.cancelled) << at;
    db::Error e;
    auto back = db::Database::openPrivate(target, {}, &e);
    for (const ItemKind& k : ItemKinds()) {
      // Lists are checked along with items: an import that is cancelled must not leave empty lists
      // behind either.
      EXPECT_EQ(rowCount(*back, k.listTable), 0) << at;
      EXPECT_EQ(rowCount(*back, k.itemTable), 0) << at;
    }
  }
}

TEST_F(PackagesTest, PackageFileNamesStayInsideTheImportFolder) {
  ASSERT_TRUE(exportPackage(exportJob(out.filePath("Trip"), everything()), control).ok);
  const UnzipResult unzipped = unzipPackage(out.filePath("Trip.ZIP"), control);
  ASSERT_TRUE(unzipped.ok);
  {
    // The block closes the changed package before the import opens the same file.
    db::Error e;
    auto package = db::Database::openPrivate(unzipped.database, {}, &e);
    package->exec("UPDATE \"Videos\" SET \"VideoFileName\" = '../../evil.mp4' WHERE \"VideoName\" = 'Clip one'");
    package->exec("UPDATE \"Videos\" SET \"VideoFileName\" = '..' WHERE \"VideoName\" = 'Clip two'");
  }
  const QString target = emptyCatalogue();
  const RunResult r =
      importPackage(importJob(target, unzipped.database, entriesOf(contentsOf(unzipped.database))), control);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // Of seven items one is dropped. "../../evil.mp4" is reduced to "evil.mp4" and imported, while
  // ".." has no usable last part, so "Clip two" is skipped and reported.
  EXPECT_EQ(r.count, 6);
  ASSERT_EQ(r.problems.size(), 1);
  EXPECT_TRUE(r.problems[0].startsWith("Clip two")) << r.problems[0].toStdString();
  db::Error e;
  auto back = db::Database::openPrivate(target, {}, &e);
  // The path lies in the unpacked folder whatever the package said. There is no "evil.mp4" in it,
  // and the import did not report that.
  EXPECT_EQ(back->scalar("SELECT \"VideoPathName\" FROM \"Videos\"").toString(), out.filePath("Trip/evil.mp4"));
}

TEST_F(PackagesTest, PackageWithAnotherColumnOrderIsRefusedAndTheCatalogueKept) {
  ASSERT_TRUE(exportPackage(exportJob(out.filePath("Trip"), everything()), control).ok);
  {
    db::Error e;
    auto package = db::Database::openPrivate(out.filePath("Trip.Mdb"), {}, &e);
    ASSERT_TRUE(package->exec("ALTER TABLE \"Music\" RENAME TO \"Old\""));
    // The rebuilt table has its columns in another order. Copying rows by position would then put
    // values under the wrong columns without an error, which is why the layout has to match.
    ASSERT_TRUE(
        package->exec("CREATE TABLE \"Music\" AS SELECT \"ID\", \"MusicName\", \"MusicList\", "
                      "\"MusicFileName\", \"MusicPathName\", \"MusicDesc\", \"MusicSearch1\", \"MusicGroup\", "
                      "\"FileType\", \"MusicComments\", \"DateCreated\", \"LastDateUpdated\", \"SDateCreated\", "
                      "\"FileSize\" FROM \"Old\""));
  }
  const PackageContents c = contentsOf(out.filePath("Trip.Mdb"));
  EXPECT_FALSE(c.ok);
  EXPECT_TRUE(c.error.contains("\"Music\"")) << c.error.toStdString();

  const QStringList before = tableRows(*f.catalogue, "Music");
  // The entries are written by hand because the refused package gives no contents to build them
  // from. This shows that importPackage checks the layout itself and does not depend on
  // readPackage having been called.
  ImportJob job = importJob(f.program.catalog(), out.filePath("Trip.Mdb"),
                            {{Kind::Music, true, "Tunes"}, {Kind::Music, false, "Tunes", 1}});
  const RunResult r = importPackage(job, control);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains("\"Music\""));
  EXPECT_EQ(tableRows(*f.catalogue, "Music"), before);

  // A template of another layout gives no package at all.
  QFile::remove(f.program.file("PackFile.MDB"));
  // The altered package takes the template's place. The old template had to be removed first,
  // since QFile::copy does not overwrite.
  ASSERT_TRUE(QFile::copy(out.filePath("Trip.Mdb"), f.program.file("PackFile.MDB")));
  const RunResult e = exportPackage(exportJob(dest.filePath("Other"), everything()), control);
  EXPECT_FALSE(e.ok);
  EXPECT_TRUE(folderNames(dest.path()).isEmpty());
}

TEST_F(PackagesTest, PasswordProtectedPackageOpensOnlyWithItsPassword) {
  ASSERT_TRUE(exportPackage(exportJob(out.filePath("Trip"), everything()), control).ok);
  // The loose database is encrypted after the export, so no password is involved in making the
  // package.
  ASSERT_TRUE(testing_support::encryptFile(out.filePath("Trip.Mdb"), "secret"));
  const QString target = emptyCatalogue();
  const std::vector<Entry> entries = {{Kind::Music, true, "Tunes"}, {Kind::Music, false, "Tunes", 1}};
  ImportJob job = importJob(target, out.filePath("Trip.Mdb"), entries);
  // Without the key the import fails. The same job then works once the key is set, so the failed
  // try must not have spoiled the target.
  EXPECT_FALSE(importPackage(job, control).ok);
  job.packageKey = "secret";
  const RunResult r = importPackage(job, control);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // The list entry is not counted, just the song.
  EXPECT_EQ(r.count, 1);
}

TEST_F(PackagesTest, HostilePackagesWriteNothingOutsideTheirFolder) {
  ASSERT_TRUE(exportPackage(exportJob(dest.filePath("Good"), everything()), control).ok);
  // A real package database is used, so that in the cases built with it the outcome comes from the
  // added entries and not from a bad database.
  const QByteArray database = fileBytes(dest.filePath("Good.Mdb"));
  // The database goes in first, under the name that belongs to "Trip.ZIP"; without it the whole
  // package would be refused, as in the last case. The entries are taken by value, so the caller's
  // list is not changed.
  auto withDatabase = [&](std::vector<RawEntry> entries) {
    entries.insert(entries.begin(), RawEntry::stored("Trip.Mdb", database));
    return rawZip(entries);
  };
  auto link = RawEntry::stored("link.mp4", "/etc/passwd");
  // The octal mode marks the entry as a symbolic link with full permissions. Its stored bytes,
  // "/etc/passwd", are then the link's target.
  link.mode = 0120777;
  auto lying = RawEntry::deflated("lying.mp4", "tiny");
  // The entry says it unpacks to 900,000,000 bytes but holds the four of "tiny". Trusting the
  // declared size would mean reserving that much for nothing.
  lying.size = 900000000;
  std::vector<RawEntry> many;  // with the database, one entry more than a package may hold
  for (int i = 0; i < 100000; ++i) many.push_back(RawEntry::stored(QByteArray("f") + QByteArray::number(i), ""));
  QByteArray corrupt = withDatabase({RawEntry::stored("a.mp4", "a")});
  // Breaks the signature of the records in the zip's central directory. The file data stays as it
  // was, but the directory can no longer be read.
  corrupt.replace(QByteArray("PK\x01\x02", 4), QByteArray("PK\x07\x07", 4));

  // Two outcomes are kept apart: a bad entry is skipped and named while the rest is unpacked,
  // whereas too many entries, a broken directory or a missing database refuse the whole package.
  // The count of 100001 is the 100,000 small files and the database.
  const struct {
    const char* name;
    QByteArray bytes;
    bool refused;      // the whole package is refused
    const char* said;  // in the error, or in a problem
  } cases[] = {
      {"dotdot", withDatabase({RawEntry::stored("../evil.mp4", "x")}), false, "../evil.mp4"},
      {"absolute", withDatabase({RawEntry::stored("/tmp/pelmora-evil.mp4", "x")}), false, "absolute"},
      {"symlink", withDatabase({link}), false, "symbolic link"},
      {"duplicate", withDatabase({RawEntry::stored("a.mp4", "1"), RawEntry::stored("a.mp4", "2")}), false, "a.mp4"},
      {"lying-size", withDatabase({lying}), false, "declared size"},
      {"too-many-entries", withDatabase(many), true, "100001"},
      {"corrupt-directory", corrupt, true, "cannot be unpacked"},
      {"no-database", rawZip({RawEntry::stored("a.mp4", "a")}), true, "no package database"},
  };
  const QStringList catalogueBefore = tableRows(*f.catalogue, "Videos");
  for (const auto& c : cases) {
    QTemporaryDir box;
    // The zip lies one level down in its box, so a file written one or two levels above the
    // unpacking folder still lands where the checks below look.
    const QString folder = box.filePath("in");
    QDir().mkpath(folder);
    const QString zip = folder + "/Trip.ZIP";
    ASSERT_TRUE(putFileBytes(zip, c.bytes));
    const UnzipResult r = unzipPackage(zip, control);
    // Error and problems are joined because a refusal speaks through the first and a skipped entry
    // through the second.
    const QString said = r.error + r.problems.join("\n");
    EXPECT_EQ(!r.ok, c.refused) << c.name << ": " << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << c.name << ": " << said.toStdString();
    EXPECT_EQ(folderNames(box.path()), QStringList{"in"}) << c.name;
    // A refused package leaves nothing, not even its folder.
    EXPECT_EQ(folderNames(folder), (c.refused ? QStringList{"Trip.ZIP"} : QStringList{"Trip", "Trip.ZIP"})) << c.name;
    const QStringList unpacked = folderNames(folder + "/Trip");
    // A subfolder among the unpacked names would fail here: the contents must lie flat.
    for (const QString& name : unpacked) EXPECT_TRUE(QFileInfo(folder + "/Trip/" + name).isFile()) << c.name;
    if (!c.refused) {
      EXPECT_TRUE(unpacked.contains("Trip.Mdb")) << c.name;
    }
  }
  // This path is outside the box, so the folder listings could not show it.
  EXPECT_FALSE(QFile::exists("/tmp/pelmora-evil.mp4"));
  // Unpacking alone must not touch the catalogue; rows are added by importPackage.
  EXPECT_EQ(tableRows(*f.catalogue, "Videos"), catalogueBefore);
}

}  // namespace
