/*
 * Builds a complete copy under a temporary name beside the target, then renames it into place.
 * copyBeside() opens, copies, sets the mode and flushes; replaceWith() does the rename and flushes
 * the folder; copyReplacing() runs the two in that order and keeps the lock across both. The
 * cleanup functions find abandoned copies by the name pattern that tempNameBeside() produces, so
 * the two must change together.
 */
#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

namespace filecopy {
namespace {

QString systemError(const QString& what, const QString& path, int err) {
  return QStringLiteral("%1 \"%2\": %3")
      .arg(what, QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(err)));
}

// Closes a descriptor on every way out.
struct Fd {
  // -1 means there is nothing to close.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

constexpr qint64 kChunk = 32LL << 20;  // between cancel checks and progress reports

// Copies from in to out until the end of in; false with errno set on error.
bool copyData(int in, int out, qint64 size, work::Control& control, qint64 base, qint64 total, qint64* copied,
              bool* cancelled, bool startWriteback) {
  // The kernel's own copy is tried first; once it proves unusable for this pair of files, the rest
  // goes through a buffer.
  bool kernelCopy = true;
  std::vector<char> buffer;
  for (;;) {
    if (control.cancelled()) {
      *cancelled = true;
      return true;
    }
    ssize_t n = -1;
    if (kernelCopy) {
      n = ::copy_file_range(in, nullptr, out, nullptr, size_t(kChunk), 0);
      // These errors mean that the call is not supported here, not that the data is bad. Both ways
      // use the descriptors' own positions, so the fallback carries on exactly where the kernel
      // copy stopped.
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernelCopy = false;
        continue;
      }
    } else {
      if (buffer.empty()) buffer.resize(1 << 20);
      // Reads of up to 1 MiB are gathered into one chunk, so cancel checks and progress reports
      // come about as often as with the kernel copy.
      qint64 inChunk = 0;
      for (; inChunk < kChunk;) {
        const ssize_t r = ::read(in, buffer.data(), buffer.size());
        if (r < 0) {
          if (errno == EINTR) continue;
          return false;
        }
        // The bytes gathered so far are still reported as a chunk; the next round then reads
        // nothing and ends the copy.
        if (r == 0) break;
        // write() may take fewer bytes than it was given, so the rest is offered again.
        for (ssize_t off = 0; off < r;) {
          const ssize_t w = ::write(out, buffer.data() + off, size_t(r - off));
          if (w < 0) {
            if (errno == EINTR) continue;
            return false;
          }
          off += w;
        }
        inChunk += r;
      }
      n = ssize_t(inChunk);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    // The disk starts on each chunk while the next is copied, so the flush
    // at the end has little left to wait for.
    if (startWriteback) ::sync_file_range(out, *copied, n, SYNC_FILE_RANGE_WRITE);
    *copied += n;
    // Without a total, the larger of size and bytes copied is used, so a source that grows from
    // 1000 to 1200 bytes while being read reports 1200 of 1200, not 1200 of 1000.
    control.progress(base + *copied, total > 0 ? total : std::max(size, *copied));
  }
}

}  // namespace

QString tempNameBeside(const QString& target) {
  const QFileInfo fi(target);
  const QString folder = fi.absolutePath();
  for (;;) {
    // For notes.txt this gives a name such as .notes.txt.part-00c0ffee, the number padded to eight
    // hex digits.
    const QString name = QStringLiteral("%1/.%2.part-%3")
                             .arg(folder, fi.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // exists() follows links and is false for a dangling one, so links are tested separately.
    if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) return name;
  }
}

// The names tempNameBeside gives copies to target.
static QRegularExpression copiesOf(const QFileInfo& target) {
  // The file name is escaped so that its dots and brackets match only themselves, and the anchors
  // keep out longer names that merely contain the pattern.
  return QRegularExpression(QStringLiteral("^\\.") + QRegularExpression::escape(target.fileName()) +
                            QStringLiteral("\\.part-[0-9a-f]{8}$"));
}

int removeLeftovers(const QString& target) {
  const QFileInfo fi(target);
  const QRegularExpression ours = copiesOf(fi);
  QDir folder = fi.absoluteDir();
  int removed = 0;
  // The names start with a dot, so they are listed only with QDir::Hidden.
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (ours.match(name).hasMatch() && folder.remove(name)) ++removed;
  return removed;
}

int removeStaleLeftovers(const QString& target) {
  const QFileInfo fi(target);
  return partialfiles::removeStale(fi.absolutePath(), copiesOf(fi));
}

Result copyBeside(const QString& source, const QString& target, QString* temp, work::Control& control, qint64 base,
                  qint64 total, Flush flush, partialfiles::Hold* hold) {
  Result r;
  Fd in;
  in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) {
    r.error = systemError(QStringLiteral("Cannot read"), source, errno);
    return r;
  }
  struct stat st {};
  // Opening a folder for reading succeeds, so the kind has to be checked here.
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    r.error = QStringLiteral("\"%1\" is not a file.").arg(QDir::toNativeSeparators(source));
    return r;
  }
  mode_t mode = st.st_mode & 0777;
  struct stat targetStat {};
  // The target's permissions win: a source of 0644 copied over a target of 0600 ends up as 0600.
  if (::stat(QFile::encodeName(target).constData(), &targetStat) == 0 && S_ISREG(targetStat.st_mode))
    mode = targetStat.st_mode & 0777;

  const QString name = tempNameBeside(target);
  const QByteArray nativeName = QFile::encodeName(name);
  Fd out;
  // O_EXCL makes the open fail if the name was taken after tempNameBeside() looked. Mode 0600
  // keeps the unfinished copy from other users until fchmod() sets the final mode.
  out.fd = ::open(nativeName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out.fd < 0) {
    r.error = systemError(QStringLiteral("Cannot write in"), QFileInfo(target).absolutePath(), errno);
    return r;
  }
  partialfiles::Hold writing(out.fd);
  bool cancelled = false;
  qint64 copied = 0;
  const bool copiedOk =
      copyData(in.fd, out.fd, qint64(st.st_size), control, base, total, &copied, &cancelled, flush == Flush::ToDisk);
  // Saved at once, since later calls may overwrite errno.
  const int copyErrno = errno;
  bool ok = copiedOk && !cancelled;
  int err = copyErrno;
  // The mode is set before fsync(), so that the flush covers it along with the data.
  if (ok && (::fchmod(out.fd, mode) != 0 || (flush == Flush::ToDisk && ::fsync(out.fd) != 0))) {
    ok = false;
    err = errno;
  }
  ::close(out.fd);
  // Keeps the destructor from closing the number again, which by then may belong to another open
  // file.
  out.fd = -1;
  if (!ok) {
    ::unlink(nativeName.constData());
    // A cancel is reported by its own flag and leaves the error text empty.
    if (cancelled) {
      r.cancelled = true;
    } else {
      r.error = systemError(QStringLiteral("Cannot copy to"), target, err);
    }
    return r;
  }
  r.ok = true;
  r.bytes = copied;
  *temp = name;
  // Without hold, the lock is not kept beyond this call.
  if (hold) *hold = std::move(writing);
  return r;
}

