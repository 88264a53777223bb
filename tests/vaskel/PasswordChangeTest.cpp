// Adding, changing and removing a database password on real files.
#include "TestSupport.h"
#include "VaskelTestSupport.h"

#include "platform/db/Database.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vaskel_test;
using Step = db::Database::PasswordStep;

namespace {

// Runs changePassword on real database files and judges the outcome from disk: what readWith can
// open with a given key, the raw bytes and the folder listing. Each test starts from a newly
// filled catalogue without a password, whose contents are kept in original for comparison after a
// change. A successful change must alter the key and keep the contents, while a refused or stopped
// one must leave both the bytes and the folder as they were. The step callback lets a test act in
// the middle of a change, or stop it by returning false.
class PasswordChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.catalog();
    fillCatalog(path);
    original = readWith(path, {});
    ASSERT_TRUE(original.opened);
    ASSERT_EQ(original.rows.at(QStringLiteral("Pictures")), 4);
  }
  // Only the program's own files: no half-made copy left behind.
  QStringList folderFiles() const {
    // QDir leaves hidden files out unless asked, and a forgotten copy could be one. Sorting by
    // name lets two listings be compared with ==.
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  testing_support::TempProgramFolder folder;
  QString path;
  Contents original;
};

TEST_F(PasswordChangeTest, AddChangeRemoveKeepEveryRowAndOnlyTheNewPasswordOpens) {
  const QStringList before = folderFiles();
  // The rows form a chain on one file, so their order matters: each newKey is the oldKey of the
  // next row. The first starts from a plain file and the last returns to one.
  struct Case {
    QString oldKey, newKey;
    db::ErrorKind oldKeyNow;  // what the old password meets afterwards
  };
  // Quotes, semicolons and blanks are part of a password, not SQL or trimming.
  const Case cases[] = {
      {QString(), QStringLiteral("first pw"), db::ErrorKind::NeedsPassword},
      {QStringLiteral("first pw"), QStringLiteral(" it's;2nd "), db::ErrorKind::WrongPassword},
      {QStringLiteral(" it's;2nd "), QString(), db::ErrorKind::WrongPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable(QStringLiteral("from [%1] to [%2]").arg(c.oldKey, c.newKey)));
    db::Error e;
    // A failed change would leave the file under its old key and make the later rows fail too, so
    // the test stops here.
    ASSERT_TRUE(db::Database::changePassword(path, c.oldKey, c.newKey, &e)) << qPrintable(e.message);
    // rekey would have "succeeded" leaving the header as it was; check the file itself.
    EXPECT_EQ(db::isPlainDatabaseFile(path), c.newKey.isEmpty());
    const Contents now = readWith(path, c.newKey);
    ASSERT_TRUE(now.opened);
    EXPECT_EQ(now.rows, original.rows);
    EXPECT_EQ(now.userVersion, 7);
    EXPECT_EQ(now.nextPictureId, original.nextPictureId);  // a deleted ID is not handed out again
    EXPECT_EQ(now.blob, original.blob);
    // After the first row the empty key meets NeedsPassword. After the last the file is plain
    // again, and offering it the former password must still give WrongPassword, not a silent
    // success.
    EXPECT_EQ(readWith(path, c.oldKey).error, c.oldKeyNow);
    EXPECT_EQ(folderFiles(), before);
  }
}

TEST_F(PasswordChangeTest, RefusalsLeaveTheFileByteForByte) {
  // From here path needs the key "right" while PackFile.MDB stays plain, so the table can try both
  // kinds of file.
  ASSERT_TRUE(testing_support::encryptFile(path, QStringLiteral("right")));
  const QString plain = folder.file(QStringLiteral("PackFile.MDB"));
  const QString text = folder.file(QStringLiteral("notes.MDB"));
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some words, not a database\n");
  }
  // Nothing to protect, or nothing whole to copy: refused, not "protected".
  const QString empty = folder.file(QStringLiteral("empty.MDB"));
  const QString noTables = folder.file(QStringLiteral("bare.MDB"));
  const QString damaged = folder.file(QStringLiteral("FileCnfg.MDB"));
  {
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(db::Database::createFromSchema(noTables, QStringLiteral("PRAGMA user_version = 1;"), nullptr));
    QByteArray b = bytesOf(damaged);
    // SQLite's file header fills bytes 0 to 99 and stays intact here, so the file still looks like
    // a database. 0x55 is no valid page type, hence Damaged is expected and not NotADatabase.
    b[100] = char(0x55);  // the first page's b-tree page type
    QFile d(damaged);
    // WriteOnly truncates the file on opening, which is why its bytes were read into b first.
    ASSERT_TRUE(d.open(QIODevice::WriteOnly) && d.write(b) == b.size());
  }
  const QStringList before = folderFiles();
  struct Case {
    const char* what;
    QString file, oldKey;
    db::ErrorKind expected;
  };
  const Case cases[] = {
      {"wrong old password", path, QStringLiteral("wrong"), db::ErrorKind::WrongPassword},
      {"old password trimmed", path, QStringLiteral("right "), db::ErrorKind::WrongPassword},
      {"no old password for a keyed file", path, QString(), db::ErrorKind::NeedsPassword},
      {"old password for a plain file", plain, QStringLiteral("right"), db::ErrorKind::WrongPassword},
      {"not a database", text, QString(), db::ErrorKind::NotADatabase},
      {"missing", folder.file(QStringLiteral("none.MDB")), QString(), db::ErrorKind::Missing},
      {"empty file", empty, QString(), db::ErrorKind::NotADatabase},
      {"database without tables", noTables, QString(), db::ErrorKind::NotADatabase},
      {"damaged", damaged, QString(), db::ErrorKind::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes = bytesOf(c.file);
    // A new Error for each row, so that a kind left by an earlier row cannot satisfy the check.
    db::Error e;
    EXPECT_FALSE(db::Database::changePassword(c.file, c.oldKey, QStringLiteral("new"), &e));
    EXPECT_EQ(e.kind, c.expected);
    EXPECT_EQ(bytesOf(c.file), bytes);
    // For the missing file this also shows that the refused attempt did not create it.
    EXPECT_EQ(folderFiles(), before);
  }
  EXPECT_TRUE(readWith(path, QStringLiteral("right")).opened);
}

