#include "platform/zip/ZipArchive.h"

#include "platform/PartialFiles.h"
#include "platform/zip/BackgroundWriter.h"
#include "platform/zip/Crc32.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtEndian>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <thread>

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

// Archives are written here, not by libzip: a stored entry (media, most of
// a package) goes from its file into the archive by the kernel's copy, or
// in steps that the cache holds, each read, checksummed and written once,
// instead of passing through libzip's buffers and ours. The headers are
// those libzip writes, field for field, so archives read as before; only a
// big stored entry's local header has a padding field more.

constexpr quint64 kMax32 = 0xFFFFFFFFu;
constexpr quint16 kFlagDeflateMax = 1 << 1;
constexpr quint16 kFlagUtf8 = 1 << 11;
constexpr quint16 kMadeByUnix = 63 | (3 << 8);
constexpr quint32 kFileAttributes = 0100666u << 16;
// Stored files from 8 MiB have their data aligned (at most 0.8% more bytes).
constexpr qint64 kAlignFrom = 8 << 20;
constexpr qint64 kDataAlignment = 64 << 10;
// An extra field of zeros that only pads; readers skip fields they do not know.
constexpr quint16 kPaddingField = 0x5050;

void put16(QByteArray& b, quint64 v) {
  b.append(char(v & 0xff));
  b.append(char((v >> 8) & 0xff));
}
void put32(QByteArray& b, quint64 v) {
  put16(b, v & 0xffff);
  put16(b, (v >> 16) & 0xffff);
}
void put64(QByteArray& b, quint64 v) {
  put32(b, v & 0xffffffffu);
  put32(b, v >> 32);
}

// A file time as DOS date and time in local time, which zip readers take.
void dosTime(time_t t, quint16& time, quint16& date) {
  struct tm tm {};
  if (!localtime_r(&t, &tm)) {
    date = (1 << 5) + 1;  // 1980-01-01
    time = 0;
    return;
  }
  if (tm.tm_year < 80) tm.tm_year = 80;
  date = quint16(((tm.tm_year + 1900 - 1980) << 9) + ((tm.tm_mon + 1) << 5) + tm.tm_mday);
  time = quint16((tm.tm_hour << 11) + (tm.tm_min << 5) + (tm.tm_sec >> 1));
}

// One entry of the archive being written, and its two headers.
struct Member {
  QByteArray path;  // the source file
  QString entryName;
  QByteArray name;  // as stored: UTF-8
  size_t resultIndex = 0;
  qint64 size = 0;
  time_t mtime = 0;
  bool store = false;
  qint64 offset = 0;  // of the local header
  qint64 compressedSize = 0;
  quint32 crc = 0;
  // Bytes of the local header's padding field, 4 and up; 0 for none.
  qint64 padding = 0;
  bool aligned = false;  // its data starts on a multiple of 64 KiB

