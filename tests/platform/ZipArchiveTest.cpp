// Zip archives: round trips through libzip, and hostile archives written
// byte by byte here, since no well-behaved zip writer makes them.

#include "platform/zip/ZipArchive.h"

#include "platform/zip/Crc32.h"

#include "FileBytes.h"
#include "RawZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <dlfcn.h>
#include <fcntl.h>
#include <zip.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ziparchive;
using testing_support::fileBytes;
using testing_support::putFileBytes;
using testing_support::RawEntry;
using testing_support::rawZip;
using Status = ExtractedFile::Status;
using testing_support::RawEntry;
using testing_support::rawZip;

namespace {

// Cancels once its condition holds; asked at every cancellation check.
class ConditionControl : public work::Control {
 public:
  // The condition may also carry side effects: several tests use it to change files at a
  // cancellation check and return false, so that the call runs on.
  explicit ConditionControl(std::function<bool()> when) : when_(std::move(when)) {}
  // Once the condition has held, the answer stays true and the condition is not asked again, so a
  // cancelled call cannot come back to life if the folder changes during its clean-up.
  bool cancelled() const override { return fired_ || (fired_ = when_()); }
  void progress(qint64, qint64, const QString&) override { ++progressCalls; }
  int progressCalls = 0;

 private:
  std::function<bool()> when_;
  // Mutable because cancelled() is const yet has to remember that it fired.
  mutable bool fired_ = false;
};

// Lists hidden entries and dangling links too, since a leftover partial file or a planted link
// must show up in the comparisons. Sorting is case-sensitive, so "Trip 2010.Mdb" comes before
// "notes.txt".
QStringList allNames(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// The same size and seed give the same bytes on each run, so a failure can be repeated, and the
// bytes hardly compress. Unsigned arithmetic wraps at 32 bits by definition.
QByteArray pseudoRandom(int size, quint32 seed) {
  QByteArray b(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Takes the top byte, because the low bits of such a generator repeat after short cycles. With
    // seed 1 the first state is 1015568748, whose top byte is 60.
    b[i] = char(seed >> 24);
  }
  return b;
}

// googletest builds a new fixture for each test, so each one starts with an empty temporary
// folder, which QTemporaryDir removes at the end, and with a fresh control.
class ZipArchiveTest : public ::testing::Test {
 protected:
  QTemporaryDir root;
  QString path(const QString& name) const { return root.filePath(name); }
  // Creates the parent folders first, so a name such as "a/notes.txt" works directly. It uses
  // EXPECT rather than ASSERT because ASSERT returns without a value, which a function returning
  // QString cannot do; the path is therefore returned even when the write failed.
  QString makeFile(const QString& name, const QByteArray& bytes) {
    const QString p = path(name);
    QDir().mkpath(QFileInfo(p).path());
    EXPECT_TRUE(putFileBytes(p, bytes));
    return p;
  }
  QString makeFolder(const QString& name) {
    QDir().mkpath(path(name));
    return path(name);
  }
  work::SimpleControl control;
};

// Returns the first result with this entry name, which matters where an archive holds a name
// twice. The pointer leads into r.files, so it must not be used after r is reassigned or
// destroyed.
const ExtractedFile* find(const ExtractResult& r, const QString& entry) {
  for (const ExtractedFile& f : r.files)
    if (f.entryName == entry) return &f;
  return nullptr;
}

}  // namespace

TEST_F(ZipArchiveTest, RoundTripStoresMediaAsIsAndKeepsNamesFlat) {
  const QByteArray photo = pseudoRandom(300000, 1);
  const QByteArray text = QByteArray("catalogue line\n").repeated(2000);
  const QByteArray otherText("the later file of one name wins");
  // An empty entry name means the file's own name without its folder, so both notes.txt files
  // claim one name; the last source is renamed through its entry name.
  const std::vector<SourceFile> sources = {
      {makeFile("a/Photo.JPG", photo), {}},
      {makeFile("a/notes.txt", text), {}},
      {makeFile("b/notes.txt", otherText), {}},
      {makeFile("a/Trip.Mdb", text.left(100)), QStringLiteral("Trip 2010.Mdb")},
  };
  const QString zip = path("Trip.ZIP");
  const CreateResult made = createZip(zip, sources, {}, control);
  ASSERT_TRUE(made.ok) << made.error.toStdString();
  ASSERT_EQ(made.files.size(), 4u);
  // The statuses keep the order of the sources: index 1 is a/notes.txt, which gives way to
  // b/notes.txt at index 2.
  EXPECT_EQ(made.files[1].status, CreatedFile::Status::Superseded);
  EXPECT_EQ(made.files[2].status, CreatedFile::Status::Stored);
  // Progress counts the bytes of the files that went in: 300000 + 31 + 100 = 300131. The 30000
  // bytes of the superseded notes.txt must not be counted.
  EXPECT_EQ(control.done(), photo.size() + otherText.size() + 100);
  // An archive first written to a temporary file with owner-only permissions and then renamed
  // would fail here.
  EXPECT_EQ(QFileInfo(zip).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);

  const ListResult listed = listZip(zip);
  ASSERT_TRUE(listed.ok) << listed.error.toStdString();
  ASSERT_EQ(listed.entries.size(), 3u);
  QStringList names;
  for (const Entry& e : listed.entries) {
    names << e.name;
    EXPECT_EQ(e.kind, Entry::Kind::File);
    // The upper-case .JPG must be recognised as media as well, so that photo alone is stored
    // uncompressed.
    EXPECT_EQ(e.compressed, e.name != QLatin1String("Photo.JPG")) << e.name.toStdString();
  }
  // This is the order within the archive, unlike the sorted order allNames gives below.
  EXPECT_EQ(names, (QStringList{"Photo.JPG", "notes.txt", "Trip 2010.Mdb"}));

  const QString out = makeFolder("out");
  const ExtractResult unpacked = extractZip(zip, out, {}, control);
  ASSERT_TRUE(unpacked.ok) << unpacked.error.toStdString();
  EXPECT_EQ(allNames(out), (QStringList{"Photo.JPG", "Trip 2010.Mdb", "notes.txt"}));
  EXPECT_EQ(fileBytes(out + "/Photo.JPG"), photo);
  EXPECT_EQ(fileBytes(out + "/notes.txt"), otherText);
  // Zip times have a two-second grain.
  EXPECT_LE(std::abs(QFileInfo(out + "/Photo.JPG").lastModified().secsTo(QFileInfo(sources[0].path).lastModified())), 2);
  EXPECT_EQ(unpacked.writtenPaths().size(), 3);

  // Chosen entries only.
  const QString some = makeFolder("some");
  // With the list left empty, as in the call above, every entry is unpacked; naming entries
  // narrows it down.
  ExtractOptions only;
  only.only = QStringList{"notes.txt"};
  EXPECT_TRUE(extractZip(zip, some, only, control).ok);
  EXPECT_EQ(allNames(some), QStringList{"notes.txt"});
}

TEST_F(ZipArchiveTest, CreateChecksSourcesAndTargetBeforeWriting) {
  const QString good = makeFile("good.txt", "good");
  const QString zip = path("out.zip");

  // A missing source fails the call and writes nothing...
  CreateResult r = createZip(zip, {{good, {}}, {path("missing.jpg"), {}}}, {}, control);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains("missing.jpg")) << r.error.toStdString();
  EXPECT_FALSE(QFile::exists(zip));
  // ...as do a folder and a name with a folder part.
  r = createZip(zip, {{root.path(), {}}, {good, QStringLiteral("sub/good.txt")}}, {}, control);
  EXPECT_FALSE(r.ok);
  // Both bad sources get their own status from one call, so the check must not stop at the first
  // problem.
  EXPECT_EQ(r.files[0].status, CreatedFile::Status::Unreadable);
  EXPECT_EQ(r.files[1].status, CreatedFile::Status::BadName);
  EXPECT_FALSE(QFile::exists(zip));

