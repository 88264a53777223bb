/*
 * Drives the tip dialog and the About box through their widgets, as a user would. A tip test
 * writes its own files into a temporary program folder, sets AppGlobals.QuikTipsMode and shows the
 * dialog again, which is when the file is read, then compares the memo's text. Mode 'X' draws
 * random tips from TipHelp.Txt; the topic letters step through a fixed range of lines in
 * StartTip.Txt. The files must therefore be written and closed before the dialog is shown.
 */
#include "TestSupport.h"

#include "platform/StyledWidgets.h"
#include "shell/About.h"
#include "core/Globals.h"
#include "shell/QuickTips.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QApplication>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

#include <set>

using testing_support::TempProgramFolder;

namespace {

// Numbers the lines from 1, so the text shown tells which line of the file was picked. The lines
// end in CR LF, while the expected texts hold no CR: the reader has to drop both.
void writeLines(const QString& path, int count, const char* prefix = "Line ") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  for (int i = 1; i <= count; ++i) f.write(QByteArray(prefix) + QByteArray::number(i) + "\r\n");
}

// The folder is declared before the dialog, so it exists when the dialog is built and is destroyed
// after it.
struct TipsFixture {
  TempProgramFolder folder;
  TQuikTips1 dialog;
  QString memo() const { return dialog.Memo1->toPlainText(); }
  // Hiding comes first because show() does nothing on a visible widget: the new mode and any
  // rewritten file would go unnoticed.
  void showMode(char letter) {
    AppGlobals.QuikTipsMode = QLatin1Char(letter);
    dialog.hide();
    dialog.show();
  }
};

}  // namespace

TEST(QuikTips, StartTipsCycleThroughTheTopicRange) {
  TipsFixture t;
  writeLines(t.folder.file(QStringLiteral("StartTip.Txt")), 39);
  t.showMode('S');
  EXPECT_EQ(t.dialog.Label1->text(), QStringLiteral("Getting Started with Creating and Playing Slide Shows."));
  EXPECT_EQ(t.memo(), QStringLiteral("Line 12"));
  for (int i = 0; i < 9; ++i) t.dialog.OKBtn1->click();
  EXPECT_EQ(t.memo(), QStringLiteral("Line 21"));
  t.dialog.OKBtn1->click();
  EXPECT_EQ(t.memo(), QStringLiteral("Line 12"));

  t.showMode('B');
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.memo(), QStringLiteral("Line 10"));
    t.dialog.OKBtn1->click();
  }
  // Each topic's range, first and last line.
  struct Range {
    char letter;
    int first, last;
  };
  for (const Range r : {Range{'P', 1, 9}, Range{'M', 11, 11}, Range{'T', 24, 24}, Range{'L', 32, 33},
                        Range{'E', 34, 35}, Range{'D', 36, 39}}) {
    t.showMode(r.letter);
    EXPECT_EQ(t.memo(), QStringLiteral("Line %1").arg(r.first)) << r.letter;
    // A range takes last minus first clicks to reach its end: eight for P (1 to 9), none for M (11
    // to 11).
    for (int i = r.first; i < r.last; ++i) t.dialog.OKBtn1->click();
    EXPECT_EQ(t.memo(), QStringLiteral("Line %1").arg(r.last)) << r.letter;
  }
}