  // Deflate may grow data a little: a file that could outgrow 32 bits so
  // has zip64 sizes from its first header on.
  bool forceZip64() const { return !store && quint64(size) + (quint64(size) + 16383) / 16384 * 5 + 6 > kMax32; }
  bool sizesNeed64() const { return quint64(size) >= kMax32 || quint64(compressedSize) >= kMax32; }
  quint16 versionNeeded() const { return forceZip64() || sizesNeed64() ? 45 : store ? 10 : 20; }
  quint16 flags() const {
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    return quint16((store ? 0 : kFlagDeflateMax) | (ascii ? 0 : kFlagUtf8));
  }
  void common(QByteArray& b) const {
    put16(b, flags());
    put16(b, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
    quint16 time = 0, date = 0;
    dosTime(mtime, time, date);
    put16(b, time);
    put16(b, date);
    put32(b, crc);
  }
  static void zip64Field(QByteArray& b, const QByteArray& values) {
    put16(b, 0x0001);
    put16(b, quint64(values.size()));
    b.append(values);
  }

  QByteArray localHeader() const {
    QByteArray values;
    const bool zip64 = forceZip64() || sizesNeed64();
    if (forceZip64() || quint64(compressedSize) > kMax32 || quint64(size) > kMax32) {
      put64(values, quint64(size));
      put64(values, quint64(compressedSize));
    }
    QByteArray b;
    put32(b, 0x04034b50u);
    put16(b, versionNeeded());
    common(b);
    put32(b, sizesNeed64() ? kMax32 : quint64(compressedSize));
    put32(b, sizesNeed64() ? kMax32 : quint64(size));
    put16(b, quint64(name.size()));
    put16(b, quint64((zip64 ? 4 + values.size() : 0) + padding));
    b.append(name);
    if (zip64) zip64Field(b, values);
    if (padding > 0) {
      put16(b, kPaddingField);
      put16(b, quint64(padding - 4));
      b.append(QByteArray(padding - 4, '\0'));
    }
    return b;
  }

  // Pads the local header of a big stored file (its offset set) so that its
  // data starts on a multiple of 64 KiB in the archive: the kernel copies
  // data so placed half again as fast as data that is not.
  void alignData() {
    padding = 0;
    aligned = false;
    if (!store || size < kAlignFrom) return;
    const qint64 unpadded = localHeader().size();
    const qint64 pad = (kDataAlignment - (offset + unpadded) % kDataAlignment) % kDataAlignment;
    if (pad != 0 && (pad < 4 || unpadded - 30 - name.size() + pad > 0xFFFF)) return;
    padding = pad;
    aligned = true;
  }

  // The central directory's record; *zip64 when it has zip64 fields.
  QByteArray centralRecord(bool* zip64) const {
    *zip64 = sizesNeed64() || quint64(offset) >= kMax32;
    QByteArray values;
    if (*zip64 && (quint64(compressedSize) > kMax32 || quint64(size) > kMax32 || quint64(offset) > kMax32)) {
      if (quint64(size) >= kMax32) put64(values, quint64(size));
      if (quint64(compressedSize) >= kMax32) put64(values, quint64(compressedSize));
      if (quint64(offset) >= kMax32) put64(values, quint64(offset));
    }
    QByteArray b;
    put32(b, 0x02014b50u);
    put16(b, kMadeByUnix);
    put16(b, *zip64 ? 45 : versionNeeded());
    common(b);
    put32(b, std::min(quint64(compressedSize), kMax32));
    put32(b, std::min(quint64(size), kMax32));
    put16(b, quint64(name.size()));
    put16(b, *zip64 ? quint64(4 + values.size()) : 0);
    put16(b, 0);  // comment
    put16(b, 0);  // disk
    put16(b, 0);  // internal attributes
    put32(b, kFileAttributes);
    put32(b, std::min(quint64(offset), kMax32));
    b.append(name);
    if (*zip64) zip64Field(b, values);
    return b;
  }
};

// The end of the archive: zip64 records when the directory needs them.
QByteArray directoryEnd(quint64 entries, quint64 offset, quint64 size, bool zip64) {
  QByteArray b;
  if (zip64 || offset > kMax32 || entries > 0xFFFF) {
    put32(b, 0x06064b50u);
    put64(b, 44);
    put16(b, 45);
    put16(b, 45);
    put32(b, 0);
    put32(b, 0);
    put64(b, entries);
    put64(b, entries);
    put64(b, size);
    put64(b, offset);
    put32(b, 0x07064b50u);
    put32(b, 0);
    put64(b, offset + size);
    put32(b, 1);
  }
  put32(b, 0x06054b50u);
  put32(b, 0);
  put16(b, std::min<quint64>(entries, 0xFFFF));
  put16(b, std::min<quint64>(entries, 0xFFFF));
  put32(b, std::min(size, kMax32));
  put32(b, std::min(offset, kMax32));
  put16(b, 0);  // comment
  return b;
}

constexpr qint64 kBufferSize = 1 << 20;

// The hidden file an archive is written to, beside its target; renamed into
// place on commit (over an existing file only when that was asked for),
// removed otherwise.
class ArchiveFile {
 public:
  ~ArchiveFile() { discard(); }
  int fd() const { return fd_; }

  // 0, or the errno.
  int begin(const QByteArray& folder) {
    dirfd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd_ < 0) return errno;
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      temp_ = QByteArray(".zip-") + QByteArray::number(static_cast<qulonglong>(rng()), 36) + ".part";
      // Mode 0666 less the umask: an archive is shared like any file the user
      // makes.
      // Read too: what the kernel copied in is checksummed from here.
      fd_ = openat(dirfd_, temp_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    return fd_ < 0 ? errno : 0;
  }

