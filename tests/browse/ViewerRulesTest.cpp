/*
 * Checks the viewer's rules as plain functions, with no window open: which characters of a text
 * are kept, how a file is shown, how text is searched, and how shortcuts and documents are read.
 * Most rules run through a table of inputs and expected results. The rules that read files get
 * them from write, which puts exact bytes into a temporary folder of the test's own, so the tests
 * share no state. Shortcuts written by WriteUrlShortcut are read back with ReadUrlShortcut, so the
 * two have to agree on the file format.
 */
#include "browse/ViewerRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns the full path of the new file. The QFile closes when the function ends, so the bytes are
// on disk before the caller reads them. An existing file of that name is overwritten, and without
// the Text flag line ends stay exactly as given.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// Hidden files are listed too, so a shortcut whose name began with a dot would not go unnoticed.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

}  // namespace

TEST(ViewerRules, TheDocWhitelistKeepsItsEightyFiveCharactersInOrder) {
  // The order matters as well as the content: letters fill indexes 0 to 51, sixteen marks 52 to
  // 67, the digits 68 to 77 and seven more marks 78 to 84, which makes 85.
  const QStringList& t = AllowedChars();
  ASSERT_EQ(t.size(), 85);
  EXPECT_EQ(t.first(), "a");
  EXPECT_EQ(t.at(26), "A");
  // After the letters: " ", "*", ".", ",", "!", "@", "%", "<", ">", "?",
  // "+", "=", "-", "\", line feed, carriage return, "0".."9", then the rest.
  EXPECT_EQ(t.mid(52, 16).join(QString()), QStringLiteral(" *.,!@%<>?+=-\\\n\r"));
  EXPECT_EQ(t.mid(68, 10).join(QString()), QStringLiteral("0123456789"));
  EXPECT_EQ(t.mid(78).join(QString()), QStringLiteral("/&(){}_"));

  // A character outside the list is dropped with nothing put in its place, so "a", a tab and "b"
  // become "ab". Line feeds and carriage returns are listed and survive.
  struct Case {
    QString in, kept;
  };
  const Case cases[] = {
      {QStringLiteral("Caf\u00e9 cr\u00e8me"), QStringLiteral("Caf crme")},  // accented letters go
      {QStringLiteral("a\tb"), QStringLiteral("ab")},
      {QStringLiteral("[x]:;\"'#$"), QStringLiteral("x")},
      {QStringLiteral("line 1\r\nline 2\n"), QStringLiteral("line 1\r\nline 2\n")},
      {QStringLiteral("a@b.com (5%) {x_y} & 1+1=2?"), QStringLiteral("a@b.com (5%) {x_y} & 1+1=2?")},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepAllowedChars(c.in), c.kept) << c.in.toStdString();
  EXPECT_TRUE(IsAllowedChar(QStringLiteral("\\")));
  EXPECT_FALSE(IsAllowedChar(QStringLiteral(":")));
  // Both letters are allowed, yet the answer is no: the check is for one single character.
  EXPECT_FALSE(IsAllowedChar(QStringLiteral("ab")));
}

