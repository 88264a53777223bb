/*
 * Holds the decisions a document viewer needs without touching any window: how a path is shown,
 * how its text is read and filtered, and how internet shortcuts are read, named and written.
 * BeginsWithHttp separates addresses from files for both ChooseView and DocumentUrl, so the two
 * agree. The allowed characters are defined once, in AllowedChars, and the faster flag table is
 * built from it. Writing a shortcut runs from name cleaning through reserving a file to filling
 * it.
 */
#include "browse/ViewerRules.h"

#include "core/FileTypes.h"
#include "core/Globals.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include "platform/media/UniqueFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

// A ".DOC" with the browser flag set still gets browser false and loadText true. loadText depends
// on the path alone, so a file shown in the web view has its text loaded as well.
ViewChoice ChooseView(const QString& path, bool isBrowserFile, bool showSource) {
  ViewChoice v;
  v.isDoc = FileExtension(path) == QLatin1String(".DOC");
  v.browser = isBrowserFile && !showSource && !v.isDoc;
  v.loadText = !BeginsWithHttp(path);
  return v;
}

bool BeginsWithHttp(const QString& path) { return path.startsWith(QLatin1String("http"), Qt::CaseSensitive); }

QUrl DocumentUrl(const QString& path) {
  // The path is made absolute because a file URL has no current folder to be relative to.
  if (!BeginsWithHttp(path) && QFileInfo::exists(path)) return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  return QUrl::fromUserInput(path);
}

bool IsPdfDocument(const QUrl& url) {
  return url.isLocalFile() && FileExtension(url.toLocalFile()) == QLatin1String(".PDF");
}

std::optional<QString> ReadDocumentText(const QString& path, bool* cut, qint64 limit) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = f.read(limit);
  // A failed read may still return some bytes, so the error state decides, not the size.
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  const bool more = !f.atEnd();
  if (cut) *cut = more;
  // Cut before a character whose bytes did not all fit, so that a UTF-8
  // file still reads as UTF-8.
  if (more) {
    // If the limit falls inside a euro sign, the text ends in E2 82: one step back passes 82, E2
    // is found as the lead byte, and the text is cut before it. A final byte below 0x80 is left
    // alone.
    qsizetype end = bytes.size();
    int back = 0;
    while (end > 0 && back < 3 && (static_cast<unsigned char>(bytes[end - 1]) & 0xC0) == 0x80) --end, ++back;
    if (end > 0 && static_cast<unsigned char>(bytes[end - 1]) >= 0xC0) bytes.truncate(end - 1);
  }
  return textfiles::decode(bytes);
}

const QStringList& AllowedChars() {
  static const QStringList table = [] {
    QStringList t;
    for (char c = 'a'; c <= 'z'; ++c) t << QString(QLatin1Char(c));
    for (char c = 'A'; c <= 'Z'; ++c) t << QString(QLatin1Char(c));
    for (const char* s : {" ", "*", ".", ",", "!", "@", "%", "<", ">", "?", "+", "=", "-", "\\", "\n", "\r"})
      t << QString::fromLatin1(s);
    for (char c = '0'; c <= '9'; ++c) t << QString(QLatin1Char(c));
    for (const char* s : {"/", "&", "(", ")", "{", "}", "_"}) t << QString::fromLatin1(s);
    return t;
  }();
  return table;
}

namespace {

// The same table as flags by character code, for filtering large texts.
const std::array<bool, 128>& allowedFlags() {
  // Each entry of AllowedChars has to be below code 128, since the index is not checked here; a
  // character beyond that needs a larger array and a new limit in allowed.
  static const std::array<bool, 128> flags = [] {
    std::array<bool, 128> f{};
    for (const QString& s : AllowedChars()) f[size_t(s.at(0).unicode())] = true;
    return f;
  }();
  return flags;
}

bool allowed(QChar c) { return c.unicode() < 128 && allowedFlags()[c.unicode()]; }

}  // namespace

bool IsAllowedChar(const QString& oneChar) { return oneChar.size() == 1 && allowed(oneChar.at(0)); }

QString KeepAllowedChars(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (allowed(c)) out.append(c);
  return out;
}

qsizetype FindIgnoringCase(const QString& text, qsizetype start, const QString& what) {
  if (what.isEmpty() || start < 0 || start >= text.size()) return -1;
  return text.indexOf(what, start, Qt::CaseInsensitive);
}

QString ReadUrlShortcut(const QString& path) {
  if (QFileInfo(path).suffix().trimmed().toUpper() != QLatin1String("URL")) return {};
  const auto lines = textfiles::readLines(path);
  if (!lines) return {};
  QString address;
  for (const QString& line : *lines) {
    // The untrimmed line must begin with "URL" in capitals, so a "BASEURL=" line is passed over.
    // Later matches replace earlier ones.
    if (!line.startsWith(QLatin1String("URL"))) continue;
    const QString t = line.trimmed();
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // Only the first "=" separates, so an address with "=" in its query stays whole.
    address = eq < 0 ? QString() : t.mid(eq + 1);
  }
  return address;
}

QStringList UrlShortcutLines(const QString& address) {
  return {QStringLiteral("[Default]"), QStringLiteral("BASEURL=") + address, QStringLiteral("[InternetShortcut]"),
          QStringLiteral("URL=") + address};
}

namespace {

// The order matters: "..a/b: c." first becomes "..a b  c.", then "..a b c." with blanks merged,
// then "a b c." and at last "a b c". Trailing dots and blanks go last because shortening can leave
// new ones at the end.
QString cleanName(const QString& raw) {
  static const QString reserved = QStringLiteral("/\\:*?\"<>|");
  QString s;
  for (const QChar c : raw) {
    if (reserved.contains(c) || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
      s.append(QLatin1Char(' '));
    else
      s.append(c);
  }
  s = s.simplified();
  // No hidden files, and no names that end in a dot or blank.
  while (s.startsWith(QLatin1Char('.'))) s = s.mid(1).trimmed();
  if (s.size() > MaxFavoriteNameLength) s.truncate(MaxFavoriteNameLength);
  // Shortening can split a character stored as two UTF-16 units; the half left over is dropped.
  if (!s.isEmpty() && s.back().isHighSurrogate()) s.chop(1);
  while (s.endsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

}  // namespace

QString FavoriteName(const QString& title, const QUrl& address) {
  QString name = cleanName(title);
  // A title of only dots or reserved characters also cleans to nothing and falls through to the
  // host, which a file URL may lack.
  if (name.isEmpty()) name = cleanName(address.host());
  if (name.isEmpty()) name = QStringLiteral("Favorite");
  return name;
}

QString WriteUrlShortcut(const QString& folder, const QString& title, const QString& address) {
  if (address.isEmpty() || !QFileInfo(folder).isDir()) return {};
  const QString path = media::reserveUniqueFile(folder, FavoriteName(title, QUrl(address)), QStringLiteral(".Url"));
  if (path.isEmpty()) return {};
  if (!textfiles::writeLines(path, UrlShortcutLines(address))) {
    // Removes the reserved file, so a failed write leaves no empty or partial shortcut behind.
    QFile::remove(path);
    return {};
  }
  return path;
}

QString FavoritesFolder() {
  // Kept with the program's other files, in the program folder.
  const QString dir = paths::join(AppGlobals.ProgramFolder, QStringLiteral("\\Favorites"));
  QDir().mkpath(dir);
  return dir;
}