bool replaceWith(const QString& temp, const QString& target, QString* error, Flush flush) {
  if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
    if (error) *error = systemError(QStringLiteral("Cannot replace"), target, errno);
    return false;
  }
  if (flush == Flush::No) return true;
  // The rename is only durable once the folder is flushed.
  Fd dir;
  dir.fd = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The target is already replaced at this point, so the result stays true whatever the flush
  // returns.
  if (dir.fd >= 0) ::fsync(dir.fd);
  return true;
}

Result copyReplacing(const QString& source, const QString& target, work::Control& control, qint64 base, qint64 total) {
  QString temp;
  // Declared out here so that the lock lasts until after the rename; in between, the finished copy
  // would otherwise look like a stale leftover.
  partialfiles::Hold writing;
  Result r = copyBeside(source, target, &temp, control, base, total, Flush::ToDisk, &writing);
  if (!r.ok) return r;
  if (!replaceWith(temp, target, &r.error)) {
    // The old target is still in place after a failed rename, so only the copy has to go.
    QFile::remove(temp);
    r.ok = false;
  }
  return r;
}

// Same device and inode: also catches hard links and other spellings.
static bool sameNode(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  // stat() follows links, so a link and the file it points to compare as equal.
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool sameFile(const QString& a, const QString& b) { return sameNode(a, b); }

bool sameFolder(const QString& a, const QString& b) { return sameNode(a, b); }

}  // namespace filecopy