TEST(ViewerRules, ChoosesTheViewFromTheFileAndTheOption) {
  struct Case {
    // The path and the next two flags go into ChooseView; the last three are the expected choice.
    // A ".doc" overrides browserFile in either case of its letters, and an address without
    // browserFile is neither browsed nor loaded.
    const char* path;
    bool browserFile, showSource;
    bool browser, loadText, isDoc;
  };
  const Case cases[] = {
      {"/d/page.htm", true, false, true, true, false},   // the page, its source kept for the toggle
      {"/d/page.htm", true, true, false, true, false},   // the option shows the source
      {"/d/notes.txt", false, false, false, true, false},
      {"/d/letter.DOC", true, false, false, true, true},  // a ".DOC" is shown as text, the option untouched
      {"/d/letter.doc", true, false, false, true, true},
      {"http://example.org/", true, false, true, false, false},  // an address is never read as a file
      {"HTTP://EXAMPLE.ORG/", true, false, true, true, false},  // only these exact letters count
      {"https://example.org/a.txt", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const ViewChoice v = ChooseView(QString::fromLatin1(c.path), c.browserFile, c.showSource);
    EXPECT_EQ(v.browser, c.browser) << c.path << " " << c.showSource;
    EXPECT_EQ(v.loadText, c.loadText) << c.path;
    EXPECT_EQ(v.isDoc, c.isDoc) << c.path;
  }
}

TEST(ViewerRules, FindsIgnoringCaseFromAPosition) {
  const QString text = QStringLiteral("Alpha beta ALPHA gamma");
  // The start position itself counts, so searching from 0 finds the first word. From 1 the next
  // match is at 11, after "Alpha beta ", and from 12 there is none.
  EXPECT_EQ(FindIgnoringCase(text, 0, QStringLiteral("alpha")), 0);
  EXPECT_EQ(FindIgnoringCase(text, 1, QStringLiteral("alpha")), 11);
  EXPECT_EQ(FindIgnoringCase(text, 12, QStringLiteral("alpha")), -1);
  EXPECT_EQ(FindIgnoringCase(text, 0, QStringLiteral("delta")), -1);
  // An empty search text and a start beyond the 22 characters both count as not found.
  EXPECT_EQ(FindIgnoringCase(text, 0, QString()), -1);
  EXPECT_EQ(FindIgnoringCase(text, 500, QStringLiteral("a")), -1);
}

TEST(ViewerRules, ReadsTheLastUrlLineOfShortcutFilesOnly) {
  QTemporaryDir dir;
  // A line counts only if it begins with "URL=", which rules out BASEURL and the indented line. Of
  // the two that remain the last wins; its trailing blank is trimmed, and the "=" inside the
  // address is kept.
  const QByteArray body = "[Default]\r\nBASEURL=http://base/\r\n[InternetShortcut]\r\nURL=http://first/\r\n"
                          "  URL=ignored\r\nURL=http://last/a=b \r\n";
  EXPECT_EQ(ReadUrlShortcut(write(dir, "page.url", body)), "http://last/a=b");
  EXPECT_EQ(ReadUrlShortcut(write(dir, "PAGE.URL", body)), "http://last/a=b");
  // The same content gives nothing here because the extension is checked too, though in any case
  // of its letters.
  EXPECT_EQ(ReadUrlShortcut(write(dir, "page.txt", body)), QString());
  EXPECT_EQ(ReadUrlShortcut(write(dir, "none.url", "[InternetShortcut]\n")), QString());
  EXPECT_EQ(ReadUrlShortcut(dir.filePath("missing.url")), QString());

  EXPECT_EQ(UrlShortcutLines("http://x/"),
            (QStringList{"[Default]", "BASEURL=http://x/", "[InternetShortcut]", "URL=http://x/"}));
}

TEST(ViewerRules, FavouriteNamesAreSafeAndNeverReplaceAnEarlierOne) {
  struct Case {
    QString title;
    const char* url;
    QString name;
  };
  // Separators and characters that file names may not hold become blanks, and leading dots
  // disappear. An empty title falls back to the host, and where there is no host either the name
  // is "Favorite". A title of 200 characters is cut to MaxFavoriteNameLength.
  const Case cases[] = {
      {QStringLiteral("News of the Day"), "https://news.example.com/today", QStringLiteral("News of the Day")},
      {QString(), "https://news.example.com/today", QStringLiteral("news.example.com")},
      {QStringLiteral("../../etc/passwd"), "http://x.org/", QStringLiteral("etc passwd")},
      {QStringLiteral("a/b\\c:d*e?f\"g<h>i|j"), "http://x.org/", QStringLiteral("a b c d e f g h i j")},
      {QStringLiteral(".hidden"), "http://x.org/", QStringLiteral("hidden")},
      {QStringLiteral("..."), "about:blank", QStringLiteral("Favorite")},
      {QString(200, QLatin1Char('w')), "http://x.org/", QString(MaxFavoriteNameLength, QLatin1Char('w'))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FavoriteName(c.title, QUrl(QString::fromLatin1(c.url))), c.name) << c.title.toStdString();

  QTemporaryDir dir;
  // Every "https://" page once wrote the same hidden file; here each gets its own.
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(WriteUrlShortcut(dir.path(), QString(), QStringLiteral("https://news.example.com/%1").arg(i)).isEmpty());
  // All three pages have the same host and no title, so they want the same name; numbering starts
  // at (2). The plain name is listed last because a blank sorts before a dot.
  EXPECT_EQ(filesIn(dir.path()),
            (QStringList{"news.example.com (2).Url", "news.example.com (3).Url", "news.example.com.Url"}));
  // The first file still holds page 0, so the later ones did not overwrite it.
  EXPECT_EQ(ReadUrlShortcut(dir.filePath("news.example.com.Url")), "https://news.example.com/0");
  EXPECT_EQ(ReadUrlShortcut(dir.filePath("news.example.com (3).Url")), "https://news.example.com/2");
  // A folder that does not exist is reported by an empty path.
  EXPECT_TRUE(WriteUrlShortcut(dir.filePath("no such folder"), QStringLiteral("t"), QStringLiteral("http://x/")).isEmpty());
}

TEST(ViewerRules, ReadsUtf8AndWindows1252TextAndCutsLongFilesOnACharacter) {
  QTemporaryDir dir;
  // The literal is split before "e" because a hex escape takes in every hex digit that follows,
  // and "e" is one.
  EXPECT_EQ(ReadDocumentText(write(dir, "u.txt", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac")), QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
  // The same text in Windows-1252: 0xfc, 0xdf and 0x80 do not form valid UTF-8 here, so the reader
  // has to fall back to the other encoding.
  EXPECT_EQ(ReadDocumentText(write(dir, "w.txt", "Gr\xfc\xdf" "e \x80")), QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
  EXPECT_FALSE(ReadDocumentText(dir.filePath("missing.txt")));

  bool cut = false;
  // "aé€" is 1 + 2 + 3 bytes: a limit of 5 falls inside the euro sign.
  const QString path = write(dir, "long.txt", "a\xc3\xa9\xe2\x82\xac");
  // The limit counts bytes. Five bytes hold "a", "é" and two of the euro sign's three; the
  // incomplete character is left out instead of being shown as a broken one.
  EXPECT_EQ(ReadDocumentText(path, &cut, 5), QStringLiteral("a\u00e9"));
  EXPECT_TRUE(cut);
  // Six bytes are the whole file. cut is still true from the call before, so this also proves that
  // the reader sets it back to false.
  EXPECT_EQ(ReadDocumentText(path, &cut, 6), QStringLiteral("a\u00e9\u20ac"));
  EXPECT_FALSE(cut);
}
