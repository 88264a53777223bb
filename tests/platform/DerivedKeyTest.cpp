#include "TestSupport.h"

#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace testing_support;

namespace {

// Opens privately and reads the catalogue's lists: the key really opened it.
db::ErrorKind readWith(const QString& path, const QString& password) {
  db::Error e;
  const auto d = db::Database::openPrivate(path, password, &e);
  if (!d) return e.kind;
  d->scalar(QStringLiteral("SELECT count(*) FROM PhotoAlbum"), {}, &e);
  return e.kind;
}

TEST(DerivedKey, IsDerivedOncePerPasswordAndSaltAndOpensAsThePasswordDid) {
  TempProgramFolder folder;
  const QString path = folder.catalog();
  ASSERT_TRUE(encryptFile(path, QStringLiteral("first pw")));

  EXPECT_TRUE(db::keyNeedsDeriving(path, QStringLiteral("first pw")));
  EXPECT_FALSE(db::keyNeedsDeriving(path, QString()));
  EXPECT_EQ(readWith(path, QStringLiteral("first pw")), db::ErrorKind::None);
  EXPECT_FALSE(db::keyNeedsDeriving(path, QStringLiteral("first pw")));
  EXPECT_EQ(readWith(path, QStringLiteral("first pw")), db::ErrorKind::None);

  // A wrong password is refused as before, and its key is not kept.
  EXPECT_EQ(readWith(path, QStringLiteral("First pw")), db::ErrorKind::WrongPassword);
  EXPECT_TRUE(db::keyNeedsDeriving(path, QStringLiteral("First pw")));
  EXPECT_EQ(readWith(path, {}), db::ErrorKind::NeedsPassword);

  // A new password gives the file a new salt: the key known for the old one
  // opens nothing, and the new one is derived for the new salt.
  db::Error e;
  ASSERT_TRUE(db::Database::changePassword(path, QStringLiteral("first pw"), QStringLiteral("second pw"), &e))
      << e.message.toStdString();
  EXPECT_TRUE(db::keyNeedsDeriving(path, QStringLiteral("first pw")));
  EXPECT_EQ(readWith(path, QStringLiteral("first pw")), db::ErrorKind::WrongPassword);
  db::deriveKey(path, QStringLiteral("second pw"));
  EXPECT_FALSE(db::keyNeedsDeriving(path, QStringLiteral("second pw")));
  EXPECT_EQ(readWith(path, QStringLiteral("second pw")), db::ErrorKind::None);

  // The same password on a file with another salt is another key.
  const QString other = folder.file(QStringLiteral("Other.MDB"));
  ASSERT_TRUE(makeDatabase(QStringLiteral("Kesmere"), other));
  ASSERT_TRUE(encryptFile(other, QStringLiteral("second pw")));
  EXPECT_TRUE(db::keyNeedsDeriving(other, QStringLiteral("second pw")));
  EXPECT_EQ(readWith(other, QStringLiteral("second pw")), db::ErrorKind::None);

  // Plain files need no key at all.
  const QString plain = folder.file(QStringLiteral("Plain.MDB"));
  ASSERT_TRUE(makeDatabase(QStringLiteral("Kesmere"), plain));
  EXPECT_FALSE(db::mayNeedKey(plain));
  EXPECT_FALSE(db::keyNeedsDeriving(plain, QStringLiteral("second pw")));
  EXPECT_EQ(readWith(plain, QStringLiteral("second pw")), db::ErrorKind::WrongPassword);
}

}  // namespace
