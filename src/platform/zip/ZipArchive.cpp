#include "platform/zip/ZipArchive.h"

#include "platform/PartialFiles.h"
#include "platform/zip/BackgroundWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtEndian>

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ziparchive {

namespace {

QString quoted(const QString& s) { return QStringLiteral("\u201C%1\u201D").arg(s); }
QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }
QByteArray local(const QString& path) { return QFile::encodeName(path); }

// Progress reports at most every 50 ms: the control may hand each one to
// the GUI thread.
class Reporter {
 public:
  Reporter(work::Control& control, qint64 total) : control_(control), total_(total) {}
  void add(qint64 n, const QString& what) {
    done_ += n;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(50) && !first_) return;
    first_ = false;
    last_ = now;
    control_.progress(done_, total_, what);
  }
  void finish(const QString& what) { control_.progress(done_, total_, what); }
  qint64 done() const { return done_; }

 private:
  work::Control& control_;
  qint64 total_;
  qint64 done_ = 0;
  bool first_ = true;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

// -------------------------------------------------------------- names

namespace {

enum class NameVerdict { File, Folder, Unsafe };

NameVerdict checkName(const QString& name, QString& flat, QString& reason) {
  flat.clear();
  if (name.isEmpty()) {
    reason = QStringLiteral("it has no name");
    return NameVerdict::Unsafe;
  }
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
      reason = QStringLiteral("its name contains control characters");
      return NameVerdict::Unsafe;
    }
  }
  // Zips made on Windows may use "\" between folders; treat it as one.
  if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
      (name.size() >= 2 && name.at(1) == QLatin1Char(':'))) {
    reason = QStringLiteral("its name is an absolute path");
    return NameVerdict::Unsafe;
  }
  QString normal = name;
  normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList parts = normal.split(QLatin1Char('/'));
  for (const QString& part : parts) {
    if (part == QLatin1String("..")) {
      reason = QStringLiteral("its name leads out of the folder (\"..\")");
      return NameVerdict::Unsafe;
    }
  }
  const QString last = parts.last();
  if (last.isEmpty() || last == QLatin1String(".")) {
    reason = QStringLiteral("it is a folder");
    return NameVerdict::Folder;
  }
  if (local(last).size() > NAME_MAX) {
    reason = QStringLiteral("its name is too long");
    return NameVerdict::Unsafe;
  }
  flat = last;
  return NameVerdict::File;
}

