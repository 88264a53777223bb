/*
 * Feeds hostile and awkward attachment names to safeBaseName and saveAttachment and checks where
 * the bytes end up. The first test covers the name alone, as a table of input and expected base
 * name; the second covers real files in a temporary folder, where the cleaned name must also be
 * made unique.
 */
#include "platform/mail/AttachmentFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace mail;

TEST(AttachmentFiles, SenderNamesBecomeSafeBaseNames) {
  struct Case {
    QString name;
    QString safe;
  };
  const Case cases[] = {
      {"photo.jpg", "photo.jpg"},
      {"../../etc/passwd", "passwd"},
      {"/etc/cron.d/job", "job"},
      {"C:\\Windows\\evil.exe", "evil.exe"},
      {"..\\..\\up.txt", "up.txt"},
      {"", "attachment"},
      {"   ", "attachment"},
      {".", "attachment"},
      {"..", "attachment"},
      {"dir/", "attachment"},
      {"a\r\nb\t.txt", "ab.txt"},
      {QStringLiteral("invoice\u202Efdp.exe"), "invoicefdp.exe"},  // would show as "invoiceexe.pdf"
      {QStringLiteral("Résumé été.pdf"), QStringLiteral("Résumé été.pdf")},
      {".profile", ".profile"},
  };
  for (const Case& c : cases) EXPECT_EQ(safeBaseName(c.name), c.safe) << c.name.toStdString();

  // The limit counts UTF-8 bytes, not characters: 300 two-byte letters plus ".jpg" make 604 bytes,
  // and the cut to 200 must still keep the extension.
  const QString longName = QString(300, u'é') + ".jpg";
  const QString cut = safeBaseName(longName);
  EXPECT_LE(cut.toUtf8().size(), 200);
  EXPECT_TRUE(cut.endsWith(".jpg"));
}

TEST(AttachmentFiles, SavesEachFileUnderAFreshNameInsideTheFolder) {
  QTemporaryDir root;
  const QString folder = root.filePath("EMailAttachments");
  ASSERT_TRUE(QDir().mkpath(folder));
  // A planted link must not be followed, nor the file behind it replaced.
  QFile victim(root.filePath("victim"));
  ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
  victim.write("keep");
  victim.close();
  ASSERT_TRUE(QFile::link(victim.fileName(), folder + "/link.txt"));

  // Names collide after cleaning, not before: "../a.txt" reduces to "a.txt" and so becomes the
  // third of that name. Order matters, as each entry's number depends on those saved earlier.
  const QStringList names{"a.txt", "a.txt", "../a.txt", "/etc/passwd", "", "..", "link.txt", "noext", "noext"};
  const QStringList expected{"a.txt",      "a (2).txt",    "a (3).txt",    "passwd", "attachment",
                             "attachment (2)", "link (2).txt", "noext", "noext (2)"};
  for (int i = 0; i < names.size(); ++i) {
    auto saved = saveAttachment(folder, names[i], QByteArray::number(i));
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    EXPECT_EQ(saved.value(), folder + "/" + expected[i]) << names[i].toStdString();
    QFile f(saved.value());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::number(i));
  }
  // This is where "../a.txt" would have landed had its folder part been kept.
  EXPECT_FALSE(QFile::exists(root.filePath("a.txt")));
  QFile check(victim.fileName());
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), "keep");

  auto nowhere = saveAttachment(root.filePath("missing/folder"), "a.txt", "x");
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().kind, ErrorKind::File);
}