  // Left out and reported when asked to.
  CreateOptions skip;
  skip.skipUnreadable = true;
  r = createZip(zip, {{good, {}}, {path("missing.jpg"), {}}}, skip, control);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.files[1].status, CreatedFile::Status::Unreadable);
  // The archive made here stays in place for the next two steps: one expects it to survive a
  // failed call, the other compares its bytes.
  ASSERT_EQ(listZip(zip).entries.size(), 1u);

  // Nothing left to zip is an error, not an empty (or deleted) archive.
  r = createZip(zip, {{path("missing.jpg"), {}}}, skip, control);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(QFile::exists(zip));

  // A source that goes away while the archive is written: named, and no archive.
  const QString late = makeFile("late.txt", "late");
  const QString zip2 = path("second.zip");
  // Used for its side effect: each cancellation check deletes late.txt, which does nothing further
  // once the file is gone, and the false keeps the call from being cancelled. The call therefore
  // has to end with a read error and not as a cancellation.
  ConditionControl removeLate([&] {
    QFile::remove(late);
    return false;
  });
  r = createZip(zip2, {{good, {}}, {late, {}}}, {}, removeLate);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains("late.txt")) << r.error.toStdString();
  EXPECT_EQ(r.files[1].status, CreatedFile::Status::Unreadable);
  EXPECT_FALSE(QFile::exists(zip2));
  // The archive is built under a temporary name holding ".part", which must be gone after the
  // failure too.
  EXPECT_FALSE(allNames(root.path()).join(',').contains(".part"));

  // An existing file is replaced only when asked to.
  const QByteArray before = fileBytes(zip);
  // The refusal has to leave the file's bytes alone, not just its name, hence the comparison with
  // the copy taken before.
  r = createZip(zip, {{makeFile("other.txt", "other"), {}}}, {}, control);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains("exists")) << r.error.toStdString();
  EXPECT_EQ(fileBytes(zip), before);
  CreateOptions replace;
  replace.replaceExisting = true;
  ASSERT_TRUE(createZip(zip, {{path("other.txt"), {}}}, replace, control).ok);
  EXPECT_EQ(listZip(zip).entries.at(0).name, QStringLiteral("other.txt"));
}

namespace {

// An archive of the sources as libzip writes it, with the settings the
// program gave it when it wrote its archives with libzip: each file read
// through a source that tells only its size and time, added under its name
// in UTF-8 (a later file of a name taking the earlier one's place), media
// stored and the rest deflated.
struct LibzipFile {
  // The state behind one libzip source. libzip holds a raw pointer to it from zip_source_function
  // until zip_close has read the file, so it must neither move nor be freed in between.
  QByteArray path;
  struct stat st {};
  int fd = -1;
  zip_error_t error{};

  // libzip calls this once per command, and what the return value means depends on the command: 0
  // for success, a byte count for reads, the size of the filled structure for a stat, and -1 for
  // failure.
  static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* f = static_cast<LibzipFile*>(state);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        f->fd = ::open(f->path.constData(), O_RDONLY | O_CLOEXEC);
        return f->fd < 0 ? -1 : 0;
      case ZIP_SOURCE_READ:
        // read() already follows libzip's convention: the number of bytes, 0 at the end of the
        // file and -1 on error.
        return ::read(f->fd, data, len);
      case ZIP_SOURCE_CLOSE:
        ::close(f->fd);
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        // Initialising clears the valid mask, so after the two flags below libzip knows the size
        // and time but no checksum or compression method, and has to work those out from the data.
        zip_stat_init(st);
        st->size = zip_uint64_t(f->st.st_size);
        st->mtime = f->st.st_mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        // Hands libzip the stored error as its pair of codes; zip_error_init has to run before the
        // source is first used.
        return zip_error_to_data(&f->error, data, len);
      // Nothing to release: the vector in libzipArchive owns the state, and freeing it here as
      // well would destroy it twice.
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1. Seeking is not among the commands, so libzip has to read each
        // file once from front to back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        return -1;
    }
  }
};