bool existsAt(int dirfd, const QByteArray& name) {
  struct stat st;
  return fstatat(dirfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

QString numberedName(const QString& name, int n) {
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return QStringLiteral("%1 (%2)").arg(name).arg(n);
  return QStringLiteral("%1 (%2)%3").arg(name.left(dot)).arg(n).arg(name.mid(dot));
}

// The first free name in the folder, or empty when none is found.
QString firstFreeName(int dirfd, const QString& name) {
  if (!existsAt(dirfd, local(name))) return name;
  for (int n = 2; n < 100000; ++n) {
    const QString candidate = numberedName(name, n);
    if (!existsAt(dirfd, local(candidate))) return candidate;
  }
  return {};
}

}  // namespace

QString flatName(const QString& name, QString* reason) {
  QString flat, why;
  if (checkName(name, flat, why) != NameVerdict::File) {
    if (reason) *reason = why;
    return {};
  }
  return flat;
}

QString uniqueName(const QString& folder, const QString& name) {
  const int dirfd = open(local(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return name;
  const QString free = firstFreeName(dirfd, name);
  close(dirfd);
  return free.isEmpty() ? name : free;
}

bool isCompressedMedia(const QString& fileName) {
  // Deflating these gains next to nothing and costs most of the time.
  static const QSet<QString> kStored = {
      QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),  QStringLiteral("jp2"),
      QStringLiteral("j2k"),  QStringLiteral("jpx"),  QStringLiteral("png"),  QStringLiteral("gif"),
      QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif"),
      QStringLiteral("hdp"),  QStringLiteral("mp3"),  QStringLiteral("mp2"),  QStringLiteral("mp4"),
      QStringLiteral("m4a"),  QStringLiteral("m4v"),  QStringLiteral("m4b"),  QStringLiteral("aac"),
      QStringLiteral("ogg"),  QStringLiteral("oga"),  QStringLiteral("ogv"),  QStringLiteral("opus"),
      QStringLiteral("flac"), QStringLiteral("wma"),  QStringLiteral("wmv"),  QStringLiteral("asf"),
      QStringLiteral("mov"),  QStringLiteral("avi"),  QStringLiteral("mkv"),  QStringLiteral("webm"),
      QStringLiteral("mpg"),  QStringLiteral("mpeg"), QStringLiteral("3gp"),  QStringLiteral("flv"),
      QStringLiteral("zip"),  QStringLiteral("7z"),   QStringLiteral("rar"),  QStringLiteral("gz"),
      QStringLiteral("tgz"),  QStringLiteral("bz2"),  QStringLiteral("xz"),   QStringLiteral("zst"),
      QStringLiteral("cab"),  QStringLiteral("jar"),  QStringLiteral("docx"), QStringLiteral("xlsx"),
      QStringLiteral("pptx"), QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("odp"),
      QStringLiteral("epub")};
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && kStored.contains(fileName.mid(dot + 1).toLower());
}

QStringList ExtractResult::writtenPaths() const {
  QStringList out;
  for (const ExtractedFile& f : files) {
    if (f.status == ExtractedFile::Status::Extracted || f.status == ExtractedFile::Status::Renamed ||
        f.status == ExtractedFile::Status::Replaced)
      out << f.path;
  }
  return out;
}

QStringList ExtractResult::problems() const {
  QStringList out;
  for (const ExtractedFile& f : files) {
    if (f.status == ExtractedFile::Status::Skipped || f.status == ExtractedFile::Status::Failed)
      out << QStringLiteral("%1: %2").arg(f.entryName, f.reason);
  }
  return out;
}

// ------------------------------------------------------------- creating

namespace {

// A file read by libzip while it writes the archive (only in zip_close). We
// read it ourselves so progress counts bytes and a cancel stops mid-file,
// in large reads: libzip asks for a few kilobytes at a time.
struct FileSource {
  static constexpr qint64 kReadSize = 1 << 20;
  QByteArray path;
  QString entryName;
  size_t resultIndex = 0;
  qint64 size = 0;
  time_t mtime = 0;
  int fd = -1;
  std::unique_ptr<char[]> buffer;
  qint64 buffered = 0, taken = 0;
  Reporter* reporter = nullptr;
  work::Control* control = nullptr;
  zip_error_t error;
  int failedErrno = 0;  // set when reading the source failed

  zip_int64_t fail(int zipError, int sysError) {
    failedErrno = sysError;
    zip_error_set(&error, zipError, sysError);
    return -1;
  }

  zip_int64_t read(void* data, zip_uint64_t len) {
    if (control->cancelled()) {
      zip_error_set(&error, ZIP_ER_CANCELLED, 0);
      return -1;
    }
    if (taken == buffered) {
      ssize_t n;
      do n = ::read(fd, buffer.get(), kReadSize);
      while (n < 0 && errno == EINTR);
      if (n < 0) return fail(ZIP_ER_READ, errno);
      buffered = n;
      taken = 0;
      if (n == 0) return 0;
    }
    const qint64 n = std::min<qint64>(static_cast<qint64>(len), buffered - taken);
    std::memcpy(data, buffer.get() + taken, static_cast<size_t>(n));
    taken += n;
    reporter->add(n, entryName);
    return n;
  }

  static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<FileSource*>(state);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        s->fd = ::open(s->path.constData(), O_RDONLY | O_CLOEXEC);
        if (s->fd < 0) return s->fail(ZIP_ER_OPEN, errno);
        posix_fadvise(s->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        s->buffer.reset(new char[kReadSize]);
        s->buffered = s->taken = 0;
        return 0;
      case ZIP_SOURCE_READ:
        return s->read(data, len);
      case ZIP_SOURCE_CLOSE:
        if (s->fd >= 0) ::close(s->fd);
        s->fd = -1;
        s->buffer.reset();
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(s->size);
        st->mtime = s->mtime;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
      case ZIP_SOURCE_FREE:
        return 0;  // owned by createZip
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

// The archive file libzip writes: a new hidden file beside the target,
// written on a thread of its own, renamed into place only on commit (over
// an existing file only when that was asked for). A cancel or failure rolls
// back, which removes it.
struct ArchiveTarget {
  QByteArray folder;
  QByteArray name;
  bool replace = false;
  int dirfd = -1;
  int fd = -1;
  QByteArray temp;
  qint64 length = 0;
  BackgroundWriter writer;
  zip_error_t error;
  bool exists = false;  // the target was there at commit and not to be replaced

  ~ArchiveTarget() { discard(); }

  zip_int64_t fail(int zipError, int sysError) {
    zip_error_set(&error, zipError, sysError);
    return -1;
  }

  void discard() {
    if (fd >= 0) {
      writer.finish();
      ::close(fd);
      unlinkat(dirfd, temp.constData(), 0);
    }
    fd = -1;
    if (dirfd >= 0) ::close(dirfd);
    dirfd = -1;
  }

  zip_int64_t begin() {
    dirfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return fail(ZIP_ER_TMPOPEN, errno);
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = QByteArray(".zip-") + QByteArray::number(static_cast<qulonglong>(rng()), 36) + ".part";
      // Mode 0666 less the umask: an archive is shared like any file the user makes.
      fd = openat(dirfd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(ZIP_ER_TMPOPEN, errno);
    writer.start(fd, 0);
    length = 0;
    return 0;
  }

  zip_int64_t commit() {
    if (const int e = writer.finish()) return fail(ZIP_ER_WRITE, e);
    if (::close(fd) != 0) {
      fd = -1;
      unlinkat(dirfd, temp.constData(), 0);
      return fail(ZIP_ER_WRITE, errno);
    }
    fd = -1;
    int rc = replace ? renameat(dirfd, temp.constData(), dirfd, name.constData())
                     : renameat2(dirfd, temp.constData(), dirfd, name.constData(), RENAME_NOREPLACE);
    if (rc != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
      rc = linkat(dirfd, temp.constData(), dirfd, name.constData(), 0);
      if (rc == 0) unlinkat(dirfd, temp.constData(), 0);
    }
    if (rc != 0) {
      const int e = errno;
      exists = e == EEXIST;
      unlinkat(dirfd, temp.constData(), 0);
      return fail(exists ? ZIP_ER_EXISTS : ZIP_ER_RENAME, e);
    }
    return 0;
  }

  static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* t = static_cast<ArchiveTarget*>(state);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_REMOVE:  // only for an empty archive, which we never write
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_READ:
      case ZIP_SOURCE_TELL:
        return 0;  // a new archive: nothing to read
      case ZIP_SOURCE_SEEK:
        return zip_source_seek_compute_offset(0, 0, data, len, &t->error) < 0 ? -1 : 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = 0;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_BEGIN_WRITE:
        return t->begin();
      case ZIP_SOURCE_WRITE:
        if (!t->writer.write(data, static_cast<qint64>(len))) return t->fail(ZIP_ER_WRITE, t->writer.finish());
        t->length = std::max(t->length, t->writer.position());
        return static_cast<zip_int64_t>(len);
      case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t to = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(t->writer.position()),
                                                              static_cast<zip_uint64_t>(t->length), data, len,
                                                              &t->error);
        if (to < 0) return -1;
        t->writer.seek(to);
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE:
        return t->writer.position();
      case ZIP_SOURCE_COMMIT_WRITE:
        return t->commit();
      case ZIP_SOURCE_ROLLBACK_WRITE:
        t->discard();
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&t->error, data, len);
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      default:
        return t->fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }
};

int cancelCallback(zip_t*, void* state) { return static_cast<work::Control*>(state)->cancelled() ? 1 : 0; }

QString zipErrorText(zip_error_t* e) { return QString::fromLocal8Bit(zip_error_strerror(e)); }

}  // namespace

CreateResult createZip(const QString& zipPath, const std::vector<SourceFile>& sources,
                       const CreateOptions& options, work::Control& control) {
  CreateResult result;
  using Status = CreatedFile::Status;

  // Check every source before anything is written: libzip reads them only
  // when it writes the archive, where one failure loses the whole archive.
  std::vector<std::unique_ptr<FileSource>> files;
  std::vector<int> fileOf(sources.size(), -1);  // source index -> files index
  QHash<QString, int> byEntry;                  // entry name -> result index
  QStringList problems;
  qint64 total = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    const SourceFile& src = sources[i];
    CreatedFile rec;
    rec.source = src.path;
    rec.entryName = src.entryName.isEmpty() ? QFileInfo(src.path).fileName() : src.entryName;
    QString flat, why;
    if (checkName(rec.entryName, flat, why) != NameVerdict::File || flat != rec.entryName) {
      rec.status = Status::BadName;
      rec.message = QStringLiteral("%1 is not a plain file name").arg(quoted(rec.entryName));
    } else {
      const QByteArray path = local(src.path);
      const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      if (fd < 0) {
        rec.status = Status::Unreadable;
        rec.message = QStringLiteral("%1 cannot be read: %2").arg(quoted(src.path), errnoText(errno));
      } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        rec.status = Status::Unreadable;
        rec.message = QStringLiteral("%1 is not a file").arg(quoted(src.path));
      } else {
        auto fs = std::make_unique<FileSource>();
        fs->path = path;
        fs->entryName = rec.entryName;
        fs->resultIndex = i;
        fs->size = st.st_size;
        fs->mtime = st.st_mtime;
        fileOf[i] = static_cast<int>(files.size());
        files.push_back(std::move(fs));
      }
      if (fd >= 0) ::close(fd);
    }
    if (rec.status != Status::Stored) problems << rec.message;
    result.files.push_back(rec);
  }
  if (!problems.isEmpty() && !options.skipUnreadable) {
    result.error = problems.join(QLatin1Char('\n'));
    return result;
  }
  // Later sources of one entry name take the place of earlier ones.
  for (size_t i = 0; i < sources.size(); ++i) {
    if (fileOf[i] < 0) continue;
    const QString& name = result.files[i].entryName;
    const auto it = byEntry.find(name);
    if (it != byEntry.end()) {
      CreatedFile& earlier = result.files[*it];
      earlier.status = Status::Superseded;
      earlier.message = QStringLiteral("%1 was replaced in the archive by %2, which has the same name")
                            .arg(quoted(earlier.source), quoted(sources[i].path));
      total -= files[fileOf[*it]]->size;
    }
    byEntry.insert(name, static_cast<int>(i));
    total += files[fileOf[i]]->size;
  }
  if (byEntry.isEmpty()) {
    result.error = QStringLiteral("There is nothing to zip.");
    return result;
  }

  const QFileInfo targetInfo(zipPath);
  ArchiveTarget target;
  target.folder = local(targetInfo.absolutePath());
  target.name = local(targetInfo.fileName());
  target.replace = options.replaceExisting;
  zip_error_init(&target.error);
  if (!options.replaceExisting && targetInfo.exists()) {
    result.error = QStringLiteral("%1 exists already.").arg(quoted(zipPath));
    return result;
  }
  zip_error_t openError;
  zip_error_init(&openError);
  zip_source_t* out = zip_source_function_create(&ArchiveTarget::callback, &target, &openError);
  zip_t* za = out ? zip_open_from_source(out, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr;
  if (!za) {
    if (out) zip_source_free(out);
    result.error = QStringLiteral("%1 cannot be created: %2").arg(quoted(zipPath), zipErrorText(&openError));
    zip_error_fini(&openError);
    return result;
  }
  zip_error_fini(&openError);
  Reporter reporter(control, total);
  zip_register_cancel_callback_with_state(za, cancelCallback, nullptr, &control);
  for (auto& f : files) {
    f->reporter = &reporter;
    f->control = &control;
    zip_error_init(&f->error);
  }
  auto fail = [&](const QString& message) {
    zip_discard(za);
    result.error = message;
    for (auto& f : files) zip_error_fini(&f->error);
    zip_error_fini(&target.error);
    return result;
  };
  for (size_t i = 0; i < sources.size(); ++i) {
    if (fileOf[i] < 0) continue;
    FileSource* fs = files[fileOf[i]].get();
    zip_source_t* zs = zip_source_function(za, &FileSource::callback, fs);
    if (!zs) return fail(QString::fromLocal8Bit(zip_strerror(za)));
    const QByteArray name = fs->entryName.toUtf8();
    const zip_int64_t idx = zip_file_add(za, name.constData(), zs, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
      zip_source_free(zs);
      return fail(QString::fromLocal8Bit(zip_strerror(za)));
    }
    const bool store = isCompressedMedia(fs->entryName);
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0)
      return fail(QString::fromLocal8Bit(zip_strerror(za)));
  }
  if (zip_close(za) != 0) {
    const bool cancelled = control.cancelled() || zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED;
    QString why = QString::fromLocal8Bit(zip_strerror(za));
    for (auto& f : files) {
      if (!f->failedErrno) continue;
      why = QStringLiteral("%1 cannot be read: %2").arg(quoted(QFile::decodeName(f->path)), errnoText(f->failedErrno));
      result.files[f->resultIndex].status = Status::Unreadable;
      result.files[f->resultIndex].message = why;
    }
    fail(cancelled ? QString()
         : target.exists ? QStringLiteral("%1 exists already.").arg(quoted(zipPath))
                         : QStringLiteral("%1 was not written: %2").arg(quoted(zipPath), why));
    result.cancelled = cancelled;
    return result;
  }
  for (auto& f : files) zip_error_fini(&f->error);
  zip_error_fini(&target.error);
  reporter.finish(QString());
  result.ok = true;
  result.bytes = total;
  return result;
}