  // Writes all of bytes at the offset: 0, or the errno.
  int writeAt(const char* data, qint64 size, qint64 at) const {
    while (size > 0) {
      const ssize_t n = pwrite(fd_, data, size_t(size), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      data += n;
      size -= n;
      at += n;
    }
    return 0;
  }
  int writeAt(const QByteArray& bytes, qint64 at) const { return writeAt(bytes.constData(), bytes.size(), at); }

  // 0, or the errno; EEXIST when the target is there and was not to be replaced.
  int commit(const QByteArray& name, bool replace) {
    const int closed = ::close(fd_);
    fd_ = -1;
    int rc = closed == 0 ? 0 : -1;
    int error = closed == 0 ? 0 : errno;
    if (rc == 0) {
      rc = replace ? renameat(dirfd_, temp_.constData(), dirfd_, name.constData())
                   : renameat2(dirfd_, temp_.constData(), dirfd_, name.constData(), RENAME_NOREPLACE);
      if (rc != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        rc = linkat(dirfd_, temp_.constData(), dirfd_, name.constData(), 0);
        if (rc == 0) unlinkat(dirfd_, temp_.constData(), 0);
      }
      if (rc != 0) error = errno;
    }
    if (rc != 0) unlinkat(dirfd_, temp_.constData(), 0);
    return error;
  }

  void discard() {
    if (fd_ >= 0) {
      ::close(fd_);
      unlinkat(dirfd_, temp_.constData(), 0);
    }
    fd_ = -1;
    if (dirfd_ >= 0) ::close(dirfd_);
    dirfd_ = -1;
  }

 private:
  int dirfd_ = -1;
  int fd_ = -1;
  QByteArray temp_;
};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Why writing one entry stopped.
struct Failure {
  bool cancelled = false;
  int sourceErrno = 0;  // reading the source failed
  QString sourceWhy;    // ... and why, for the user
  int archiveErrno = 0;  // writing the archive failed
};

// Checksums what the kernel copied into the archive, on a thread of its
// own a step behind the copy, from the archive's own bytes: the checksum is
// that of the very bytes stored, whatever happens to the source meanwhile.
class ChecksumBehind {
 public:
  ChecksumBehind(int archive, qint64 at) : fd_(archive), at_(at), thread_([this] { run(); }) {}
  ~ChecksumBehind() { finish(); }
  ChecksumBehind(const ChecksumBehind&) = delete;
  ChecksumBehind& operator=(const ChecksumBehind&) = delete;

  // The first `size` bytes are in the archive.
  void copied(qint64 size) {
    copied_.store(size, std::memory_order_release);
    copied_.notify_one();
  }
  // Waits for the checksum of all that was copied: 0, or the errno of
  // reading it back.
  int finish() {
    if (thread_.joinable()) {
      copied_.store(copied_.load() | kLast, std::memory_order_release);
      copied_.notify_one();
      thread_.join();
    }
    return error_;
  }
  quint32 crc() const { return crc_; }

 private:
  static constexpr qint64 kLast = qint64(1) << 62;
  static constexpr qint64 kStep = 512 << 10;

  void run() {
    std::unique_ptr<char[]> buffer(new char[kStep]);
    for (qint64 done = 0;;) {
      qint64 seen = copied_.load(std::memory_order_acquire);
      const qint64 upTo = seen & ~kLast;
      if (done == upTo) {
        if (seen & kLast) return;
        copied_.wait(seen);
        continue;
      }
      const ssize_t n = pread(fd_, buffer.get(), size_t(std::min(kStep, upTo - done)), at_ + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;  // 0: someone cut the archive short
        return;
      }
      crc_ = crc32Of(crc_, buffer.get(), size_t(n));
      done += n;
    }
  }