// Returns the bytes of the finished archive, or an empty array if libzip could not open or write
// it; the caller asserts that the result is not empty.
QByteArray libzipArchive(const QString& zipPath, const std::vector<SourceFile>& sources) {
  // Declared before the archive is opened and kept until after zip_close, as libzip reads the
  // sources during the close. Each state sits behind a unique_ptr so that its address survives the
  // vector growing.
  std::vector<std::unique_ptr<LibzipFile>> files;
  int error = 0;
  // Truncating makes libzip start from an empty archive even if a file is already there; the file
  // itself is written by zip_close.
  zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!za) return {};
  for (const SourceFile& s : sources) {
    auto f = std::make_unique<LibzipFile>();
    f->path = QFile::encodeName(s.path);
    ::stat(f->path.constData(), &f->st);
    zip_error_init(&f->error);
    // The same rule createZip follows: an empty entry name stands for the file's own name.
    const QString name = s.entryName.isEmpty() ? QFileInfo(s.path).fileName() : s.entryName;
    zip_source_t* source = zip_source_function(za, &LibzipFile::callback, f.get());
    // The overwrite flag makes a repeated name replace the earlier entry and return that entry's
    // index; without it libzip would refuse the second notes.txt.
    const zip_int64_t index = zip_file_add(za, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // The choice between storing and deflating comes from the program's own isCompressedMedia, so
    // a change to that rule alters both archives alike and the byte comparison will not notice it.
    zip_set_file_compression(za, zip_uint64_t(index), isCompressedMedia(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    files.push_back(std::move(f));
  }
  // When zip_close fails it leaves the archive open, so it must be discarded to free it.
  if (zip_close(za) != 0) {
    zip_discard(za);
    return {};
  }
  return fileBytes(zipPath);
}

}  // namespace

// The program writes its archives itself; they are the very bytes libzip
// writes of the same files: stored and deflated, empty, incompressible,
// with names in UTF-8, a name given twice, and times before the first a zip
// can hold. unzip finds them sound.
TEST_F(ZipArchiveTest, ArchivesAreTheBytesLibzipWrites) {
  const QString old = makeFile("old.txt", "older than zip times");
  // Zip times begin in 1980. 157766400 seconds are 1826 days of 86400 seconds, the start of 1975
  // in UTC, so the time has to be clamped the way libzip does it. UTIME_OMIT leaves the access
  // time as it is.
  struct timespec times[2] = {{0, UTIME_OMIT}, {157766400, 0}};  // 1975
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(old).constData(), times, 0), 0);
  // The two empty files cover both branches, one deflated by its extension and one stored as
  // media. The sources are written once and read by both writers, so the modification times in the
  // two archives agree.
  const std::vector<SourceFile> sources = {
      {makeFile("a/Photo.JPG", pseudoRandom(3 * (1 << 20) + 5, 1)), {}},
      {makeFile("a/notes.txt", QByteArray("catalogue line\n").repeated(200000)), {}},
      {makeFile("a/noise.dat", pseudoRandom(1 << 20, 2)), {}},
      {makeFile("a/empty.txt", {}), {}},
      {makeFile("a/empty.mp4", {}), {}},
      {makeFile("a/Café Zoë.jpg", "bytes"), {}},
      {makeFile("b/notes.txt", "the later file of one name"), {}},
      {old, {}},
      {makeFile("a/Trip.Mdb", QByteArray("database page ").repeated(5000)), QStringLiteral("Trip 2010.Mdb")},
  };
  const QByteArray theirs = libzipArchive(path("libzip.zip"), sources);
  ASSERT_FALSE(theirs.isEmpty());
  const CreateResult made = createZip(path("ours.zip"), sources, {}, control);
  ASSERT_TRUE(made.ok) << made.error.toStdString();
  const QByteArray ours = fileBytes(path("ours.zip"));
  // Finds the offset of the first difference for the message. The arrays are compared inside
  // EXPECT_TRUE because EXPECT_EQ would print megabytes of bytes on a mismatch.
  qsizetype differs = 0;
  while (differs < std::min(ours.size(), theirs.size()) && ours[differs] == theirs[differs]) ++differs;
  EXPECT_TRUE(ours == theirs) << "sizes " << ours.size() << " and " << theirs.size() << ", first difference at "
                              << differs;

  // unzip serves as an independent reader: -t checks each entry against its checksum, and an exit
  // code of 0 means no errors or warnings. Where it is not installed this part is left out.
  if (const QString unzip = QStandardPaths::findExecutable("unzip"); !unzip.isEmpty()) {
    QProcess test;
    test.start(unzip, {"-tq", path("ours.zip")});
    ASSERT_TRUE(test.waitForFinished(60000));
    EXPECT_EQ(test.exitCode(), 0) << test.readAll().toStdString();
  }
}