TEST(QuikTips, FileIsCappedSplitAndDecoded) {
  TipsFixture t;
  writeLines(t.folder.file(QStringLiteral("StartTip.Txt")), 80);
  t.showMode('P');
  // Of the 80 lines written, the first 70 are all the table takes.
  EXPECT_EQ(t.dialog.tipCount(), 70);

  // "|" splits display lines; quick tips put two empty lines before each.
  // The second file is Windows-1252 (curly quotes), the first UTF-8.
  QFile start(t.folder.file(QStringLiteral("StartTip.Txt")));
  ASSERT_TRUE(start.open(QIODevice::WriteOnly));
  start.write("First part|Second part \xc3\xa9t\xc3\xa9\n");
  start.close();
  QFile quick(t.folder.file(QStringLiteral("TipHelp.Txt")));
  ASSERT_TRUE(quick.open(QIODevice::WriteOnly));
  // The bytes 93, 94 and e9 do not form valid UTF-8 here; as Windows-1252 they are the two curly
  // quotes and an accented e.
  quick.write("\x93Quoted\x94|caf\xe9\n");
  quick.close();
  t.showMode('P');
  EXPECT_EQ(t.memo(), QString::fromUtf8("First part\nSecond part \xc3\xa9t\xc3\xa9"));
  t.showMode('X');
  // Three line breaks stand between the parts: one ends the first part, two make the empty lines
  // before the second.
  EXPECT_EQ(t.memo(), QString::fromUtf8("\n\n\xe2\x80\x9cQuoted\xe2\x80\x9d\n\n\ncaf\xc3\xa9"));
}