// --------------------------------------------------------------- reading

namespace {

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive openArchive(const QString& zipPath, QString& error) {
  int err = 0;
  zip_t* za = zip_open(local(zipPath).constData(), ZIP_RDONLY, &err);
  if (za) return Archive(za);
  QString why;
  switch (err) {
    case ZIP_ER_NOENT:
      why = QStringLiteral("the file does not exist");
      break;
    case ZIP_ER_NOZIP:
      why = QStringLiteral("it is not a zip archive, or its table of contents is missing");
      break;
    case ZIP_ER_INCONS:
      why = QStringLiteral("its table of contents is damaged");
      break;
    default: {
      zip_error_t ze;
      zip_error_init_with_code(&ze, err);
      why = zipErrorText(&ze);
      zip_error_fini(&ze);
    }
  }
  error = QStringLiteral("%1 cannot be unpacked: %2.").arg(quoted(zipPath), why);
  return nullptr;
}

Entry::Kind kindOf(zip_t* za, zip_uint64_t index, const QString& name) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0) {
    const mode_t mode = attributes >> 16;
    if ((opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X) && mode != 0) {
      switch (mode & S_IFMT) {
        case S_IFLNK:
          return Entry::Kind::Link;
        case S_IFDIR:
          return Entry::Kind::Folder;
        case S_IFREG:
        case 0:
          break;
        default:
          return Entry::Kind::Special;
      }
    } else if (opsys == ZIP_OPSYS_DOS && (attributes & 0x10)) {
      return Entry::Kind::Folder;
    }
  }
  if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) return Entry::Kind::Folder;
  return Entry::Kind::File;
}