// Big stored files start on a multiple of 64 KiB in the archive, which the
// kernel copies fastest, through padding in their local headers; where the
// padding cannot fit, or the kernel cannot copy (another file system), they
// are copied as any other. Each comes out whole and unzip finds them sound.
TEST_F(ZipArchiveTest, BigStoredFilesAreAlignedAndComeOutWhole) {
  // /dev/shm is normally a memory file system, separate from the temporary folder. If it cannot be
  // used, the file goes into the temporary folder instead and the test runs on without covering
  // the copy between file systems.
  QTemporaryDir otherFileSystem(QStringLiteral("/dev/shm/zip-test-XXXXXX"));
  const QString elsewhere = otherFileSystem.isValid() ? otherFileSystem.filePath("elsewhere.mp4") : path("elsewhere.mp4");
  ASSERT_TRUE(putFileBytes(elsewhere, pseudoRandom(9 << 20, 24)));
  // small.mp4's 39-byte header and data leave tight.mp4's data 2 bytes short
  // of a boundary: too few for a padding field.
  const std::vector<SourceFile> sources = {
      {makeFile("small.mp4", pseudoRandom(65536 + 65536 - 39 - 39 - 2, 21)), {}},
      {makeFile("tight.mp4", pseudoRandom(9 << 20, 22)), {}},
      {makeFile("film.mp4", pseudoRandom((9 << 20) + 5, 23)), {}},
      {elsewhere, {}},
  };
  const QString zip = path("big.zip");
  ASSERT_TRUE(createZip(zip, sources, {}, control).ok);

  const QByteArray archive = fileBytes(zip);
  // small.mp4 begins at 39 (30 fixed header bytes and a 9-byte name) and is 130992 bytes long, so
  // it ends at 131031. The 39-byte header of tight.mp4 puts its data at 131070, which is 2 × 65536
  // - 2. An extra field needs at least 4 bytes for its id and length, so the gap of 2 cannot be
  // filled.
  const qint64 notAligned = 65536 - 2;
  // One value per source, in the same order; -1 means the position is not checked, as for the
  // small file.
  const qint64 expectedRemainder[] = {-1, notAligned, 0, 0};
  // Walks from local header to local header without using the central directory, so it sees the
  // layout as it really is. This works because the entries are stored and follow each other
  // without gaps.
  qint64 at = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i].path.toStdString());
    ASSERT_LE(at + 30, archive.size());
    ASSERT_EQ(qFromLittleEndian<quint32>(archive.constData() + at), 0x04034b50u);
    // A local header has 30 fixed bytes, with the length of the name at offset 26 and that of the
    // extra field at 28; the data follows both. Padding counts as extra field, so it is included
    // here.
    const qint64 data = at + 30 + qFromLittleEndian<quint16>(archive.constData() + at + 26) +
                        qFromLittleEndian<quint16>(archive.constData() + at + 28);
    if (expectedRemainder[i] >= 0) {
      EXPECT_EQ(data % 65536, expectedRemainder[i]);
    }
    // A stored entry takes as many bytes as its source, so the next header starts right here; a
    // wrong step would fail the signature check in the next round.
    at = data + QFileInfo(sources[i].path).size();
  }

  const QString out = makeFolder("out");
  const ExtractResult unpacked = extractZip(zip, out, {}, control);  // checks each entry's CRC
  ASSERT_TRUE(unpacked.ok) << unpacked.problems().join('\n').toStdString();
  for (const SourceFile& source : sources) {
    EXPECT_TRUE(fileBytes(out + "/" + QFileInfo(source.path).fileName()) == fileBytes(source.path))
        << source.path.toStdString();
  }
  if (const QString unzip = QStandardPaths::findExecutable("unzip"); !unzip.isEmpty()) {
    QProcess test;
    test.start(unzip, {"-tq", zip});
    ASSERT_TRUE(test.waitForFinished(60000));
    EXPECT_EQ(test.exitCode(), 0) << test.readAll().toStdString();
  }
}

TEST_F(ZipArchiveTest, CancelledCreateLeavesNoArchiveAndKeepsTheOldOne) {
  // Copied here, and by the kernel with its checksum taken beside.
  for (const int size : {4 << 20, 12 << 20}) {
  SCOPED_TRACE(size);
  const QString big = makeFile(QStringLiteral("%1/big.mp4").arg(size), pseudoRandom(size, 7));
  const QString folder = makeFolder(QStringLiteral("target %1").arg(size));
  const QString zip = folder + "/movie.zip";

  // Cancels at the very first check, when there is no old archive, so the target folder has to end
  // up empty.
  ConditionControl cancelAtOnce([] { return true; });
  CreateResult r = createZip(zip, {{big, {}}}, {}, cancelAtOnce);
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(allNames(folder).isEmpty()) << allNames(folder).join(',').toStdString();

  // Mid-file, over an existing archive: the old one stays as it was.
  ASSERT_TRUE(putFileBytes(zip, "old archive"));
  // The condition needs the progress count of the object it is passed to, which does not exist
  // yet. The pointer is captured by reference and set after construction, before createZip can ask
  // for the first time.
  ConditionControl* self = nullptr;
  ConditionControl midway([&] { return self->progressCalls > 0; });
  self = &midway;
  CreateOptions replace;
  replace.replaceExisting = true;
  r = createZip(zip, {{big, {}}}, replace, midway);
  EXPECT_TRUE(r.cancelled);
  // The old archive being the sole entry also shows that the partial file was removed.
  EXPECT_EQ(allNames(folder), QStringList{"movie.zip"});
  EXPECT_EQ(fileBytes(zip), QByteArray("old archive"));
  }
}