TEST(QuikTips, QuickTipsAreRandomNeverEmptyAndSurviveEmptyFiles) {
  TipsFixture t;
  // Blank lines among the tips are never chosen.
  QFile f(t.folder.file(QStringLiteral("TipHelp.Txt")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Tip 1\nTip 2\n\nTip 3\n   \nTip 4\nTip 5\n");
  f.close();
  // A fixed seed makes the draws the same in each run, so that 60 of them reach all five tips is
  // repeatable and not left to luck.
  t.dialog.seedRandom(7);
  t.showMode('X');
  std::set<QString> seen;
  for (int i = 0; i < 60; ++i) {
    // Trimming takes off the two empty lines put before a quick tip.
    const QString shown = t.memo().trimmed();
    ASSERT_TRUE(shown.startsWith(QStringLiteral("Tip "))) << shown.toStdString();
    seen.insert(shown);
    t.dialog.OKBtn1->click();
  }
  EXPECT_EQ(seen.size(), 5u);

  // A range past the end of every line read so far is empty.
  writeLines(t.folder.file(QStringLiteral("StartTip.Txt")), 3);
  t.showMode('S');
  EXPECT_EQ(t.memo(), QString());

  // With no tip to choose, both the show and the click must still come to an end and leave the
  // memo empty; a search that insisted on a filled line would not return.
  for (const QByteArray& content : {QByteArray(), QByteArray("\n\n  \n")}) {
    QFile e(t.folder.file(QStringLiteral("TipHelp.Txt")));
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.write(content);
    e.close();
    t.showMode('X');
    EXPECT_EQ(t.memo(), QString());
    t.dialog.OKBtn1->click();
    EXPECT_EQ(t.memo(), QString());
  }
  QFile::remove(t.folder.file(QStringLiteral("TipHelp.Txt")));
  t.showMode('X');
  EXPECT_EQ(t.memo(), QString());
}

// One table serves both files: a file fills its own lines, and the entries
// past them keep what an earlier read left there, also when a file is missing.
TEST(QuikTips, TipEntriesCarryOverBetweenTheTwoFiles) {
  TipsFixture t;
  const QString start = t.folder.file(QStringLiteral("StartTip.Txt"));
  // Entries 1 to 35 are filled here; the three quick tips then overwrite 1 to 3 only. So entry 4
  // still reads "Start 4", and once StartTip.Txt is gone, topic S shows the old "Start 12" while
  // topic P shows "Quick 1", although the count is 0.
  writeLines(start, 35, "Start ");
  t.showMode('S');
  EXPECT_EQ(t.memo(), QStringLiteral("Start 12"));
  writeLines(t.folder.file(QStringLiteral("TipHelp.Txt")), 3, "Quick ");
  t.showMode('X');
  EXPECT_TRUE(t.memo().trimmed().startsWith(QStringLiteral("Quick "))) << t.memo().toStdString();
  EXPECT_EQ(t.dialog.tip(4), QStringLiteral("Start 4"));
  QFile::remove(start);
  t.showMode('S');
  EXPECT_EQ(t.dialog.tipCount(), 0);
  EXPECT_EQ(t.memo(), QStringLiteral("Start 12"));
  t.showMode('P');
  EXPECT_EQ(t.memo(), QStringLiteral("Quick 1"));
}

// The option is on before the dialog is shown; the first click turns it off and the second on
// again, with no OK needed.
TEST(QuikTips, CheckBoxSetsTheStartUpOption) {
  TipsFixture t;
  AppGlobals.ShowStartTips = true;
  t.showMode('P');
  t.dialog.CHKSTART->click();
  EXPECT_FALSE(AppGlobals.ShowStartTips);
  t.dialog.CHKSTART->click();
  EXPECT_TRUE(AppGlobals.ShowStartTips);
}

TEST(QuikTips, ShippedTipFilesFillEveryTopic) {
  TipsFixture t;
  for (const char* name : {"StartTip.Txt", "TipHelp.Txt"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELMORA_SOURCE_DIR "/data/") + QLatin1String(name),
                            t.folder.file(QLatin1String(name))));
  for (const char letter : {'P', 'B', 'M', 'S', 'T', 'L', 'E', 'D'}) {
    // The ranges come from the program's own topic table, so a topic that is moved there is
    // checked against the shipped text without a change here.
    const StartTipTopic& r = StartTipTopicOf(QLatin1Char(letter));
    t.showMode(letter);
    for (int line = r.first; line <= r.last; ++line) {
      EXPECT_FALSE(t.memo().trimmed().isEmpty()) << letter << " line " << line;
      t.dialog.OKBtn1->click();
    }
  }
  t.showMode('X');
  EXPECT_GE(t.dialog.tipCount(), 10);
  EXPECT_FALSE(t.memo().trimmed().isEmpty());
}

TEST(About, ShowsTodayEachTimeItIsShown) {
  TempProgramFolder folder;
  TAbout1 about;
  EXPECT_EQ(about.Label2->text(), QStringLiteral("Pelmora  7.6"));
  EXPECT_EQ(about.Label1->text(), QString());
  QDate day(2009, 6, 15);
  // The lambda holds day by reference, so assigning day later changes what the next show() sees as
  // today.
  about.Today = [&day] { return day; };
  about.show();
  EXPECT_EQ(about.MonthCalendar1->selectedDate(), QDate(2009, 6, 15));
  // OK hides the box, which makes the show() below a real second showing that has to select the
  // new date.
  about.OKBtn1->click();
  EXPECT_FALSE(about.isVisible());
  day = QDate(2009, 6, 16);
  about.show();
  EXPECT_EQ(about.MonthCalendar1->selectedDate(), QDate(2009, 6, 16));
  EXPECT_EQ(HomePageAddress().toLocalFile(), folder.path() + QStringLiteral("/Help/Welcome.htm"));
}

// Tips shown beside a window that just opened must not take its place as the
// active window: its keys, its activation and the notices it raises come
// first.
TEST(QuikTips, ShowingThemLeavesTheActiveWindowActive) {
  TempProgramFolder folder;
  TQuikTips1 dialog;
  // ShowQuikTips() works on the dialog this global points to, so the test's own is put there for
  // the call.
  TQuikTips1* previous = std::exchange(QuikTips1, &dialog);
  QWidget opened;
  opened.resize(300, 200);
  opened.show();
  QApplication::setActiveWindow(&opened);
  // Activation arrives through the event loop; without the wait the check at the end could run
  // before the window was active at all.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&opened));
  AppGlobals.QuikTipsMode = QLatin1Char('P');
  EXPECT_EQ(ShowQuikTips(), &dialog);
  // Lets an activation caused by showing the tips arrive, so that it would be seen by the check
  // below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(QApplication::activeWindow(), &opened);
  QuikTips1 = previous;
}
