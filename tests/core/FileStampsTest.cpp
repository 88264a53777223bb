/*
 * Pins down three small helpers: a character search that counts from one, a file size that copes
 * with more than 2 GiB, and a text stamp whose leading yyyymmdd lets plain text order follow the
 * day.
 */
#include "core/FileStamps.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

TEST(TextRules, LastCharPos) {
  EXPECT_EQ(text::lastCharPos(QStringLiteral("a-b-c"), QLatin1Char('-')), 4);
  EXPECT_EQ(text::lastCharPos(QStringLiteral("abc"), QLatin1Char('-')), -1);
  EXPECT_EQ(text::lastCharPos(QString(), QLatin1Char('-')), -1);
  // Positions count from 1, so a hit on the first character gives 1, not 0, and -1 is left to mean
  // not found.
  EXPECT_EQ(text::lastCharPos(QStringLiteral("-"), QLatin1Char('-')), 1);
}

TEST(FileStamps, FileSizeOfIs64Bit) {
  QTemporaryDir dir;
  const QString empty = dir.filePath(QStringLiteral("empty")), three = dir.filePath(QStringLiteral("three")),
                big = dir.filePath(QStringLiteral("big"));
  QFile(empty).open(QIODevice::WriteOnly);
  {
    QFile f(three);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
  }
  {
    // Sparse: 3 GiB on paper, no blocks on disk.
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 3LL << 30 is 3221225472, above the signed 32-bit limit of 2147483647, so a size that passed
    // through an int would fail below.
    ASSERT_EQ(ftruncate(f.handle(), 3LL << 30), 0);
  }
  EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("missing"))), 0);
  EXPECT_EQ(FileSizeOf(empty), 0);
  EXPECT_EQ(FileSizeOf(three), 3);
  EXPECT_EQ(FileSizeOf(big), 3LL << 30);
  EXPECT_EQ(FileSizeOf(dir.path()), 0);
}

// The time is in 12-hour form and ends in a lone A or P: 14:05:09 gives 2:05:09 P.
TEST(FileStamps, SortableDateTime) {
  struct Case {
    QDateTime at;
    const char* text;
  } cases[] = {
      {QDateTime(QDate(2010, 12, 31), QTime(14, 5, 9)), "20101231 2:05:09 P"},
      {QDateTime(QDate(2010, 12, 31), QTime(0, 0)), "20101231 12/31/201"},  // midnight: no time
      {QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0)), "20260105 9:00:00 A"},
      {QDateTime(QDate(2026, 1, 5), QTime(0, 0, 1)), "20260105 12:00:01 A"},
  };
  for (const Case& c : cases) EXPECT_EQ(SortableDateTime(c.at), QString::fromLatin1(c.text));
}