// A write that fails half-way (here: the file size limit, as a full disk
// would) in a stored file, a deflated one or the archive's directory is
// reported, leaves no partial archive and keeps the old one.
TEST_F(ZipArchiveTest, AFailedWriteLeavesNoArchiveAndKeepsTheOldOne) {
  const QString film = makeFile("a/film.mp4", pseudoRandom(4 << 20, 3));
  const QString notes = makeFile("a/notes.dat", pseudoRandom(4 << 20, 4));
  const QString small = makeFile("a/small.mp4", pseudoRandom(100 << 10, 5));
  const QString bigFilm = makeFile("a/big film.mp4", pseudoRandom(12 << 20, 6));
  const QString whole = path("whole.zip");
  // Written once without a limit to learn the size of the archive; the "directory" case below zips
  // the same source and so reaches the same size.
  ASSERT_TRUE(createZip(whole, {{small, {}}}, {}, control).ok);
  struct Case {
    const char* where;
    QString source;
    rlim_t limit;
  };
  // Each limit is chosen to hit one stage: 1 MiB falls inside a 4 MiB file and 9 MiB inside a 12
  // MiB one. The full size less 10 bytes lets all the data through and stops in the 22-byte end
  // record, the last thing written.
  const Case cases[] = {
      {"stored data", film, 1 << 20},
      {"stored data the kernel copies", bigFilm, 9 << 20},
      {"deflated data", notes, 1 << 20},
      {"directory", small, rlim_t(QFileInfo(whole).size() - 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const QString folder = makeFolder(QStringLiteral("target ") + c.where);
    const QString zip = folder + "/package.zip";
    ASSERT_TRUE(putFileBytes(zip, "old archive"));
    CreateOptions replace;
    replace.replaceExisting = true;

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which kills the process by default. With the
    // signal ignored, the write fails with an error that createZip can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Lowers the soft limit and leaves the hard one alone, since an unprivileged process could not
    // raise that again.
    limited.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const CreateResult r = createZip(zip, {{c.source, {}}}, replace, control);
    // The limit holds for the whole process, so it is lifted before the checks below, which may
    // write output of their own. The signal's handling is restored after that, when no write can
    // run into the limit any more.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_TRUE(r.error.contains("was not written")) << r.error.toStdString();
    EXPECT_EQ(allNames(folder), QStringList{"package.zip"});
    EXPECT_EQ(fileBytes(zip), QByteArray("old archive"));
  }
}

// A source that grows, shrinks or is rewritten while it is zipped: the
// archive holds the checksum of the very bytes it holds, or it is not
// written and says why.
TEST_F(ZipArchiveTest, ASourceChangedWhileItIsZippedLeavesASoundArchiveOrNone) {
  // Copied here, and by the kernel with its checksum taken from the archive.
  for (const int kSize : {4 << 20, 20 << 20}) {
  SCOPED_TRACE(kSize);
  const QByteArray original = pseudoRandom(kSize, 11);
  const QByteArray rewritten = pseudoRandom(kSize, 12);
  enum class Change { None, Grows, Shrinks, Rewritten };
  const std::pair<const char*, Change> cases[] = {
      {"unchanged", Change::None},
      {"grows", Change::Grows},
      {"shrinks", Change::Shrinks},
      {"rewritten", Change::Rewritten},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    const QString folder = makeFolder(QStringLiteral("%1 %2").arg(what).arg(kSize));
    const QString source = folder + "/film.mp4";
    // The descriptor stays open for the whole case, so the change reaches the very file being
    // zipped and does not put a new one under its name.
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, original.constData(), kSize, 0), kSize);
    const QString zip = folder + "/film.zip";
    ASSERT_TRUE(putFileBytes(zip, "old archive"));

    // Once the first part is in the archive.
    ConditionControl* self = nullptr;
    // Makes the change happen once, although the condition is asked at many checks.
    bool changed = false;
    ConditionControl changing([&] {
      // Before the first progress call nothing is known to be in the archive, and a change made
      // then would merely look like a different source.
      if (self->progressCalls == 0 || changed) return false;
      changed = true;
      // Ends up 0 on success for each kind of change: the pwrite calls subtract the number of
      // bytes wanted from the number written, and ftruncate returns 0 by itself.
      ssize_t failed = 0;
      if (change == Change::Grows) failed = pwrite(fd, rewritten.constData(), 1 << 20, kSize) - (1 << 20);
      if (change == Change::Shrinks) failed = ftruncate(fd, 2 << 20);
      if (change == Change::Rewritten) failed = pwrite(fd, rewritten.constData(), kSize, 0) - kSize;
      EXPECT_EQ(failed, 0);
      return false;
    });
    self = &changing;
    CreateOptions replace;
    replace.replaceExisting = true;
    const CreateResult r = createZip(zip, {{source, {}}}, replace, changing);
    ::close(fd);
    // Also required of the unchanged case: it shows that a cancellation check came after the first
    // progress, without which the other cases would test nothing.
    EXPECT_TRUE(changed);

    if (change == Change::Shrinks) {
      EXPECT_FALSE(r.ok);
      EXPECT_TRUE(r.error.contains("it became shorter while it was zipped")) << r.error.toStdString();
      // The source, now cut to 2 MiB, and the old archive are all that may remain.
      EXPECT_EQ(allNames(folder), (QStringList{"film.mp4", "film.zip"}));
      EXPECT_EQ(fileBytes(zip), QByteArray("old archive"));
      continue;
    }
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QString out = makeFolder(QStringLiteral("%1 %2 out").arg(what).arg(kSize));
    const ExtractResult unpacked = extractZip(zip, out, {}, control);  // checks each entry's CRC
    ASSERT_TRUE(unpacked.ok) << unpacked.problems().join('\n').toStdString();
    const QByteArray stored = fileBytes(out + "/film.mp4");
    // A file that grows is taken at the length it had at the start, so the 1 MiB added at its end
    // is not in the archive.
    ASSERT_EQ(stored.size(), kSize);
    if (change == Change::Rewritten) {
      // What was in the archive before the change stays; the rest is new.
      EXPECT_EQ(stored.left(256 << 10), original.left(256 << 10));
      EXPECT_EQ(stored.right(1 << 20), rewritten.right(1 << 20));
    } else {
      EXPECT_EQ(stored, original);
    }
    if (const QString unzip = QStandardPaths::findExecutable("unzip"); !unzip.isEmpty()) {
      QProcess test;
      test.start(unzip, {"-tq", zip});
      ASSERT_TRUE(test.waitForFinished(60000));
      EXPECT_EQ(test.exitCode(), 0) << test.readAll().toStdString();
    }
  }
  }
}

