/*
 * Checks the main window class's static helpers for text positions, file sizes and date texts with
 * fixed inputs, then its path lookup by record id against rows the fixture adds.
 */
#include "MainWindowFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace mainwindow_test;

// Positions count from 1 and -1 means not found: the last dash of "a-b-c" has index 3, so the
// answer is 4.
TEST(TessaryServices, LastCharPos) {
  EXPECT_EQ(TTessary1::LastCharPos(QStringLiteral("a-b-c"), QLatin1Char('-')), 4);
  EXPECT_EQ(TTessary1::LastCharPos(QStringLiteral("abc"), QLatin1Char('-')), -1);
  EXPECT_EQ(TTessary1::LastCharPos(QString(), QLatin1Char('-')), -1);
  EXPECT_EQ(TTessary1::LastCharPos(QStringLiteral("-"), QLatin1Char('-')), 1);
}

TEST(TessaryServices, FileSizeOfIs64Bit) {
  QTemporaryDir dir;
  const QString empty = dir.filePath(QStringLiteral("empty")), three = dir.filePath(QStringLiteral("three")),
                big = dir.filePath(QStringLiteral("big"));
  QFile(empty).open(QIODevice::WriteOnly);
  {
    // The block's end closes the file, so the buffered bytes are on disk before the size is asked.
    QFile f(three);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
  }
  {
    // Sparse: 3 GiB on paper, no blocks on disk.
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 3 GiB is 3221225472, above the signed 32-bit maximum of 2147483647; the LL keeps the shift
    // itself from overflowing.
    ASSERT_EQ(ftruncate(f.handle(), 3LL << 30), 0);
  }
  // Missing files and folders give 0 just as an empty file does, so a caller cannot tell them
  // apart by size.
  EXPECT_EQ(TTessary1::FileSizeOf(dir.filePath(QStringLiteral("missing"))), 0);
  EXPECT_EQ(TTessary1::FileSizeOf(empty), 0);
  EXPECT_EQ(TTessary1::FileSizeOf(three), 3);
  EXPECT_EQ(TTessary1::FileSizeOf(big), 3LL << 30);
  EXPECT_EQ(TTessary1::FileSizeOf(dir.path()), 0);
}

// The text is yyyymmdd, a blank and the 12-hour time less its last letter, so 14:05:09 ends in
// "2:05:09 P".
TEST(TessaryServices, SortableDateTime) {
  struct Case {
    QDateTime at;
    const char* text;
  } cases[] = {
      {QDateTime(QDate(2010, 12, 31), QTime(14, 5, 9)), "20101231 2:05:09 P"},
      {QDateTime(QDate(2010, 12, 31), QTime(0, 0)), "20101231 12/31/201"},  // midnight: no time
      {QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0)), "20260105 9:00:00 A"},
      {QDateTime(QDate(2026, 1, 5), QTime(0, 0, 1)), "20260105 12:00:01 A"},
  };
  for (const Case& c : cases) EXPECT_EQ(TTessary1::SortableDateTime(c.at), QString::fromLatin1(c.text));
}

TEST(TessaryServices, ClockShowsNineBlanksBeforeTheDate) {
  EXPECT_EQ(TTessary1::ClockText(QDateTime(QDate(2026, 2, 3), QTime(16, 7, 8))),
            QStringLiteral("         2/3/2026 4:07:08 PM"));
}

using PathById = MainWindowFixture;

TEST_F(PathById, ReadsEachKindsPathAndEmptyForAGoneRecord) {
  for (const ItemKind& k : ItemKinds()) {
    // The table's name is in the path, so a path read from another kind's table would not match.
    const QString path = QStringLiteral("/media/") + k.itemTable + QStringLiteral(".x");
    const qint64 id = addItem(k.kind, QStringLiteral("L"), QStringLiteral("n"), path);
    EXPECT_EQ(window->PathById(k.kind, id), path) << k.itemTable.toStdString();
    // SQL binds values but not table names, hence the name goes into the text and the id is bound.
    exec(QStringLiteral("DELETE FROM \"%1\" WHERE ID = ?").arg(k.itemTable), {id});
    EXPECT_EQ(window->PathById(k.kind, id), QString());
  }
  EXPECT_EQ(window->MusicPathById(-1), QString());
}
