#include "output/Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <mutex>
#include <thread>

#include "core/FileNames.h"
#include "platform/FileCopy.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"

namespace backup {
namespace {

QString bare(const QString& windowsStyleName) {
  QString n = windowsStyleName;
  while (n.startsWith(QLatin1Char('\\')) || n.startsWith(QLatin1Char('/'))) n.remove(0, 1);
  return n;
}

// Opens the file with the first of its keys that fits.
std::unique_ptr<db::Database> openWithKeys(const FileJob& job, QString* why, db::ErrorKind* kind = nullptr) {
  db::Error e;
  const QStringList keys = job.keys.isEmpty() ? QStringList{QString()} : job.keys;
  for (const QString& key : keys) {
    auto d = db::Database::openPrivate(job.source, key, &e);
    if (d) return d;
  }
  if (kind) *kind = e.kind;
  switch (e.kind) {
    case db::ErrorKind::NeedsPassword:
    case db::ErrorKind::WrongPassword:
      *why = QStringLiteral("it does not open with the catalogue's password");
      break;
    case db::ErrorKind::NotADatabase:
      *why = QStringLiteral("it is not a database");
      break;
    case db::ErrorKind::Damaged:
      *why = QStringLiteral("it is damaged");
      break;
    default:
      *why = db::errorText(e);
  }
  return {};
}

qint64 totalSize(const std::vector<FileJob>& jobs) {
  qint64 n = 0;
  for (const FileJob& j : jobs) n += std::max<qint64>(0, QFileInfo(j.source).size());
  return n;
}

QString nameOf(const FileJob& job) { return QFileInfo(job.target).fileName(); }

}  // namespace

KeyCheck checkKeys(const QString& path, const QStringList& keys) {
  QString why;
  db::ErrorKind kind = db::ErrorKind::None;
  if (openWithKeys({path, {}, keys}, &why, &kind)) return KeyCheck::Opens;
  // A plain file that does not open is damaged: no password helps.
  const bool password = kind == db::ErrorKind::NeedsPassword || kind == db::ErrorKind::WrongPassword;
  return password && !db::isPlainDatabaseFile(path) ? KeyCheck::WantsPassword : KeyCheck::Refused;
}

QStringList fileNames() { return {bare(files::Catalog), bare(files::PackageTemplate)}; }

int removeRestoreLeftovers(const QString& folder) {
  int removed = 0;
  for (const QString& name : fileNames()) removed += filecopy::removeLeftovers(QDir(folder).filePath(name));
  return removed;
}

QString findInFolder(const QString& folder, const QString& name) {
  const QDir dir(folder);
  if (dir.exists(name) && QFileInfo(dir.filePath(name)).isFile()) return dir.filePath(name);
  for (const QString& other : dir.entryList(QDir::Files | QDir::Hidden)) {
    if (other.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(other);
  }
  return {};
}

bool Outcome::allDone() const {
  for (const FileOutcome& f : files)
    if (!f.done) return false;
  return true;
}

QStringList Outcome::failures() const {
  QStringList out;
  for (const FileOutcome& f : files)
    if (!f.done) out << f.name + QStringLiteral(": ") + f.message;
  return out;
}

Outcome backupFiles(const std::vector<FileJob>& jobs, work::Control& control) {
  Outcome out;
  for (const FileJob& job : jobs) filecopy::removeStaleLeftovers(job.target);
  const qint64 total = totalSize(jobs);
  qint64 base = 0;
  for (const FileJob& job : jobs) {
    FileOutcome f;
    f.name = nameOf(job);
    const qint64 size = std::max<qint64>(0, QFileInfo(job.source).size());
    if (!QFileInfo(job.source).isFile()) {
      f.message = QStringLiteral("the file is missing; nothing was saved");
    } else if (filecopy::sameFile(job.source, job.target)) {
      f.message = QStringLiteral("the copy would be the file itself; choose another folder");
    } else {
      QString why;
      auto source = openWithKeys(job, &why);
      if (!source) {
        f.message = why + QStringLiteral("; the older copy was kept");
      } else {
        // A read transaction holds off every writer until the copy is done.
        source->exec(QStringLiteral("BEGIN"));
        source->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        const filecopy::Result r = filecopy::copyReplacing(job.source, job.target, control, base, total);
        source->exec(QStringLiteral("COMMIT"));
        if (r.cancelled) {
          out.cancelled = true;
          return out;
        }
        f.done = r.ok;
        f.message = r.error;
      }
    }
    out.files.push_back(f);
    base += size;
  }
  return out;
}

PreparedRestore prepareRestore(const std::vector<FileJob>& jobs, work::Control& control) {
  PreparedRestore out;
  const qint64 total = totalSize(jobs);
  qint64 base = 0;
  for (const FileJob& job : jobs) {
    FileOutcome f;
    f.name = nameOf(job);
    const qint64 size = std::max<qint64>(0, QFileInfo(job.source).size());
    if (job.source.isEmpty() || !QFileInfo(job.source).isFile()) {
      f.message = QStringLiteral("there is no copy in the folder; the file was left as it was");
      out.outcome.files.push_back(f);
      continue;
    }
    if (filecopy::sameFile(job.source, job.target)) {
      f.message = QStringLiteral("the copy is the file itself");
      out.outcome.files.push_back(f);
      continue;
    }
    // The check reads the source while it is copied: the two share the
    // disk cache and take little more than the copy alone.
    QString checkFailure;
    std::mutex running;
    db::Database* checking = nullptr;
    std::thread checker([&] {
      QString why;
      auto d = openWithKeys(job, &why);
      if (!d) {
        checkFailure = why;
        return;
      }
      {
        std::lock_guard lock(running);
        checking = d.get();
      }
      db::Error e;
      const QString result = d->scalar(QStringLiteral("PRAGMA integrity_check"), {}, &e).toString();
      {
        std::lock_guard lock(running);
        checking = nullptr;
      }
      if (e)
        checkFailure = db::errorText(e);
      else if (result != QLatin1String("ok"))
        checkFailure = QStringLiteral("it fails the integrity check (%1)").arg(result.simplified().left(200));
    });
    QString temp;
    partialfiles::Hold writing;
    const filecopy::Result r =
        filecopy::copyBeside(job.source, job.target, &temp, control, base, total, filecopy::Flush::ToDisk, &writing);
    if (!r.ok) {
      std::lock_guard lock(running);
      if (checking) checking->interrupt();
    }
    checker.join();
    if (r.cancelled) {
      out.outcome.cancelled = true;
      discard(out);
      return out;
    }
    if (!r.ok) {
      f.message = r.error + QStringLiteral("; the file was left as it was");
    } else if (!checkFailure.isEmpty()) {
      QFile::remove(temp);
      f.message = checkFailure + QStringLiteral("; the file was left as it was");
    } else if (QFileInfo(temp).size() != QFileInfo(job.source).size()) {
      QFile::remove(temp);
      f.message = QStringLiteral("the copy changed while it was read; the file was left as it was");
    } else {
      out.ready.push_back({job, temp, std::move(writing)});
      base += size;
      continue;
    }
    out.outcome.files.push_back(f);
    base += size;
  }
  return out;
}

void finishRestore(PreparedRestore& prepared) {
  for (Prepared& p : prepared.ready) {
    FileOutcome f;
    f.name = nameOf(p.job);
    const QString& target = p.job.target;
    // Nothing of ours may go on writing into the file being replaced: on
    // Linux it would write into the unlinked old file and the edits be lost.
    db::DataSet::closeAllOn(target);
    db::Database::closeFile(target);
    if (db::Database::connectionCount(target) > 0) {
      f.message = QStringLiteral(
          "the file is still in use by work in progress; it was left as it was. Try again "
          "when that work has ended");
    } else {
      db::ExclusiveUse guard(target);
      if (!guard.held()) {
        f.message = QStringLiteral("another program has the file open; it was left as it was");
      } else {
        // A journal left by a crash belongs to the old file: applied to the
        // new one it would damage it. It goes aside, and comes back if the
        // file cannot be replaced.
        const QString journal = target + QStringLiteral("-journal");
        QString journalAside;
        if (QFileInfo::exists(journal)) {
          journalAside = filecopy::tempNameBeside(journal);
          if (!QFile::rename(journal, journalAside)) journalAside.clear();
        }
        QString error;
        if (filecopy::replaceWith(p.temp, target, &error)) {
          p.temp.clear();
          f.done = true;
          if (!journalAside.isEmpty()) QFile::remove(journalAside);
        } else {
          if (!journalAside.isEmpty()) QFile::rename(journalAside, journal);
          f.message = error + QStringLiteral("; the file was left as it was");
        }
      }
    }
    if (!p.temp.isEmpty()) {
      QFile::remove(p.temp);
      p.temp.clear();
    }
    prepared.outcome.files.push_back(f);
  }
  prepared.ready.clear();
}

void discard(PreparedRestore& prepared) {
  for (Prepared& p : prepared.ready)
    if (!p.temp.isEmpty()) QFile::remove(p.temp);
  prepared.ready.clear();
}

}  // namespace backup