TEST_F(ZipArchiveTest, HostileEntriesAreSkippedWithAReasonAndNothingLeavesTheFolder) {
  auto link = RawEntry::stored("photo-link.jpg", "/etc/passwd");
  // The upper bits of a Unix mode give the file type: 0120000 is a symbolic link and 0020000,
  // below, a character device.
  link.mode = 0120777;
  auto device = RawEntry::stored("disk", "");
  device.mode = 0020644;
  auto lyingStored = RawEntry::stored("lying-stored.bin", "0123456789");
  // The data of a stored entry is as long as the file, so 10 bytes declared as 100000 can be
  // refused from the sizes alone.
  lyingStored.size = 100000;
  auto lyingDeflated = RawEntry::deflated("lying-deflated.bin", "tiny");
  // Deflate can expand data about a thousandfold at most, so a few compressed bytes cannot yield
  // 900 MB, and the entry is skipped before anything is unpacked.
  lyingDeflated.size = 900000000;
  auto longer = RawEntry::deflated("longer.bin", QByteArray(5000, 'x'));
  // Declares 100 bytes for 5000. These sizes are plausible, so the lie comes out while unpacking,
  // which is why the entry is expected as Failed and not Skipped; the same goes for the short one
  // below.
  longer.size = 100;
  auto shorter = RawEntry::deflated("shorter.bin", "short");
  shorter.size = 50;
  auto badCrc = RawEntry::stored("bad-crc.txt", "damaged in transit");
  badCrc.crc ^= 1;

  const std::vector<RawEntry> entries = {
      RawEntry::stored("ok.txt", "fine"),
      RawEntry::deflated("sub/folder/inner.txt", "inside a folder"),
      RawEntry::stored("sub/", ""),
      RawEntry::stored("../evil.txt", "escape"),
      RawEntry::stored("/tmp/abs-evil.txt", "absolute"),
      RawEntry::stored("C:\\evil.txt", "drive"),
      RawEntry::stored("sub\\..\\..\\evil3.txt", "backslashes"),
      RawEntry::stored("new\nline.txt", "control"),
      RawEntry::stored("ok.txt", "second of one name"),
      RawEntry::stored("other/ok.txt", "same flat name"),
      link,
      device,
      lyingStored,
      lyingDeflated,
      longer,
      shorter,
      badCrc,
  };
  QByteArray bytes = rawZip(entries);
  const QString zip = makeFile("hostile.zip", bytes);
  const QString out = makeFolder("deep/out");

  const ExtractResult r = extractZip(zip, out, {}, control);
  ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  // The error text stands for an archive refused as a whole, while ok also turns false when a
  // single entry fails. Skipped entries alone leave ok true, as the test of the policies for
  // existing files shows.
  EXPECT_FALSE(r.ok);  // some entries failed

  const struct {
    const char* entry;
    Status status;
    const char* reason;
  } expected[] = {
      {"ok.txt", Status::Extracted, ""},
      {"sub/folder/inner.txt", Status::Extracted, ""},
      {"../evil.txt", Status::Skipped, "\"..\""},
      {"/tmp/abs-evil.txt", Status::Skipped, "absolute"},
      {"C:\\evil.txt", Status::Skipped, "absolute"},
      {"sub\\..\\..\\evil3.txt", Status::Skipped, "\"..\""},
      {"new\nline.txt", Status::Skipped, "control characters"},
      {"other/ok.txt", Status::Skipped, "same name"},
      {"photo-link.jpg", Status::Skipped, "symbolic link"},
      {"disk", Status::Skipped, "special file"},
      {"lying-stored.bin", Status::Skipped, "declared size"},
      {"lying-deflated.bin", Status::Skipped, "declared size"},
      {"longer.bin", Status::Failed, "more data"},
      {"shorter.bin", Status::Failed, ""},
      {"bad-crc.txt", Status::Failed, "checksum"},
  };
  for (const auto& e : expected) {
    // For "ok.txt" this finds the first of the two entries; the second is covered by the counts
    // below.
    const ExtractedFile* f = find(r, QString::fromUtf8(e.entry));
    ASSERT_NE(f, nullptr) << e.entry;
    EXPECT_EQ(f->status, e.status) << e.entry << ": " << f->reason.toStdString();
    EXPECT_TRUE(f->reason.contains(QString::fromUtf8(e.reason))) << e.entry << ": " << f->reason.toStdString();
  }
  // The folder entry is not a file; the second "ok.txt" is skipped too.
  EXPECT_EQ(r.files.size(), entries.size() - 1);
  // Of the 17 entries, the folder is not reported, which leaves 16 results; two of those were
  // extracted, which leaves 14 problems.
  EXPECT_EQ(r.problems().size(), static_cast<int>(entries.size()) - 3);

  // Folder parts of an entry name are dropped, so sub/folder/inner.txt lands directly in the
  // target and no "sub" appears.
  EXPECT_EQ(allNames(out), (QStringList{"inner.txt", "ok.txt"}));
  EXPECT_EQ(fileBytes(out + "/ok.txt"), QByteArray("fine"));
  // The target lies one level down on purpose: a "../" that got through would land in "deep", one
  // going further up in the root folder, and both are checked.
  EXPECT_EQ(allNames(path("deep")), QStringList{"out"});
  EXPECT_EQ(allNames(root.path()), (QStringList{"deep", "hostile.zip"}));
  EXPECT_FALSE(QFile::exists("/tmp/abs-evil.txt"));
}

TEST_F(ZipArchiveTest, UnreadableOrOversizedArchivesAreRefusedWhole) {
  const QByteArray good = rawZip({RawEntry::stored("a.txt", QByteArray(200, 'a')),
                                  RawEntry::stored("b.txt", QByteArray(200, 'b')),
                                  RawEntry::stored("c.txt", QByteArray(200, 'c'))});
  QByteArray badDirectory = good;
  // Spoils the signature of every directory entry. The lengths are passed explicitly so that
  // exactly four bytes are matched and replaced, which keeps all offsets unchanged.
  badDirectory.replace(QByteArray("PK\x01\x02", 4), QByteArray("PK\x07\x07", 4));
  QByteArray badOffset = good;
  badOffset[badOffset.size() - 6] = char(0x7f);  // central directory offset past the end
  auto shared = RawEntry::stored("one.bin", QByteArray(4000, 'z'));
  // Six directory entries lead to a single block of 4000 bytes. Each looks plausible by itself, so
  // the overlap has to be found by adding up what they claim and comparing it with the size of the
  // file.
  std::vector<RawEntry> overlapping = {shared};
  for (int i = 0; i < 5; ++i) {
    RawEntry alias = RawEntry::stored(QByteArray("alias") + QByteArray::number(i), "");
    alias.sameDataAs = 0;
    overlapping.push_back(alias);
  }

  auto beyondEnd = RawEntry::stored("big.bin", "ten bytes.");
  // Both sizes are raised together, so they agree with each other and the entry does not look
  // wrong in itself; its data would run past the end of the file, and that condemns the whole
  // archive.
  beyondEnd.size = beyondEnd.compSize = 100000;
  ExtractLimits fewEntries;
  // Both limits sit just below what the sound archive holds: 2 against 3 entries, and 500 against
  // 3 × 200 = 600 bytes. The messages must name the actual figure.
  fewEntries.maxEntries = 2;
  ExtractLimits fewBytes;
  fewBytes.maxTotalBytes = 500;
  // The truncated case loses 30 bytes, which is the 22-byte end record and the last 8 bytes of the
  // directory before it.
  const struct {
    const char* name;
    QByteArray bytes;
    ExtractLimits limits;
    const char* error;
  } cases[] = {
      {"not-a-zip", QByteArray("just text, no archive"), {}, "not a zip archive"},
      {"truncated", good.left(good.size() - 30), {}, "cannot be unpacked"},
      {"bad-directory", badDirectory, {}, "cannot be unpacked"},
      {"bad-offset", badOffset, {}, "cannot be unpacked"},
      {"overlapping", rawZip(overlapping), {}, "more data than the file holds"},
      {"beyond-the-end", rawZip({beyondEnd}), {}, "more data than the file holds"},
      {"too-many-entries", good, fewEntries, "3 entries"},
      {"too-many-bytes", good, fewBytes, "600 bytes"},
  };
  for (const auto& c : cases) {
    const QString zip = makeFile(QString::fromUtf8(c.name) + ".zip", c.bytes);
    const QString out = makeFolder(QString::fromUtf8(c.name));
    ExtractOptions options;
    options.limits = c.limits;
    const ExtractResult r = extractZip(zip, out, options, control);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << c.name << ": " << r.error.toStdString();
    // No results and an empty folder show that the refusal came before the first entry was
    // touched.
    EXPECT_TRUE(r.files.empty()) << c.name;
    EXPECT_TRUE(allNames(out).isEmpty()) << c.name;
  }
  EXPECT_FALSE(listZip(path("bad-directory.zip")).ok);
  const ExtractResult missing = extractZip(path("nothing.zip"), root.path(), {}, control);
  EXPECT_TRUE(missing.error.contains("does not exist")) << missing.error.toStdString();
}

