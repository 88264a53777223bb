/*
 * Reduces a sender's file name to a usable base name, then tries it and numbered variants of it
 * until creating a new file succeeds, writes the data there and deletes the file if that fails.
 */
#include "platform/mail/AttachmentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mail {

namespace {

// Direction characters can disguise a name: with U+202E before it, "fdp.exe" is displayed as
// "exe.pdf".
bool hiddenOrControl(QChar c) {
  const char16_t u = c.unicode();
  return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
         (u >= 0x2066 && u <= 0x2069) || u == 0xFEFF;
}

// Splits at the last "." that is not the first character.
std::pair<QString, QString> stemAndExtension(const QString& name) {
  const int dot = int(name.lastIndexOf(u'.'));
  if (dot <= 0) return {name, {}};
  return {name.left(dot), name.mid(dot)};
}

// Shortens from the end; a surrogate pair goes as a whole, so no half character is left at the
// cut.
QString cutToBytes(const QString& s, int maxBytes) {
  QString out = s;
  while (out.toUtf8().size() > maxBytes) out.chop(out.size() > 1 && out.at(out.size() - 1).isLowSurrogate() ? 2 : 1);
  return out;
}

}  // namespace

QString safeBaseName(const QString& name, const QString& fallback) {
  QString base = name;
  base.replace(u'\\', u'/');
  base = base.mid(base.lastIndexOf(u'/') + 1);
  base.removeIf(hiddenOrControl);
  base = base.trimmed();
  // Hidden characters are gone by now, so a name that only seemed longer than ".." is caught here
  // too.
  if (base.isEmpty() || base.count(u'.') == base.size()) return fallback;
  constexpr int kMaxBytes = 200;  // room for " (n)" within the 255 bytes Linux allows
  if (base.toUtf8().size() > kMaxBytes) {
    auto [stem, ext] = stemAndExtension(base);
    // An overlong tail after the dot is dropped. Otherwise the stem gives way: with ".jpeg", 5
    // bytes, it may keep 195.
    if (ext.toUtf8().size() > 32) ext.clear();
    base = cutToBytes(stem, kMaxBytes - int(ext.toUtf8().size())).trimmed() + ext;
  }
  return base;
}

Result<QString> saveAttachment(const QString& folder, const QString& name, const QByteArray& data) {
  const QString base = safeBaseName(name);
  const auto [stem, ext] = stemAndExtension(base);
  const QDir dir(folder);
  for (int i = 1; i < 10000; ++i) {
    const QString candidate = i == 1 ? base : QStringLiteral("%1 (%2)%3").arg(stem).arg(i).arg(ext);
    const QString path = dir.filePath(candidate);
    QFile file(path);
    // NewOnly (O_EXCL) neither replaces a file nor follows a planted link.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // Only a taken name leads to the next number. exists() is false for a dangling link, hence
      // the second test.
      if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) continue;
      return Error{ErrorKind::File, QStringLiteral("The attachment \"%1\" cannot be saved in %2.").arg(base, folder),
                   file.errorString()};
    }
    if (file.write(data) != data.size() || !file.flush()) {
      // Taken before remove(), which clears the error.
      const QString why = file.errorString();
      file.remove();
      return Error{ErrorKind::File, QStringLiteral("The attachment \"%1\" could not be written.").arg(base), why};
    }
    return path;
  }
  return Error{ErrorKind::File, QStringLiteral("No free name for the attachment \"%1\" in %2.").arg(base, folder), {}};
}

}  // namespace mail
