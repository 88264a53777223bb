#include "output/MailWork.h"

#include "output/MailText.h"
#include "platform/TextFiles.h"
#include "platform/mail/AttachmentFiles.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mailwork {

namespace {

// Zips from strangers: far below what a disk holds.
constexpr qint64 kMaxZipEntries = 10000;
constexpr qint64 kMaxZipBytes = qint64(2) << 30;

bool sameBytes(const QString& path, const QByteArray& data) {
  const QFileInfo fi(path);
  if (fi.isSymLink() || !fi.isFile() || fi.size() != data.size()) return false;
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.readAll() == data;
}

// The file among name, "stem (2).ext", ... (up to the first free one) that
// holds exactly data; empty when none does.
QString identicalFile(const QString& folder, const QString& name, const QByteArray& data) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString ext = dot > 0 ? name.mid(dot) : QString();
  const QDir dir(folder);
  for (int i = 1; i < 10000; ++i) {
    const QString path = dir.filePath(i == 1 ? name : QStringLiteral("%1 (%2)%3").arg(stem).arg(i).arg(ext));
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink()) return {};
    if (sameBytes(path, data)) return path;
  }
  return {};
}

QStringList filesIn(const QString& folder) {
  QStringList out;
  const QDir dir(folder);
  for (const QString& f : dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
    out << dir.filePath(f);
  return out;
}

}  // namespace

OpenedMessage openMessage(const QByteArray& raw, const QString& folder, const QString& pageFile,
                          work::Control& control) {
  OpenedMessage out;
  out.message = mail::parseMessage(raw);
  // Of text and HTML parts, a message's HTML comes last (the richer
  // alternative): the page view shows it, the plain view the plain part.
  out.html = !out.message.html.isEmpty();
  out.text = out.html ? out.message.html : out.message.text;
  out.plain = out.message.text.isEmpty() ? out.text : out.message.text;
  if (!pageFile.isEmpty()) {
    QFile::remove(pageFile);
    textfiles::writeText(pageFile, out.text);
  }
  if (out.message.attachments.empty()) return out;

  if (!QDir().mkpath(folder)) {
    out.problems << QStringLiteral("The folder %1 cannot be made.").arg(folder);
    return out;
  }
  for (const mail::MessagePart& part : out.message.attachments) {
    if (control.cancelled()) break;
    QString name = mail::safeBaseName(part.fileName);
    const bool packed = !mailtext::hasExtension(name);
    if (packed) name += QStringLiteral(".Zip");
    QString path = identicalFile(folder, name, part.data);
    const bool reused = !path.isEmpty();
    if (!reused) {
      auto saved = mail::saveAttachment(folder, name, part.data);
      if (!saved) {
        out.problems << saved.error().message;
        continue;
      }
      path = saved.value();
    }
    out.lastSaved = path;
    if (packed || !path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
      out.attachments << path;
      continue;
    }
    // A zip is shown by its files, unpacked beside it into a folder of its
    // name. A zip saved before finds its folder filled already.
    const QString base = mailtext::zipFolderName(QFileInfo(path).fileName());
    QString target = QDir(folder).filePath(base);
    const QFileInfo existing(target);
    const bool refill = reused && existing.isDir() && !existing.isSymLink();
    if (!refill && (existing.exists() || existing.isSymLink()))
      target = QDir(folder).filePath(ziparchive::uniqueName(folder, base));
    if (!QDir().mkpath(target)) {
      out.problems << QStringLiteral("The folder %1 cannot be made.").arg(target);
      out.attachments << path;
      continue;
    }
    ziparchive::ExtractOptions options;
    // A folder filled before keeps its files (its problems were told then);
    // in a new one a name used twice in the zip gets a free name.
    options.existing = refill ? ziparchive::Existing::Keep : ziparchive::Existing::UniqueName;
    options.limits.maxEntries = kMaxZipEntries;
    options.limits.maxTotalBytes = kMaxZipBytes;
    const ziparchive::ExtractResult r = ziparchive::extractZip(path, target, options, control);
    if (!refill) {
      const QString zipName = QFileInfo(path).fileName();
      if (!r.error.isEmpty()) out.problems << zipName + QStringLiteral(": ") + r.error;
      for (const QString& p : r.problems()) out.problems << zipName + QStringLiteral(": ") + p;
    }
    const QStringList files = filesIn(target);
    if (files.isEmpty()) {
      // Nothing could be unpacked: the zip itself stays on the list.
      QDir().rmdir(target);
      out.attachments << path;
    } else {
      out.attachments << files;
    }
  }
  return out;
}

ZipResult makeZipFile(const QString& zipPath, const QStringList& files, bool replace, work::Control& control) {
  ZipResult out;
  std::vector<ziparchive::SourceFile> sources;
  for (const QString& f : files) {
    if (QFileInfo(f).isFile())
      sources.push_back({f, {}});
    else
      out.left << f;
  }
  if (sources.empty()) {
    out.error = QStringLiteral("None of the attachments can be found.");
    return out;
  }
  ziparchive::CreateOptions options;
  options.replaceExisting = replace;
  options.skipUnreadable = true;
  const ziparchive::CreateResult r = ziparchive::createZip(zipPath, sources, options, control);
  for (const ziparchive::CreatedFile& f : r.files)
    if (f.status == ziparchive::CreatedFile::Status::Unreadable) out.left << f.source;
  out.ok = r.ok;
  out.error = r.cancelled ? QStringLiteral("Cancelled.") : r.error;
  return out;
}

}  // namespace mailwork