TEST_F(ZipArchiveTest, ExistingFilesFollowTheChosenPolicy) {
  // Without their folders a.txt and x/a.txt share one name, so each policy has to settle a clash
  // within the archive as well as one with the files already there.
  const QString zip = makeFile("in.zip", rawZip({RawEntry::stored("a.txt", "new a"),
                                                 RawEntry::stored("x/a.txt", "second a"),
                                                 RawEntry::stored("link.txt", "via link")}));
  const QString outside = makeFolder("outside");
  // Gives each policy its own folder with the same contents: an old a.txt, and a link.txt that
  // points to a file which does not exist. Writing through that link would create planted.txt in
  // "outside", which the check near the end would find.
  auto prepare = [&](const QString& name) {
    const QString folder = makeFolder(name);
    putFileBytes(folder + "/a.txt", "old a");
    // A link planted in the target must not carry a write outside.
    symlink(QFile::encodeName(outside + "/planted.txt").constData(), QFile::encodeName(folder + "/link.txt").constData());
    return folder;
  };

  // Left as it is, because keeping existing files is the default. The dangling link counts as
  // existing too, and a run in which everything was skipped is still ok.
  ExtractOptions keep;
  const QString kept = prepare("keep");
  ExtractResult r = extractZip(zip, kept, keep, control);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(fileBytes(kept + "/a.txt"), QByteArray("old a"));
  EXPECT_EQ(find(r, "a.txt")->status, Status::Skipped);
  EXPECT_EQ(find(r, "link.txt")->status, Status::Skipped);

  ExtractOptions replace;
  replace.existing = Existing::Replace;
  const QString replaced = prepare("replace");
  r = extractZip(zip, replaced, replace, control);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(find(r, "a.txt")->status, Status::Replaced);
  EXPECT_EQ(find(r, "x/a.txt")->status, Status::Skipped);  // one archive, one name: the first wins
  EXPECT_EQ(fileBytes(replaced + "/a.txt"), QByteArray("new a"));
  // The link itself is replaced by a regular file instead of being followed.
  EXPECT_FALSE(QFileInfo(replaced + "/link.txt").isSymLink());
  EXPECT_EQ(fileBytes(replaced + "/link.txt"), QByteArray("via link"));

  ExtractOptions unique;
  unique.existing = Existing::UniqueName;
  const QString renamed = prepare("unique");
  r = extractZip(zip, renamed, unique, control);
  EXPECT_TRUE(r.ok);
  // a.txt is taken, so the first entry becomes "a (2).txt" and x/a.txt the next free "a (3).txt".
  // link.txt counts as taken although its target is missing.
  EXPECT_EQ(allNames(renamed), (QStringList{"a (2).txt", "a (3).txt", "a.txt", "link (2).txt", "link.txt"}));
  EXPECT_EQ(find(r, "x/a.txt")->status, Status::Renamed);
  EXPECT_EQ(find(r, "x/a.txt")->path, renamed + "/a (3).txt");
  EXPECT_EQ(fileBytes(renamed + "/a (3).txt"), QByteArray("second a"));

  EXPECT_TRUE(allNames(outside).isEmpty());
  // With 2 and 3 in use the next number is 4; a free name comes back unchanged.
  EXPECT_EQ(uniqueName(renamed, "a.txt"), QStringLiteral("a (4).txt"));
  EXPECT_EQ(uniqueName(renamed, "fresh"), QStringLiteral("fresh"));
}

TEST_F(ZipArchiveTest, CancelledExtractRemovesWhatItWrote) {
  const QString zip = makeFile("two.zip", rawZip({RawEntry::stored("first.txt", "first"),
                                                  RawEntry::stored("second.bin", pseudoRandom(3 << 20, 3)),
                                                  RawEntry::stored("third.txt", "third")}));
  const QString out = makeFolder("out");
  putFileBytes(out + "/before.txt", "was here");
  // Cancel while the second file is being written.
  ConditionControl control([&] {
    const QStringList names = allNames(out);
    return names.contains("first.txt") && std::any_of(names.begin(), names.end(), [](const QString& n) {
             return n.endsWith(".part");
           });
  });
  const ExtractResult r = extractZip(zip, out, {}, control);
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.ok);
  // first.txt was already complete and has to go as well, while a file that was there before the
  // call stays.
  EXPECT_EQ(allNames(out), QStringList{"before.txt"});
  // Results are changed after the fact: even the entry that had been written reports that it was
  // cancelled.
  for (const ExtractedFile& f : r.files) EXPECT_EQ(f.reason, QStringLiteral("cancelled")) << f.entryName.toStdString();
}

