/*
 * Checks text decoding, line splitting and writing lines to disk, first on values in memory and
 * then on files in a temporary folder. The file cases compare raw bytes, so encoding and line
 * endings on disk are checked apart from readLines. The last case lowers a limit of the whole
 * process, so it must restore it before other code writes files.
 */
#include "platform/TextFiles.h"

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace textfiles;
using namespace testing_support;

TEST(TextFiles, DecodesUtf8AndFallsBackToWindows1252) {
  struct Case {
    QByteArray bytes;
    QString text;
  };
  // A lone E9 followed by a space is not valid UTF-8, so that whole input is read as Windows-1252,
  // where 80 is the euro sign.
  const Case cases[] = {
      {"plain", "plain"},
      {"Caf\xC3\xA9 \xE2\x82\xAC", QStringLiteral("Café €")},       // UTF-8
      {"\xEF\xBB\xBFwith BOM", "with BOM"},                         // BOM dropped
      {"Caf\xE9 \x80 \x96 \x9F", QStringLiteral("Café € – Ÿ")},      // Windows-1252
      {"\x81\x8D\x8F\x90\x9D", QStringLiteral("\u0081\u008D\u008F\u0090\u009D")},  // undefined in 1252
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(TextFiles, SplitsEveryLineEnding) {
  struct Case {
    QString text;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"\n\nx\n", {"", "", "x"}},  // empty lines stay lines
      {"a\r\n\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text.toStdString();
}

TEST(TextFiles, WritesUtf8WithLfAndReadsItBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.Ini");
  const QStringList lines = {"first", "", QStringLiteral("Gr\u00FC\u00DFe \u2603"), "last"};
  ASSERT_TRUE(writeLines(path, lines));
  // The literal is split before "e" because a hex escape would otherwise swallow it as another
  // digit.
  EXPECT_EQ(fileBytes(path), QByteArray("first\n\nGr\xC3\xBC\xC3\x9F" "e \xE2\x98\x83\nlast\n"));
  EXPECT_EQ(readLines(path).value(), lines);
  EXPECT_FALSE(readLines(dir.filePath("missing")).has_value());
  EXPECT_FALSE(writeLines(dir.filePath("no/such/folder/x.txt"), lines));
}

// A write that fails half-way (here: the file size limit, as a full disk or
// a crash would) leaves the old file whole.
TEST(TextFiles, FailedWriteLeavesOldFileWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Options.INI");
  const QByteArray old = "old line 1\r\nold line 2\r\n";
  ASSERT_TRUE(putFileBytes(path, old));

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding the limit raises SIGXFSZ, which by default ends the process; ignored, the write just
  // reports an error.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit drops, so it can be raised again. The 200 lines need 5600 bytes, far over
  // 64.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = writeLines(path, QStringList(200, QStringLiteral("a long new line of settings")));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_EQ(fileBytes(path), old);
  // Nothing is left behind beside the file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Options.INI"});
}
