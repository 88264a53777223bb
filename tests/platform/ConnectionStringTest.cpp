/*
 * Builds connection strings from a file, folder, user and password, parses them back and compares.
 * Values full of separators, quotes and braces must survive the round trip, ordinary ones must
 * give an exact fixed text, and broken strings must be reported as not valid. The file and folder
 * sit in a string nested inside Extended Properties, so their values pass through two levels of
 * quoting.
 */
#include "platform/db/ConnectionString.h"

#include <gtest/gtest.h>

namespace {

// Texts a password or a folder may hold that a connection string would
// otherwise misread.
QStringList hardValues() {
  QString big;
  // Repeats the eight special characters up to 10000, a whole number of rounds, so the long value
  // also ends in a blank.
  for (int i = 0; big.size() < 10000; ++i) big += QStringLiteral("x;=\"'{} ").at(i % 8);
  return {
      QStringLiteral("two words"),
      QStringLiteral(" leading blank"),
      QStringLiteral("trailing blank "),
      QStringLiteral("a;b"),
      QStringLiteral("a=b"),
      QStringLiteral("a;Persist Security Info=;PWD=a"),
      QStringLiteral("x;DefaultDir=y"),
      QStringLiteral("say \"cheese\""),
      QStringLiteral("it's"),
      QStringLiteral("{braced}}"),
      QStringLiteral("\";UID=admin;\""),
      QStringLiteral("Пароль 密码 ü"),
      big,
  };
}

}  // namespace

TEST(ConnectionString, PathAndPasswordComeBackExactly) {
  for (const QString& v : hardValues()) {
    SCOPED_TRACE(v.left(40).toStdString());
    // The same hard value serves as part of the path and, further down, as the password, so one
    // misread separator could spill into the other.
    const QString folder = QStringLiteral("/home/u/") + v;
    const QString file = folder + QStringLiteral("/Kesmere.MDB");

    const db::ConnectionInfo plain = db::parseConnectionString(db::plainConnectionString(file, folder));
    EXPECT_TRUE(plain.valid);
    EXPECT_EQ(plain.path, file);
    EXPECT_EQ(plain.password, QString());

    const db::ConnectionInfo keyed =
        db::parseConnectionString(db::passwordConnectionString(file, folder, QStringLiteral("Admin"), v));
    EXPECT_TRUE(keyed.valid);
    EXPECT_EQ(keyed.path, file);
    EXPECT_EQ(keyed.password, v);
    // The other values of the string survive too.
    bool ok = false;
    // Lists the outer level only. The order is Provider, Password, Persist Security Info, User ID,
    // Extended Properties, hence indexes 1 and 3 below; the size is asserted first because
    // indexing past the end would be undefined.
    const auto top = db::connectionStringPairs(db::passwordConnectionString(file, folder, v, v), &ok);
    ASSERT_TRUE(ok);
    ASSERT_GE(top.size(), 5);
    EXPECT_EQ(top[1], std::make_pair(QStringLiteral("Password"), v));
    EXPECT_EQ(top[3], std::make_pair(QStringLiteral("User ID"), v));
  }
}

// Ordinary values keep the original's texts, quoting nothing.
TEST(ConnectionString, OrdinaryValuesKeepTheOriginalTexts) {
  EXPECT_EQ(db::plainConnectionString("/pel/Kesmere.MDB", "/pel"),
            "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DBQ=/pel/Kesmere.MDB;"
            "DefaultDir=/pel;Driver={Microsoft Access Driver (*.mdb)};DriverId=51;FIL=MS Access;FILEDSN=C:\\Program "
            "Files\\Common Files\\ODBC\\Data Sources\\Microsoft Access Files.dsn;MaxBufferSize=2048;MaxScanRows=8;"
            "PageTimeout=5;SafeTransactions=0;Threads=3;UID=admin;UserCommitSync=Yes;\"");
  // The password is written twice, as Password in the outer string and as PWD in the nested one.
  EXPECT_EQ(db::passwordConnectionString("/pel/Kesmere.MDB", "/pel", "Admin", "s3cret"),
            "Provider=MSDASQL.1;Password=s3cret;Persist Security Info=True;User ID=Admin;Extended "
            "Properties=\"DSN=MS Access 97 Database;DBQ=/pel/Kesmere.MDB;DefaultDir=/pel;DriverId=281;FIL=MS "
            "Access;FILEDSN=C:\\Program Files\\Common Files\\ODBC\\Data Sources\\MS Access 97 Database (not "
            "sharable).dsn;MaxBufferSize=2048;PageTimeout=5;PWD=s3cret;UID=admin;\"");
}

TEST(ConnectionString, MalformedTextsNameNoFile) {
  // In turn: empty text, no Extended Properties, an unclosed quote, an unclosed brace, text after
  // the closing quote, and no pair at all.
  for (const char* bad : {"", "Provider=MSDASQL.1", "Extended Properties=\"DBQ=/a", "DBQ={/a;x",
                          "Extended Properties=\"DBQ=/a\" trailing", "no pairs at all"}) {
    EXPECT_FALSE(db::parseConnectionString(QString::fromUtf8(bad)).valid) << bad;
  }
}