// Stored entries are read straight from the archive's file: every byte comes
// out where its local header (with an extra field the directory lacks) puts
// it, across many read sizes, and a byte changed deep inside a large entry
// is caught by its checksum and leaves no file. An end comment that holds
// an end record's signature misleads nothing.
TEST_F(ZipArchiveTest, StoredEntriesComeOutWholeAndADamagedOneIsCaught) {
  // The odd 17 bytes make the last read a partial one whatever the power of two used as buffer
  // size.
  const QByteArray film = pseudoRandom(3 * (1 << 20) + 17, 11);
  auto withExtra = RawEntry::stored("film.mp4", film);
  // An extra field of two id bytes, the length 5 in little-endian order and five bytes of data. It
  // shifts the film's data by 9 bytes, so a reader that worked out the start from the directory
  // entry would begin too early. The explicit length is needed because of the zero byte inside.
  withExtra.localExtra = QByteArray("\x99\x99\x05\x00hello", 9);
  auto damaged = RawEntry::stored("damaged.mp4", film);
  // Flips one bit at offset 2621443, about 2.5 MiB into the film, after the entry was built, so
  // its checksum still belongs to the undamaged bytes.
  damaged.payload[5 * (1 << 19) + 3] = char(damaged.payload[5 * (1 << 19) + 3] ^ 0x40);
  const QByteArray text = "some words, squeezed";
  // An end record is looked for backwards from the end of the file, so the signature in the
  // comment is met first and has to be rejected.
  const QString zip = makeFile("media.zip", rawZip({RawEntry::stored("empty.txt", {}), withExtra, damaged,
                                                    RawEntry::deflated("notes.txt", text)},
                                                   QByteArray("PK\x05\x06 in the comment")));
  const QString out = makeFolder("out");
  const ExtractResult r = extractZip(zip, out, {}, control);
  ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  ASSERT_NE(find(r, "damaged.mp4"), nullptr);
  EXPECT_EQ(find(r, "damaged.mp4")->status, Status::Failed);
  EXPECT_TRUE(find(r, "damaged.mp4")->reason.contains("checksum")) << find(r, "damaged.mp4")->reason.toStdString();
  EXPECT_EQ(fileBytes(out + "/film.mp4"), film);
  EXPECT_EQ(fileBytes(out + "/notes.txt"), text);
  EXPECT_TRUE(QFileInfo::exists(out + "/empty.txt"));
  EXPECT_EQ(QFileInfo(out + "/empty.txt").size(), 0);
  EXPECT_EQ(allNames(out), (QStringList{"empty.txt", "film.mp4", "notes.txt"}));
}

// The checksum every entry is made and checked with is the program's own
// (libzip, linked as a shared library, calls it in zlib's place), and it is
// the standard CRC-32: the check value of "123456789", the same whole as in
// parts, and zlib's starting value for no buffer.
// The checksum against the CRC-32 computed bit by bit: lengths on either
// side of the fast path's block and threshold, starts off alignment, a
// running value carried in, and a long run checked in pieces.
TEST(ZipChecksum, TheFastChecksumIsTheStandardCrc32) {
  // The plain reference: one bit per step with the bit-reversed polynomial. The value is inverted
  // on the way in and out, and these inversions cancel between calls, so an earlier result can be
  // passed as the start of the next part.
  const auto bitwise = [](quint32 crc, const QByteArray& bytes) {
    crc = ~crc;
    for (const char c : bytes) {
      // The cast stops a negative char from being sign-extended and disturbing the upper 24 bits.
      crc ^= quint8(c);
      // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
      // is applied without a branch.
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
  };
  // The spare 64 bytes let the last case start at offset 63 and still have its full 1 MiB; mid()
  // would quietly shorten a part that ran past the end.
  const QByteArray data = pseudoRandom((1 << 20) + 64, 9);
  struct Case {
    int offset, size;
    quint32 start;
  };
  const Case cases[] = {
      {0, 0, 0},       {0, 1, 0},          {3, 255, 0},        {0, 1023, 0x12345678},
      {0, 1024, 0},    {1, 1024, 0},       {5, 1279, 0xFFFFFFFF}, {0, 1280, 0xCBF43926},
      {7, 4096 + 13, 0}, {63, 1 << 20, 0x0BADF00D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", size " << c.size);
    const QByteArray part = data.mid(c.offset, c.size);
    EXPECT_EQ(crc32Of(c.start, part.constData(), size_t(part.size())), bitwise(c.start, part));
  }
  const quint32 whole = crc32Of(0, data.constData(), size_t(data.size()));
  quint32 pieces = 0;
  // The pieces grow as 1, 4, 13, 40 and so on, starting at 0, 1, 5 and 18; at moves on by the old
  // n before n grows. The thirteenth starts at 398574 and is cut from 797161 to the remaining
  // 650066 bytes.
  for (int at = 0, n = 1; at < data.size(); at += n, n = n * 3 + 1)
    pieces = crc32Of(pieces, data.constData() + at, size_t(std::min<qsizetype>(n, data.size() - at)));
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(crc32Of(0, "123456789", 9), 0xCBF43926u);
}

TEST(ZipChecksum, TheProgramsCrc32IsTheStandardOneAndLibzipUsesIt) {
  using Crc32 = unsigned long (*)(unsigned long, const unsigned char*, unsigned int);
  // Looks the name up in the order the dynamic linker uses for shared libraries, in which the
  // executable comes first. If the program stopped exporting its crc32, zlib's would be found here
  // instead.
  const auto crc = reinterpret_cast<Crc32>(dlsym(RTLD_DEFAULT, "crc32"));
  ASSERT_NE(crc, nullptr);
  Dl_info where{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(crc), &where), 0);
  // dladdr names the file that holds the function found; comparing canonical paths with the
  // running executable shows that it is not a library's.
  EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(where.dli_fname)).canonicalFilePath(),
            QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());

  const auto* check = reinterpret_cast<const unsigned char*>("123456789");
  EXPECT_EQ(crc(0, check, 9), 0xCBF43926ul);
  EXPECT_EQ(crc(crc(0, check, 4), check + 4, 5), 0xCBF43926ul);
  EXPECT_EQ(crc(0, check, 0), 0ul);
  // With a null buffer the value passed in is ignored and the starting value 0 comes back, whereas
  // an empty but valid buffer would keep the running value.
  EXPECT_EQ(crc(0x1234, nullptr, 0), 0ul);
  const QByteArray big = pseudoRandom(1 << 20, 7);
  const auto* bytes = reinterpret_cast<const unsigned char*>(big.constData());
  // The split at 1000 makes the second part begin with a running value in the middle of the data,
  // and its result must equal that of a single pass.
  EXPECT_EQ(crc(crc(0, bytes, 1000), bytes + 1000, (1u << 20) - 1000), crc(0, bytes, 1u << 20));
}
