// The explorer's rules that need no window: the "Add all" targets and
// marking, the start folder, the history, new-folder checks, the find
// dialog's choices, the captions under the icons.
#include "browse/ExplorerWindow.h"
#include "browse/FindFile.h"
#include "browse/FolderHistory.h"
#include "browse/NewFolder.h"
#include "browse/ExplorerViews.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <algorithm>

TEST(ExplorerRules, AddAllTargetsByFilter) {
  // Pictures 0-25 and 31-33, sounds 26, music 27 and 29, video 28,
  // documents 34; 30, 35, 36 and 37 have no target.
  for (int i = 0; i <= 37; ++i) {
    std::optional<Kind> want;
    if (i <= 25 || (i >= 31 && i <= 33)) want = Kind::Picture;
    if (i == 26) want = Kind::Sound;
    if (i == 27 || i == 29) want = Kind::Music;
    if (i == 28) want = Kind::Video;
    if (i == 34) want = Kind::Document;
    EXPECT_EQ(AddTargetOf(i), want) << i;
  }
  EXPECT_EQ(AddTargetOf(-1), std::nullopt);
}

TEST(ExplorerRules, AddQuestionsNameTheCurrentList) {
  AppGlobals.CurrentAlbum = QStringLiteral("Summer");
  AppGlobals.CurrentSoundList = QStringLiteral("Birds");
  AppGlobals.CurrentMusicList = QStringLiteral("Road Trip");
  AppGlobals.CurrentVideoList = QStringLiteral("Clips");
  AppGlobals.CurrentDocList = QStringLiteral("Papers");
  EXPECT_EQ(AddQuestion(Kind::Picture), "Do You want to Add these Files To Photo Album -  Summer ?");
  EXPECT_EQ(AddQuestion(Kind::Sound), "Do You want to Add these Files To Current Sound Play List -  Birds ?");
  EXPECT_EQ(AddQuestion(Kind::Music), "Do You want to Add these Files To Music Play List -  Road Trip ?");
  EXPECT_EQ(AddQuestion(Kind::Video), "Do You want to Add these Files To Video Play List -  Clips ?");
  EXPECT_EQ(AddQuestion(Kind::Document), "Do You want to Add these Files To Text List -  Papers ?");
  AppGlobals = TGlobals{};
}

TEST(ExplorerRules, AddAllMarksFilesWithAnExtensionButNoArchives) {
  struct Case {
    const char* name;
    bool folder;
    bool marked;
  };
  const Case cases[] = {{"a.jpg", false, true},      {"B.ZIP", false, false},  {"c.cab", false, false},
                        {"README", false, false},    {"my.folder", true, false}, {"song.Mp3", false, true},
                        {"archive.tar.gz", false, true}};
  for (const Case& c : cases) EXPECT_EQ(MarkedForAdd(c.name, c.folder), c.marked) << c.name;
}

TEST(ExplorerRules, StartFolderFallsBackToHome) {
  QTemporaryDir dir;
  const QString home = QDir::homePath();
  EXPECT_EQ(ExplorerStartFolder(QStringLiteral("\\")), home);  // the old default
  EXPECT_EQ(ExplorerStartFolder(QStringLiteral("D:\\Photos")), home);
  EXPECT_EQ(ExplorerStartFolder(QString()), home);
  EXPECT_EQ(ExplorerStartFolder(dir.filePath(QStringLiteral("gone"))), home);
  EXPECT_EQ(ExplorerStartFolder(QStringLiteral("relative/folder")), home);
  EXPECT_EQ(ExplorerStartFolder(dir.path()), dir.path());
}

TEST(ExplorerRules, HistoryKeepsEachFolderOnce) {
  FolderHistory h;
  EXPECT_EQ(h.back(), std::nullopt);
  EXPECT_EQ(h.forward(), std::nullopt);
  h.visit(QStringLiteral("/A"));
  h.visit(QStringLiteral("/B"));
  h.visit(QStringLiteral("/C"));
  EXPECT_EQ(h.back(), QStringLiteral("/B"));
  EXPECT_EQ(h.back(), QStringLiteral("/A"));
  EXPECT_EQ(h.back(), std::nullopt);
  // Visiting B again neither adds it nor moves the position.
  h.visit(QStringLiteral("/B"));
  EXPECT_EQ(h.lines(), QStringList({"/A", "/B", "/C"}));
  EXPECT_EQ(h.index(), 0);
  // Exact compare: another letter case is another folder.
  h.visit(QStringLiteral("/a"));
  EXPECT_EQ(h.lines().size(), 4);
  EXPECT_EQ(h.forward(), QStringLiteral("/a"));
  EXPECT_EQ(h.forward(), QStringLiteral("/a"));  // on the last line it stays
}