bool readEntry(zip_t* za, zip_uint64_t index, Entry& e, zip_stat_t& st) {
  if (zip_stat_index(za, index, 0, &st) != 0) return false;
  e.index = static_cast<qint64>(index);
  e.name = (st.valid & ZIP_STAT_NAME) ? QString::fromUtf8(st.name) : QString();
  e.kind = kindOf(za, index, e.name);
  e.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : -1;
  e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(st.comp_size) : -1;
  e.compressed = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE;
  e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
  if (st.valid & ZIP_STAT_MTIME) e.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
  // Sizes above 2^63 would wrap: treat them as missing.
  if (e.size < -1) e.size = -1;
  if (e.compressedSize < -1) e.compressedSize = -1;
  return true;
}

}  // namespace

ListResult listZip(const QString& zipPath) {
  ListResult result;
  Archive za = openArchive(zipPath, result.error);
  if (!za) return result;
  const zip_int64_t n = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    Entry e;
    zip_stat_t st;
    if (!readEntry(za.get(), static_cast<zip_uint64_t>(i), e, st)) {
      result.error = QStringLiteral("%1: entry %2 cannot be read.").arg(quoted(zipPath)).arg(i);
      result.entries.clear();
      return result;
    }
    result.entries.push_back(e);
  }
  result.ok = true;
  return result;
}

