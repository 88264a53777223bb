#include "platform/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

namespace textfiles {
namespace {

// Windows-1252 code points for the bytes 0x80 to 0x9F; the five bytes the
// code page leaves undefined map to the C1 control of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out.append(b >= 0x80 && b <= 0x9F ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b)));
  }
  return out;
}

}  // namespace

QString decode(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return decodeCp1252(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

QStringList splitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
    lines.append(text.mid(start, i - start));
    if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

std::optional<QString> readText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  return decode(bytes);
}

std::optional<QStringList> readLines(const QString& path) {
  auto text = readText(path);
  if (!text) return std::nullopt;
  return splitLines(*text);
}

namespace {

// The writer's own temporary files, beside the file they replace:
// "<name>.XXXXXX.partial". No other file is named so, which lets
// removeLeftovers() take only what a write cut short left behind.
const QString kPartial = QStringLiteral(".partial");

QString realTarget(const QString& path) {
  // A link is followed, as a plain write would: the file it names is replaced.
  const QFileInfo fi(path);
  return fi.isSymLink() ? fi.symLinkTarget() : fi.absoluteFilePath();
}

}  // namespace

bool writeText(const QString& path, const QString& text) {
  const QString target = realTarget(path);
  QTemporaryFile f(target + QStringLiteral(".XXXXXX") + kPartial);
  if (!f.open()) return false;
  const QByteArray bytes = text.toUtf8();
  // Written and on disk before it takes the old file's place; any failure
  // leaves the old file whole (the temporary one removes itself).
  if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0) return false;
  const QFileInfo old(target);
  f.setPermissions(old.exists() ? old.permissions()
                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
  const QString temporary = f.fileName();  // gives an unnamed file its name
  if (temporary.isEmpty() || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
    return false;
  f.setAutoRemove(false);
  return true;
}

int removeLeftovers(const QString& path) {
  const QFileInfo target(realTarget(path));
  const QRegularExpression ours(QStringLiteral("^") + QRegularExpression::escape(target.fileName()) +
                                QStringLiteral("\\.[A-Za-z0-9]{6}") + QRegularExpression::escape(kPartial) +
                                QStringLiteral("$"));
  QDir folder = target.dir();
  int removed = 0;
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (ours.match(name).hasMatch() && folder.remove(name)) ++removed;
  return removed;
}

bool writeLines(const QString& path, const QStringList& lines) {
  QString text;
  for (const QString& line : lines) {
    text += line;
    text += QLatin1Char('\n');
  }
  return writeText(path, text);
}

}  // namespace textfiles
