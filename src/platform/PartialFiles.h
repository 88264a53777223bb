#pragma once
// Files written under a hidden temporary name and renamed into place when
// whole. A kill leaves such a file behind, as large as what was written; the
// next run into the same folder removes it. While a file is being written
// its writer holds a lock on it (taken right after creating it, kept until
// the file has its final name or is gone), so the clean-up keeps the files
// of runs still going, in this process or another. The lock goes with the
// writer, a kill included.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace partialfiles {

// The lock on one partial file; released when this goes.
class Hold {
 public:
  Hold() = default;
  // Locks the file open on fd: a copy of the descriptor keeps the lock after
  // the writer closes fd (to see its write errors) and until the rename.
  explicit Hold(int fd) {
    if (fd < 0) return;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  }
  ~Hold() { release(); }
  Hold(Hold&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Hold& operator=(Hold&& other) noexcept {
    if (this != &other) {
      release();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Removes the files in folder whose whole name matches ours and that no
// writer holds. Returns how many.
inline int removeStale(const QString& folder, const QRegularExpression& ours) {
  const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  int removed = 0;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!ours.match(name).hasMatch()) continue;
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::openat(dir, native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    // A writer locks its file right after making it: an empty file may be
    // one made this instant, and costs nothing to keep a while.
    const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       (opened.st_size > 0 || std::time(nullptr) - opened.st_mtime > 60);
    // Still the file looked at, not one given that name since.
    if (stale && ::fstatat(dir, native.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino && ::unlinkat(dir, native.constData(), 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::close(dir);
  return removed;
}

}  // namespace partialfiles