// ------------------------------------------------------------- extracting

namespace {

// Deflate cannot expand data by more than about 1032 to 1.
constexpr qint64 kDeflateMaxRatio = 1032;
constexpr qint64 kFreeSpaceMargin = 1 << 20;

struct Planned {
  Entry entry;
  zip_stat_t st;
  QString flat;
  int result = -1;  // index into ExtractResult::files
};

// Why an entry that is a file by name and kind is still not unpacked.
QString unsafeContent(const Entry& e, const zip_stat_t& st) {
  if (e.encrypted) return QStringLiteral("it is encrypted");
  if (e.size < 0 || e.compressedSize < 0 || !(st.valid & ZIP_STAT_COMP_METHOD))
    return QStringLiteral("the archive does not give its size");
  if (!zip_compression_method_supported(st.comp_method, 0))
    return QStringLiteral("its compression method is not supported");
  if (st.comp_method == ZIP_CM_STORE && e.size != e.compressedSize)
    return QStringLiteral("its declared size does not match its data");
  if (st.comp_method == ZIP_CM_DEFLATE && e.size / kDeflateMaxRatio > e.compressedSize + 64)
    return QStringLiteral("its declared size is far larger than its data can hold");
  return {};
}

// Where stored entries' bytes lie in the archive, from its central
// directory and local headers, so that they can be read straight from the
// file and checksummed beside the writing. Only what agrees with what
// libzip read of the same entry is used; anything else (zip64 directories,
// disagreeing headers, a changed file) goes through libzip as before.
class StoredData {
 public:
  StoredData(const QByteArray& path, const struct stat& opened) {
    fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat now;
    if (fd_ < 0 || fstat(fd_, &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino ||
        now.st_size != opened.st_size)
      return;
    size_ = now.st_size;
    readDirectory();
  }
  ~StoredData() {
    if (fd_ >= 0) ::close(fd_);
  }
  StoredData(const StoredData&) = delete;
  StoredData& operator=(const StoredData&) = delete;

  int fd() const { return fd_; }
  // The offset of the entry's bytes, or -1 where libzip reads them.
  qint64 offset(zip_t* za, zip_uint64_t index, const zip_stat_t& st) const {
    if (index >= entries_.size()) return -1;
    const Central& c = entries_[index];
    const char* name = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (!name || c.name != QByteArray(name) || c.method != ZIP_CM_STORE || c.crc != st.crc ||
        c.compressedSize != qint64(st.comp_size) || c.size != qint64(st.size))
      return -1;
    QByteArray local(30, Qt::Uninitialized);
    if (!readAt(c.local, local) || le32(local, 0) != 0x04034b50u || le16(local, 8) != ZIP_CM_STORE) return -1;
    const qint64 data = c.local + 30 + le16(local, 26) + le16(local, 28);
    return data + c.size <= size_ ? data : -1;
  }

 private:
  struct Central {
    QByteArray name;
    quint32 crc;
    qint64 compressedSize, size, local;
    quint16 method;
  };
  static quint32 le16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
  static quint32 le32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
  bool readAt(qint64 at, QByteArray& into) const {
    if (at < 0 || at + into.size() > size_) return false;
    return pread(fd_, into.data(), size_t(into.size()), at) == into.size();
  }
  void readDirectory() {
    // The end record, within the last 64 KiB (its comment) and 22 bytes.
    const qint64 tail = std::min<qint64>(size_, 65535 + 22);
    QByteArray end(tail, Qt::Uninitialized);
    if (!readAt(size_ - tail, end)) return;
    qsizetype at = -1;
    for (qsizetype i = tail - 22; i >= 0 && at < 0; --i)
      if (le32(end, i) == 0x06054b50u && i + 22 + qsizetype(le16(end, i + 20)) == tail) at = i;
    if (at < 0) return;
    const quint32 count = le16(end, at + 10), length = le32(end, at + 12), start = le32(end, at + 16);
    if (count == 0xFFFF || length == 0xFFFFFFFFu || start == 0xFFFFFFFFu) return;  // zip64: libzip's
    if (qint64(start) + qint64(length) > size_) return;  // before allocating what a hostile file claims
    QByteArray dir(qsizetype(length), Qt::Uninitialized);
    if (!readAt(start, dir)) return;
    qsizetype i = 0;
    for (quint32 n = 0; n < count; ++n) {
      if (i + 46 > dir.size() || le32(dir, i) != 0x02014b50u) return void(entries_.clear());
      const qsizetype nameLength = le16(dir, i + 28), rest = nameLength + le16(dir, i + 30) + le16(dir, i + 32);
      if (i + 46 + rest > dir.size()) return void(entries_.clear());
      entries_.push_back({dir.mid(i + 46, nameLength), le32(dir, i + 16), le32(dir, i + 20), le32(dir, i + 24),
                          le32(dir, i + 42), quint16(le16(dir, i + 10))});
      i += 46 + rest;
    }
  }

  int fd_ = -1;
  qint64 size_ = -1;
  std::vector<Central> entries_;
};

const QRegularExpression& unpackLeftover() {
  static const QRegularExpression ours(QStringLiteral("^\\.unzip-[0-9a-z]+\\.part$"));
  return ours;
}

class TargetFolder {
 public:
  explicit TargetFolder(const QString& path) : path_(path) {
    fd_ = ::open(local(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~TargetFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  QString pathOf(const QString& name) const { return path_ + QLatin1Char('/') + name; }

  // A new hidden file that only we write to (a name unpackLeftover() matches).
  int createTemp(QByteArray& name) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      name = QByteArray(".unzip-") + QByteArray::number(static_cast<qulonglong>(rng()), 36) + ".part";
      const int fd = openat(fd_, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
  }

  // Gives the temporary file its name without replacing anything there.
  int linkNew(const QByteArray& temp, const QByteArray& name) {
    if (renameat2(fd_, temp.constData(), fd_, name.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (linkat(fd_, temp.constData(), fd_, name.constData(), 0) != 0) return -1;
    unlinkat(fd_, temp.constData(), 0);
    return 0;
  }

 private:
  QString path_;
  int fd_ = -1;
};

}  // namespace

ExtractResult extractZip(const QString& zipPath, const QString& targetFolder, const ExtractOptions& options,
                         work::Control& control) {
  ExtractResult result;
  using Status = ExtractedFile::Status;

  Archive za = openArchive(zipPath, result.error);
  if (!za) return result;
  struct stat archiveStat;
  if (stat(local(zipPath).constData(), &archiveStat) != 0) {
    result.error = QStringLiteral("%1 cannot be read: %2").arg(quoted(zipPath), errnoText(errno));
    return result;
  }
  const qint64 archiveSize = archiveStat.st_size;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  if (count > options.limits.maxEntries) {
    result.error = QStringLiteral("%1 holds %2 entries, more than the %3 allowed; nothing was unpacked.")
                       .arg(quoted(zipPath))
                       .arg(count)
                       .arg(options.limits.maxEntries);
    return result;
  }

  // Plan every entry first, so that an archive refused whole writes nothing.
  std::vector<Planned> plan;
  const QSet<QString> only(options.only.begin(), options.only.end());
  qint64 packedTotal = 0, total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    Planned p;
    if (!readEntry(za.get(), static_cast<zip_uint64_t>(i), p.entry, p.st)) {
      result.error = QStringLiteral("%1 cannot be unpacked: entry %2 cannot be read.").arg(quoted(zipPath)).arg(i);
      return result;
    }
    const Entry& e = p.entry;
    if (e.compressedSize > 0) packedTotal += e.compressedSize;
    if (e.kind == Entry::Kind::Folder) continue;
    if (!only.isEmpty() && !only.contains(e.name)) continue;
    ExtractedFile rec;
    rec.entryName = e.name;
    rec.status = Status::Skipped;
    QString why;
    const NameVerdict verdict = checkName(e.name, p.flat, why);
    if (verdict == NameVerdict::Folder) continue;
    if (verdict == NameVerdict::Unsafe) {
      rec.reason = why;
    } else if (e.kind == Entry::Kind::Link) {
      rec.reason = QStringLiteral("it is a symbolic link");
    } else if (e.kind == Entry::Kind::Special) {
      rec.reason = QStringLiteral("it is a device or other special file");
    } else {
      rec.reason = unsafeContent(e, p.st);
    }
    if (rec.reason.isEmpty()) total += e.size;
    p.result = static_cast<int>(result.files.size());
    result.files.push_back(rec);
    if (rec.reason.isEmpty()) plan.push_back(p);
  }
  // In a sound archive the packed data of all entries fits in the file
  // once; overlapping entries are how some zip bombs multiply their data.
  if (packedTotal > archiveSize) {
    result.error = QStringLiteral("%1 is damaged or hostile: its entries claim more data than the file holds; "
                                  "nothing was unpacked.")
                       .arg(quoted(zipPath));
    result.files.clear();
    return result;
  }
  if (total > options.limits.maxTotalBytes) {
    result.error = QStringLiteral("%1 would unpack to %2 bytes, more than the %3 allowed; nothing was unpacked.")
                       .arg(quoted(zipPath))
                       .arg(total)
                       .arg(options.limits.maxTotalBytes);
    result.files.clear();
    return result;
  }

  TargetFolder target(targetFolder);
  if (target.fd() < 0) {
    result.error = QStringLiteral("The folder %1 cannot be opened: %2").arg(quoted(targetFolder), errnoText(errno));
    result.files.clear();
    return result;
  }
  struct statvfs vfs;
  if (fstatvfs(target.fd(), &vfs) == 0) {
    const qint64 free = static_cast<qint64>(vfs.f_bavail) * static_cast<qint64>(vfs.f_frsize);
    if (total + kFreeSpaceMargin > free) {
      result.error = QStringLiteral("%1 needs %2 bytes, but the folder %3 has only %4 bytes free; nothing was unpacked.")
                         .arg(quoted(zipPath))
                         .arg(total)
                         .arg(quoted(targetFolder))
                         .arg(free);
      result.files.clear();
      return result;
    }
  }

  Reporter reporter(control, total);
  const StoredData stored(local(zipPath), archiveStat);
  BackgroundWriter writer;
  const QString damaged = QStringLiteral("its data is damaged (checksum mismatch)");
  QSet<QString> unpackedNames;  // flat names given out by this call
  std::vector<QByteArray> created;  // names this call added to the folder
  bool diskFull = false;

  for (Planned& p : plan) {
    ExtractedFile& rec = result.files[p.result];
    if (control.cancelled()) break;
    if (unpackedNames.contains(p.flat) && options.existing != Existing::UniqueName) {
      rec.reason = QStringLiteral("another entry of the archive has the same name");
      continue;
    }
    unpackedNames.insert(p.flat);
    QString name = p.flat;
    bool existed = existsAt(target.fd(), local(name));
    if (existed && options.existing == Existing::Keep) {
      rec.reason = QStringLiteral("a file of this name is already in the folder");
      continue;
    }
    if (existed && options.existing == Existing::UniqueName) {
      name = firstFreeName(target.fd(), p.flat);
      if (name.isEmpty()) {
        rec.status = Status::Failed;
        rec.reason = QStringLiteral("no free name was found");
        continue;
      }
      unpackedNames.insert(name);
    }

    QByteArray temp;
    const int out = target.createTemp(temp);
    if (out < 0) {
      rec.status = Status::Failed;
      rec.reason = QStringLiteral("cannot write in the folder: %1").arg(errnoText(errno));
      continue;
    }
    const partialfiles::Hold writing(out);
    // A stored entry is read straight from the file and checksummed on the
    // writer's side, beside the reading and the writing; libzip would
    // checksum it on this thread, between the reads.
    const bool crcKnown = (p.st.valid & ZIP_STAT_CRC) && (p.st.valid & ZIP_STAT_COMP_SIZE) &&
                          (p.st.valid & ZIP_STAT_SIZE) && p.st.comp_method == ZIP_CM_STORE;
    const qint64 from = !p.entry.encrypted && crcKnown ? stored.offset(za.get(), zip_uint64_t(p.entry.index), p.st) : -1;
    const bool raw = from >= 0;
    writer.start(out, 0, raw);
    auto discard = [&](const QString& why) {
      writer.finish();
      ::close(out);
      unlinkat(target.fd(), temp.constData(), 0);
      rec.status = Status::Failed;
      rec.reason = why;
    };
    zip_file_t* zf = raw ? nullptr : zip_fopen_index(za.get(), static_cast<zip_uint64_t>(p.entry.index), 0);
    if (!raw && !zf) {
      discard(QStringLiteral("its data cannot be read: %1").arg(QString::fromLocal8Bit(zip_strerror(za.get()))));
      continue;
    }
    const qint64 declared = p.entry.size;
    qint64 written = 0;
    QString failure;
    bool cancelled = false;
    for (;;) {
      if (control.cancelled()) {
        cancelled = true;
        break;
      }
      // Ask for one byte more than declared, so that an entry holding more
      // than its header says is caught without writing the excess.
      qint64 room = 0;
      char* to = writer.space(room);
      const qint64 want = std::min(room, declared - written + 1);
      if (raw) {
        // The directory said where and how much: no byte past it is read.
        const qint64 n = declared == written ? 0 : pread(stored.fd(), to, size_t(std::min(want, declared - written)),
                                                          from + written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failure = QStringLiteral("its data cannot be read: %1").arg(errnoText(errno));
        if (n <= 0) break;
        if (!writer.commit(n)) break;
        written += n;
        reporter.add(n, p.entry.name);
        continue;
      }
      const zip_int64_t n = zip_fread(zf, to, static_cast<zip_uint64_t>(want));
      if (n < 0) {
        const int code = zip_error_code_zip(zip_file_get_error(zf));
        failure = code == ZIP_ER_CRC ? damaged
                                     : QStringLiteral("its data is damaged: %1")
                                           .arg(QString::fromLocal8Bit(zip_file_strerror(zf)));
        break;
      }
      if (n == 0) break;
      if (written + n > declared) {
        failure = QStringLiteral("it holds more data than the archive declares");
        break;
      }
      if (!writer.commit(n)) break;  // the error comes from finish() below
      written += n;
      reporter.add(n, p.entry.name);
    }
    if (zf) zip_fclose(zf);
    if (const int e = writer.finish()) {
      failure = QStringLiteral("it cannot be written: %1").arg(errnoText(e));
      diskFull = e == ENOSPC || e == EDQUOT;
    }
    if (failure.isEmpty() && !cancelled && written != declared)
      failure = QStringLiteral("it holds less data than the archive declares");
    if (failure.isEmpty() && !cancelled && raw && writer.checksum() != p.st.crc)
      failure = damaged;
    if (cancelled || !failure.isEmpty()) {
      discard(failure);
      if (cancelled) {
        rec.status = Status::Skipped;
        rec.reason = QStringLiteral("cancelled");
        break;
      }
      if (diskFull) break;
      continue;
    }
    if (p.st.valid & ZIP_STAT_MTIME) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, {p.st.mtime, 0}};
      futimens(out, times);
    }
    if (::close(out) != 0) {
      rec.status = Status::Failed;
      rec.reason = QStringLiteral("it cannot be written: %1").arg(errnoText(errno));
      unlinkat(target.fd(), temp.constData(), 0);
      continue;
    }

    // Into place: never over anything unless replacing was asked for.
    int rc = 0;
    for (;;) {
      const QByteArray final = local(name);
      if (options.existing == Existing::Replace && existed) {
        rc = renameat(target.fd(), temp.constData(), target.fd(), final.constData());
        break;
      }
      rc = target.linkNew(temp, final);
      if (rc == 0 || errno != EEXIST) break;
      // Someone made a file of that name since we looked.
      if (options.existing == Existing::Replace) {
        existed = true;
        continue;
      }
      if (options.existing == Existing::UniqueName) {
        name = firstFreeName(target.fd(), p.flat);
        if (!name.isEmpty()) continue;
      }
      break;
    }
    if (rc != 0) {
      const int e = errno;
      unlinkat(target.fd(), temp.constData(), 0);
      if (e == EEXIST && options.existing == Existing::Keep) {
        rec.reason = QStringLiteral("a file of this name is already in the folder");
      } else {
        rec.status = Status::Failed;
        rec.reason = QStringLiteral("it cannot be put in place: %1").arg(errnoText(e));
      }
      continue;
    }
    rec.path = target.pathOf(name);
    if (existed && options.existing == Existing::Replace) {
      rec.status = Status::Replaced;
    } else {
      rec.status = name == p.flat ? Status::Extracted : Status::Renamed;
      created.push_back(local(name));
    }
    result.bytes += written;
  }

  if (control.cancelled()) {
    // Leave the folder as it was, save for files that were replaced.
    for (const QByteArray& name : created) unlinkat(target.fd(), name.constData(), 0);
    for (ExtractedFile& f : result.files) {
      if (f.status == Status::Extracted || f.status == Status::Renamed ||
          (f.status == Status::Skipped && f.reason.isEmpty())) {
        f.status = Status::Skipped;
        f.reason = QStringLiteral("cancelled");
        f.path.clear();
      }
    }
    result.cancelled = true;
    result.bytes = 0;
    return result;
  }
  reporter.finish(QString());
  if (diskFull) {
    result.error = QStringLiteral("The disk holding %1 is full; the unpacking stopped.").arg(quoted(targetFolder));
    return result;
  }
  result.ok = std::none_of(result.files.begin(), result.files.end(),
                           [](const ExtractedFile& f) { return f.status == Status::Failed; });
  return result;
}

int removeUnpackLeftovers(const QString& folder) { return partialfiles::removeStale(folder, unpackLeftover()); }

}  // namespace ziparchive

// libzip makes and checks every entry's CRC-32 with zlib's crc32, which on a
// package of films costs as long as copying the bytes. libdeflate computes
// the same checksum several times faster; defined in the program, this
// answers libzip's calls (and any other caller of zlib's crc32 in the
// process) in zlib's place.
extern "C" unsigned long crc32(unsigned long crc, const unsigned char* buf, unsigned int len) {
  if (!buf) return 0;  // zlib's answer: the value a checksum starts from
  return libdeflate_crc32(static_cast<uint32_t>(crc), buf, len);
}