TEST(ExplorerRules, NewFolderChecks) {
  QTemporaryDir dir;
  EXPECT_EQ(CheckNewFolder(QStringLiteral("   ")), NewFolderProblem::Empty);
  EXPECT_EQ(CheckNewFolder(dir.path() + QStringLiteral("/")), NewFolderProblem::Exists);
  EXPECT_EQ(CheckNewFolder(dir.filePath(QStringLiteral("New"))), NewFolderProblem::None);
  EXPECT_EQ(NewFolderStartText(QStringLiteral("/data")), "/data/");
  EXPECT_EQ(NewFolderStartText(QStringLiteral("/data/")), "/data/");
  // Only the last level is made.
  EXPECT_FALSE(CreateNewFolder(dir.filePath(QStringLiteral("missing/New"))));
  EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
  EXPECT_TRUE(CreateNewFolder(dir.filePath(QStringLiteral("New"))));
  EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("New"))).exists());
}

TEST(ExplorerRules, FindChoicesMapToFilterCodes) {
  const auto& c = FindChoices();
  ASSERT_EQ(c.size(), 35u);
  EXPECT_STREQ(c[0].caption, "JPEG and JPEG 2000 Files");
  EXPECT_STREQ(c[0].mask, "*.JPG;*.JPEG;*J2K;*.JP2");  // "*J2K" has no dot
  // Choices 16, 17 and 18 map to 17, 15 and 16; 33, 34 and 35 to 34, 35 and 37.
  EXPECT_STREQ(c[15].caption, "Portable Graphics Format (PNG)");
  EXPECT_EQ(c[15].code, 17);
  EXPECT_EQ(c[16].code, 15);
  EXPECT_EQ(c[17].code, 16);
  EXPECT_EQ(c[32].code, 34);
  EXPECT_EQ(c[33].code, 35);
  EXPECT_EQ(c[34].code, 37);
  EXPECT_EQ(c[34].mask, nullptr);
  EXPECT_STREQ(c[34].caption, "Enter File Name or letters to Locate");
}

// Names under the icons show whole in up to two lines; a longer one keeps
// its beginning and its extension around "…".
TEST(ExplorerRules, IconCaptionsShowNamesWholeInTwoLines) {
  const QFont font(QStringLiteral("Sans Serif"), 9);
  const QFontMetrics fm(font);
  // Room for "Summer at the" on one line, whatever the font's letters.
  const int width = std::max(fm.horizontalAdvance(QStringLiteral("Summer at the")),
                             fm.horizontalAdvance(QStringLiteral("harbour.jpeg"))) + 4;
  struct Case {
    const char* name;
    bool whole;
  };
  const Case cases[] = {
      {"home", true},
      {"media", true},
      {"Summer at the harbour.jpeg", true},
      {"IMG_20240715_183012_harbour_sunset_panorama_final.jpeg", false},
      {"holiday pictures of the whole family at the harbour and on the beach.png", false},
      {"first\nsecond\nthird\nfourth\nfifth.txt", false},  // line breaks in a name are blanks
  };
  for (const Case& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    SCOPED_TRACE(c.name);
    const QString caption = TwoLineCaption(name, font, width);
    const QStringList lines = caption.split(QChar::LineSeparator);
    ASSERT_LE(lines.size(), 2);
    for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), width) << line.toStdString();
    QString joined = lines.join(QLatin1Char(' ')).remove(QLatin1Char(' '));
    QString plain = name;
    plain.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    if (c.whole) {
      EXPECT_EQ(joined, plain);
    } else {
      EXPECT_TRUE(caption.contains(QChar(0x2026)));
      EXPECT_TRUE(lines.front().startsWith(name.left(3)));
      EXPECT_TRUE(lines.back().endsWith(name.right(4)));
    }
  }
}