  const int fd_;
  const qint64 at_;
  std::atomic<qint64> copied_{0};
  quint32 crc_ = 0;
  int error_ = 0;
  std::thread thread_;
};

// Copies the stored entry into the archive at `at`. Where its data is
// aligned, the kernel copies it as cp does, with no pass through this
// process; from there on (or where the kernel cannot, or says why not) a
// step of half a megabyte stays in the processor's cache between its read,
// its checksum and its write, in few system calls. Larger buffers leave the
// cache, smaller ones make more calls (each dear where the kernel isolates
// its page tables), and handing them to other threads costs more on a busy
// machine.
Failure copyStored(int in, Member& m, qint64 at, int archive, Reporter& reporter, work::Control& control) {
  Failure f;
  posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  qint64 copied = 0;
  quint32 crc = 0;
  if (m.aligned) {
    ChecksumBehind behind(archive, at);
    while (copied < m.size && !control.cancelled()) {
      // Steps of 4 MiB, halving towards the end: the checksum of the last
      // step is all that is left to wait for.
      const qint64 left = m.size - copied;
      const qint64 step = std::min(left, std::clamp<qint64>(left / 2, 256 << 10, 4 << 20));
      loff_t from = copied, to = at + copied;
      const ssize_t n = copy_file_range(in, &from, archive, &to, size_t(step), 0);
      if (n < 0 && errno == EINTR) continue;
      // The end of the source, or an error: the copy below tells which
      // file it was and why, or goes on where the kernel could not.
      if (n <= 0) break;
      copied += n;
      behind.copied(copied);
      reporter.add(n, m.entryName);
    }
    f.archiveErrno = behind.finish();
    if (f.archiveErrno) return f;
    crc = behind.crc();
  }
  constexpr qint64 kStep = 512 << 10;
  std::unique_ptr<char[]> buffer(new char[kStep]);
  while (copied < m.size) {
    if (control.cancelled()) {
      f.cancelled = true;
      break;
    }
    const ssize_t n = pread(in, buffer.get(), size_t(std::min(kStep, m.size - copied)), copied);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      f.sourceErrno = errno;
      break;
    }
    if (n == 0) {
      f.sourceWhy = QStringLiteral("it became shorter while it was zipped");
      break;
    }
    crc = crc32Of(crc, buffer.get(), size_t(n));
    for (qint64 done = 0; done < n && !f.archiveErrno;) {
      const ssize_t w = pwrite(archive, buffer.get() + done, size_t(n - done), at + copied + done);
      if (w >= 0)
        done += w;
      else if (errno != EINTR)
        f.archiveErrno = errno;
    }
    if (f.archiveErrno) break;
    copied += n;
    reporter.add(n, m.entryName);
  }
  m.crc = crc;
  m.compressedSize = m.size;
  return f;
}

// Deflates the entry into the archive at `at`, as libzip does (the highest
// level, raw deflate), so the bytes are those it would write.
Failure deflateInto(int in, Member& m, qint64 at, ArchiveFile& archive, Reporter& reporter, work::Control& control) {
  Failure f;
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
    f.archiveErrno = ENOMEM;
    return f;
  }
  std::unique_ptr<char[]> input(new char[kBufferSize]), output(new char[kBufferSize]);
  quint32 crc = 0;
  qint64 taken = 0, written = 0;
  for (bool last = false; !last;) {
    if (control.cancelled()) {
      f.cancelled = true;
      break;
    }
    const ssize_t n = ::read(in, input.get(), size_t(std::min(kBufferSize, m.size - taken)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      f.sourceErrno = errno;
      break;
    }
    if (n == 0 && taken < m.size) {
      f.sourceWhy = QStringLiteral("it became shorter while it was zipped");
      break;
    }
    crc = crc32Of(crc, input.get(), size_t(n));
    taken += n;
    last = taken == m.size;
    z.next_in = reinterpret_cast<Bytef*>(input.get());
    z.avail_in = uInt(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(output.get());
      z.avail_out = uInt(kBufferSize);
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      const qint64 produced = kBufferSize - qint64(z.avail_out);
      if (const int e = archive.writeAt(output.get(), produced, at + written)) {
        f.archiveErrno = e;
        break;
      }
      written += produced;
    } while (z.avail_out == 0);
    if (f.archiveErrno) break;
    reporter.add(n, m.entryName);
  }
  deflateEnd(&z);
  m.crc = crc;
  m.compressedSize = written;
  return f;
}

}  // namespace