TEST_F(PasswordChangeTest, RefusedWhileAnotherConnectionHasTheFileOpen) {
  ASSERT_TRUE(testing_support::encryptFile(path, QStringLiteral("pw")));
  const QByteArray bytes = bytesOf(path);
  db::Error e;
  auto held = db::Database::open(path, QStringLiteral("pw"), &e);  // what Pelmora keeps for its run
  ASSERT_TRUE(held);
  EXPECT_FALSE(db::Database::changePassword(path, QStringLiteral("pw"), QString(), &e));
  EXPECT_EQ(e.kind, db::ErrorKind::InUse);
  EXPECT_EQ(bytesOf(path), bytes);
  // The held connection must go on reading after the refusal.
  EXPECT_EQ(held->scalar(QStringLiteral("SELECT count(*) FROM Pictures")).toInt(), 4);

  // The retry uses the same password as the refused call, so its success shows that the open
  // connection was the only obstacle.
  held.reset();
  db::Database::closeAll();
  EXPECT_TRUE(db::Database::changePassword(path, QStringLiteral("pw"), QString(), &e)) << qPrintable(e.message);
}

// Another program (the sqlite3 shell) writing to the catalogue: a write in
// progress makes the change wait and then refuse, and no write can commit
// into the file between the copy and its replacing the original.
TEST_F(PasswordChangeTest, AnotherProgramsWriteIsNeverLost) {
  testing_support::OtherProgram other(path);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, and the transaction stays open so that the
  // lock is still held during the attempt below.
  ASSERT_TRUE(other.run(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO Groups (GroupName) VALUES ('First');")))
      << other.errors.toStdString();
  const QByteArray bytes = bytesOf(path);
  db::Error e;
  EXPECT_FALSE(db::Database::changePassword(path, {}, QStringLiteral("new"), &e));
  EXPECT_EQ(e.kind, db::ErrorKind::InUse);
  EXPECT_TRUE(bytesOf(path) == bytes);
  ASSERT_TRUE(other.run(QStringLiteral("COMMIT;"))) << other.errors.toStdString();

  // Once the change has started, the other program's writes wait for it.
  const auto write = [&](Step s) {
    const bool written = other.run(QStringLiteral("INSERT INTO Groups (GroupName) VALUES ('During %1');").arg(int(s)));
    EXPECT_FALSE(written) << "step " << int(s);
    // True lets the change go on to its next step, so the insert is tried at each step reported.
    return true;
  };
  ASSERT_TRUE(db::Database::changePassword(path, {}, QStringLiteral("new"), &e, write)) << qPrintable(e.message);
  const Contents now = readWith(path, QStringLiteral("new"));
  // The one extra row is 'First', committed before the second attempt. The 'During' inserts were
  // turned away and add nothing.
  EXPECT_EQ(now.rows.at(QStringLiteral("Groups")), original.rows.at(QStringLiteral("Groups")) + 1);
}

TEST_F(PasswordChangeTest, AFailureAtAnyStepLeavesTheOriginalReadableWithTheOldPassword) {
  ASSERT_TRUE(testing_support::encryptFile(path, QStringLiteral("old")));
  const QString plainFile = folder.file(QStringLiteral("PackFile.MDB"));
  const QStringList before = folderFiles();
  struct Mode {
    const char* what;
    QString file, oldKey, newKey;
  };
  const Mode modes[] = {
      {"add", plainFile, QString(), QStringLiteral("new")},
      {"change", path, QStringLiteral("old"), QStringLiteral("new")},
      {"remove", path, QStringLiteral("old"), QString()},
  };
  for (const Mode& m : modes) {
    // Three modes times three steps give nine runs. They can share files because each run must
    // leave its file as it found it.
    for (const Step failing : {Step::Export, Step::Verify, Step::Replace}) {
      SCOPED_TRACE(qPrintable(QStringLiteral("%1, failing step %2").arg(m.what).arg(int(failing))));
      const QByteArray bytes = bytesOf(m.file);
      std::vector<Step> reached;
      db::Error e;
      EXPECT_FALSE(db::Database::changePassword(m.file, m.oldKey, m.newKey, &e, [&](Step s) {
        // The step is recorded before the answer is given, so if the change went on after false, a
        // later step would end up last in reached.
        reached.push_back(s);
        return s != failing;
      }));
      EXPECT_EQ(reached.back(), failing);  // every step before it ran for real
      EXPECT_EQ(e.kind, db::ErrorKind::Other);
      EXPECT_FALSE(e.message.isEmpty());
      EXPECT_EQ(bytesOf(m.file), bytes);
      EXPECT_TRUE(readWith(m.file, m.oldKey).opened);
      EXPECT_EQ(folderFiles(), before);
    }
  }
}

}  // namespace
