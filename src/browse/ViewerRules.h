#pragma once
// The document viewer's rules, apart from its window: which view a document
// gets, the characters a ".DOC" file keeps, finding text, and internet
// shortcut (".Url") files.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// ------------------------------------------------------------ views

struct ViewChoice {
  bool browser = false;   // shown in the web view (else in the text view)
  bool loadText = false;  // the file's text goes into the text view
  bool isDoc = false;     // a ".DOC": shown as text, cut down to AllowedChars()
};

// path: the document; isBrowserFile: its file type's browser flag;
// showSource: the saved option. A ".DOC" always shows as text; it does not
// change the option for later windows.
ViewChoice ChooseView(const QString& path, bool isBrowserFile, bool showSource);

// An internet address, never read as a file: the path begins with "http"
// in exactly these letters.
bool BeginsWithHttp(const QString& path);

// Where the web view goes for a document path: a local file as a file URL,
// anything else as the address a user would mean by it.
QUrl DocumentUrl(const QString& path);

// A local file whose extension reads ".PDF" in any case: its pages are drawn
// by the viewer itself.
bool IsPdfDocument(const QUrl& url);

// The text of a document file: UTF-8, or else Windows-1252. At most
// MaxDocumentBytes are read: a longer file shows its beginning (*cut set).
// Nothing when the file cannot be read.
inline constexpr qint64 MaxDocumentBytes = 128LL * 1024 * 1024;
std::optional<QString> ReadDocumentText(const QString& path, bool* cut = nullptr, qint64 limit = MaxDocumentBytes);

// The 85 one-character texts a ".DOC" keeps, in their order.
const QStringList& AllowedChars();
bool IsAllowedChar(const QString& oneChar);
// Each line with only its allowed characters, in order (the line breaks,
// CR and LF, are allowed).
QString KeepAllowedChars(const QString& text);

// ------------------------------------------------------------ find

// Where what is found in text from start on, ignoring case; -1 when it is
// not there (or what is empty, or start lies beyond the text).
qsizetype FindIgnoringCase(const QString& text, qsizetype start, const QString& what);

// ------------------------------------------------------------ internet shortcuts

// The address an internet shortcut file holds: only for a file whose
// extension reads ".URL" in any case; the text after the first "=" of the
// last line beginning with "URL". Empty otherwise.
QString ReadUrlShortcut(const QString& path);

// The four lines of a shortcut to address.
QStringList UrlShortcutLines(const QString& address);

// A file name (without ".Url") for a shortcut to a page: its title, else its
// address's host, else "Favorite"; without separators, characters other
// systems reserve or control characters, no leading dot, at most
// MaxFavoriteNameLength characters.
inline constexpr int MaxFavoriteNameLength = 80;
QString FavoriteName(const QString& title, const QUrl& address);

// Writes a shortcut to address into folder under FavoriteName, numbered
// " (2)", " (3)" ... when the name is taken: an earlier shortcut is never
// replaced. Returns the file written, empty when nothing could be.
QString WriteUrlShortcut(const QString& folder, const QString& title, const QString& address);

// The favourites folder: "Favorites" in the program folder (made when missing).
QString FavoritesFolder();