CreateResult createZip(const QString& zipPath, const std::vector<SourceFile>& sources,
                       const CreateOptions& options, work::Control& control) {
  CreateResult result;
  using Status = CreatedFile::Status;

  // Check every source before anything is written: one that fails later
  // loses the whole archive.
  std::vector<Member> members;
  QHash<QString, size_t> byEntry;  // entry name -> its member
  QStringList problems;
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
      Fd file;
      file.fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
      struct stat st;
      if (file.fd < 0) {
        rec.status = Status::Unreadable;
        rec.message = QStringLiteral("%1 cannot be read: %2").arg(quoted(src.path), errnoText(errno));
      } else if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        rec.status = Status::Unreadable;
        rec.message = QStringLiteral("%1 is not a file").arg(quoted(src.path));
      } else {
        Member m;
        m.path = path;
        m.entryName = rec.entryName;
        m.name = rec.entryName.toUtf8();
        m.resultIndex = i;
        m.size = st.st_size;
        m.mtime = st.st_mtime;
        m.store = isCompressedMedia(rec.entryName);
        // A later source of a name used before takes the earlier one's place.
        const auto it = byEntry.find(rec.entryName);
        if (it == byEntry.end()) {
          byEntry.insert(rec.entryName, members.size());
          members.push_back(m);
        } else {
          CreatedFile& earlier = result.files[members[*it].resultIndex];
          earlier.status = Status::Superseded;
          earlier.message = QStringLiteral("%1 was replaced in the archive by %2, which has the same name")
                                .arg(quoted(earlier.source), quoted(src.path));
          members[*it] = m;
        }
      }
    }
    if (rec.status != Status::Stored) problems << rec.message;
    result.files.push_back(rec);
  }
  if (!problems.isEmpty() && !options.skipUnreadable) {
    result.error = problems.join(QLatin1Char('\n'));
    return result;
  }
  if (members.empty()) {
    result.error = QStringLiteral("There is nothing to zip.");
    return result;
  }

  const QFileInfo targetInfo(zipPath);
  if (!options.replaceExisting && targetInfo.exists()) {
    result.error = QStringLiteral("%1 exists already.").arg(quoted(zipPath));
    return result;
  }
  ArchiveFile archive;
  if (const int e = archive.begin(local(targetInfo.absolutePath()))) {
    result.error = QStringLiteral("%1 cannot be created: %2").arg(quoted(zipPath), errnoText(e));
    return result;
  }
  qint64 total = 0;
  for (const Member& m : members) total += m.size;
  Reporter reporter(control, total);
  const auto notWritten = [&](const QString& why) {
    archive.discard();
    result.error = QStringLiteral("%1 was not written: %2").arg(quoted(zipPath), why);
    return result;
  };
  const auto cancelled = [&] {
    archive.discard();
    result.cancelled = true;
    return result;
  };

  qint64 position = 0;
  for (Member& m : members) {
    if (control.cancelled()) return cancelled();
    m.offset = position;
    if (m.store) m.compressedSize = m.size;
    m.alignData();
    // A first header holds the place; it is written again once the
    // checksum and the packed size are known (it keeps its length).
    const QByteArray first = m.localHeader();
    if (const int e = archive.writeAt(first, position)) return notWritten(errnoText(e));
    const qint64 data = position + first.size();
    Fd in;
    in.fd = ::open(m.path.constData(), O_RDONLY | O_CLOEXEC);
    Failure f;
    if (in.fd < 0)
      f.sourceErrno = errno;
    else
      f = m.store ? copyStored(in.fd, m, data, archive.fd(), reporter, control)
                  : deflateInto(in.fd, m, data, archive, reporter, control);
    if (f.cancelled) return cancelled();
    if (f.sourceErrno || !f.sourceWhy.isEmpty()) {
      CreatedFile& rec = result.files[m.resultIndex];
      rec.status = Status::Unreadable;
      rec.message = QStringLiteral("%1 cannot be read: %2")
                        .arg(quoted(QFile::decodeName(m.path)), f.sourceErrno ? errnoText(f.sourceErrno) : f.sourceWhy);
      return notWritten(rec.message);
    }
    if (f.archiveErrno) return notWritten(errnoText(f.archiveErrno));
    if (const int e = archive.writeAt(m.localHeader(), m.offset)) return notWritten(errnoText(e));
    position = data + m.compressedSize;
  }
  if (control.cancelled()) return cancelled();
  QByteArray directory;
  bool zip64 = false;
  for (const Member& m : members) {
    bool entry64 = false;
    directory += m.centralRecord(&entry64);
    zip64 = zip64 || entry64;
  }
  directory += directoryEnd(members.size(), quint64(position), quint64(directory.size()), zip64);
  if (const int e = archive.writeAt(directory, position)) return notWritten(errnoText(e));
  if (const int e = archive.commit(local(targetInfo.fileName()), options.replaceExisting)) {
    if (e == EEXIST) {
      result.error = QStringLiteral("%1 exists already.").arg(quoted(zipPath));
      return result;
    }
    return notWritten(errnoText(e));
  }
  reporter.finish(QString());
  result.ok = true;
  result.bytes = total;
  return result;
}

// --------------------------------------------------------------- reading

namespace {

QString zipErrorText(zip_error_t* e) { return QString::fromLocal8Bit(zip_error_strerror(e)); }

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

// libzip checks every entry it unpacks with zlib's crc32, which on a
// package of films costs as long as copying the bytes. crc32Of computes
// the same checksum many times faster; defined in the program, this
// answers libzip's calls (and any other caller of zlib's crc32 in the
// process) in zlib's place.
extern "C" unsigned long crc32(unsigned long crc, const unsigned char* buf, unsigned int len) {
  if (!buf) return 0;  // zlib's answer: the value a checksum starts from
  return ziparchive::crc32Of(static_cast<quint32>(crc), buf, len);
}
