#include "TestSupport.h"

#include "platform/StyledWidgets.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Database.h"
#include "core/CatalogDb.h"
#include "core/LoginDialog.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <QTimer>
#include <QtTest/QTest>

using namespace testing_support;

namespace {

// Answers the login as a user would: with a password, or by cancelling.
struct LoginScript {
  int shown = 0;
  std::deque<std::optional<QString>> answers;  // nullopt: cancel
  LoginScript() {
    SetLoginPrompt([this] {
      ++shown;
      AppGlobals.Cancelled = false;
      std::optional<QString> a;
      if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
      }
      if (a) {
        AppGlobals.DBUserID = QStringLiteral("Admin");
        AppGlobals.DBPassword = *a;
      } else {
        AppGlobals.Cancelled = true;
      }
    });
  }
  ~LoginScript() { SetLoginPrompt({}); }
};

OpenResult openAlbums(db::DataSet& ds) { return OpenCatalogTable(ds, QStringLiteral("PhotoAlbum"), {}); }

TEST(CatalogLogin, PlainCatalogueNeverAsks) {
  TempProgramFolder folder;
  InstalledNotices notes;
  LoginScript login;
  db::DataSet a, b;
  EXPECT_EQ(openAlbums(a), OpenResult::Opened);
  EXPECT_EQ(openAlbums(b), OpenResult::Opened);
  EXPECT_EQ(login.shown, 0);
  EXPECT_TRUE(notes->messages.empty());
}

TEST(CatalogLogin, KeyedCatalogueAsksOnceThenReusesThePassword) {
  TempProgramFolder folder;
  ASSERT_TRUE(encryptFile(folder.catalog(), "s3cret pw"));
  InstalledNotices notes;
  LoginScript login;
  login.answers = {QStringLiteral("s3cret pw")};
  db::DataSet a, b, c;
  EXPECT_EQ(openAlbums(a), OpenResult::Opened);
  AppGlobals.Cancelled = true;  // left over by some other dialog: must not matter
  EXPECT_EQ(openAlbums(b), OpenResult::Opened);
  EXPECT_EQ(OpenCatalogTable(c, QStringLiteral("Pictures"), QStringLiteral("PhotoAlbum;PictureName")),
            OpenResult::Opened);
  EXPECT_EQ(login.shown, 1);
  EXPECT_EQ(AppGlobals.DBUserID, "Admin");
  // The two connection strings as their pieces are laid down; the file is
  // the program folder's "\Kesmere.MDB", a local path here.
  const QString dir = folder.path();
  const QString file = folder.catalog();
  EXPECT_EQ(AppGlobals.DBConnectionString,
            "Provider=MSDASQL.1;Password=s3cret pw;Persist Security Info=True;User ID=Admin;Extended Properties=\""
            "DSN=MS Access 97 Database;DBQ=" + file + ";DefaultDir=" + dir +
            ";DriverId=281;FIL=MS Access;FILEDSN=C:\\Program Files\\Common Files\\ODBC\\Data Sources\\MS Access 97 "
            "Database (not sharable).dsn;MaxBufferSize=2048;PageTimeout=5;PWD=s3cret pw;UID=admin;\"");
  EXPECT_EQ(PlainConnectionString(),
            "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DBQ=" + file + ";DefaultDir=" + dir +
            ";Driver={Microsoft Access Driver (*.mdb)};DriverId=51;FIL=MS Access;FILEDSN=C:\\Program Files\\Common "
            "Files\\ODBC\\Data Sources\\Microsoft Access Files.dsn;MaxBufferSize=2048;MaxScanRows=8;PageTimeout=5;"
            "SafeTransactions=0;Threads=3;UID=admin;UserCommitSync=Yes;\"");
  EXPECT_TRUE(notes->messages.empty());
}

TEST(CatalogLogin, CancelDropsTheWorkSilently) {
  TempProgramFolder folder;
  ASSERT_TRUE(encryptFile(folder.catalog(), "pw"));
  InstalledNotices notes;
  LoginScript login;
  login.answers = {std::nullopt};
  db::DataSet ds;
  EXPECT_EQ(openAlbums(ds), OpenResult::Cancelled);
  EXPECT_FALSE(ds.active());
  EXPECT_FALSE(AppGlobals.Cancelled);
  EXPECT_TRUE(notes->messages.empty());
}

// Before the first open of a keyed catalogue: the login, then the key made
// on another thread while this one goes on; the open then needs neither.
TEST(CatalogLogin, KeyIsPreparedAfterTheLoginWhileTheEventLoopRuns) {
  TempProgramFolder folder;
  InstalledNotices notes;
  LoginScript login;
  QObject owner;
  int ready = 0;
  const auto prepare = [&] { return PrepareCatalogKey(&owner, [&] { ++ready; }); };
  EXPECT_EQ(prepare(), KeyStep::Ready);  // plain: nothing asked
  EXPECT_EQ(login.shown, 0);

  ASSERT_TRUE(encryptFile(folder.catalog(), "prepared pw"));
  login.answers = {std::nullopt, QStringLiteral("prepared pw")};
  EXPECT_EQ(prepare(), KeyStep::Cancelled);
  EXPECT_FALSE(AppGlobals.Cancelled);
  EXPECT_EQ(prepare(), KeyStep::Deriving);
  EXPECT_EQ(login.shown, 2);
  EXPECT_EQ(ready, 0);  // not before the event loop delivers it
  ASSERT_TRUE(waitUntil([&] { return ready == 1; }));
  EXPECT_FALSE(db::keyNeedsDeriving(folder.catalog(), QStringLiteral("prepared pw")));
  EXPECT_EQ(prepare(), KeyStep::Ready);
  db::DataSet ds;
  EXPECT_EQ(openAlbums(ds), OpenResult::Opened);
  EXPECT_EQ(login.shown, 2);
  EXPECT_TRUE(notes->messages.empty());
}

TEST(CatalogLogin, WrongPasswordIsToldAndAskedAgainNextTime) {
  TempProgramFolder folder;
  ASSERT_TRUE(encryptFile(folder.catalog(), "right"));
  InstalledNotices notes;
  LoginScript login;
  login.answers = {QStringLiteral("wrong"), QStringLiteral("right")};
  db::DataSet ds;
  EXPECT_EQ(openAlbums(ds), OpenResult::Failed);
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_TRUE(notes->saw("password"));
  EXPECT_TRUE(AppGlobals.DBPassword.isEmpty());
  EXPECT_EQ(openAlbums(ds), OpenResult::Opened);
  EXPECT_EQ(login.shown, 2);
}

// Any password the tool can set, in any folder the program can live in,
// opens the catalogue: path and key go to the open as data, and the kept
// connection string gives both back exactly.
TEST(CatalogLogin, PasswordsAndFoldersOfAnyTextOpenTheCatalogue) {
  TempProgramFolder folder;
  InstalledNotices notes;
  QString big;
  for (int i = 0; big.size() < 10000; ++i) big += QStringLiteral("p;=\"'{} ").at(i % 8);
  const QStringList texts = {
      QStringLiteral("two words"),  QStringLiteral(" leading blank"), QStringLiteral("trailing blank "),
      QStringLiteral("a;b"),        QStringLiteral("a=b"),            QStringLiteral("a;Persist Security Info=;PWD=a"),
      QStringLiteral("x;DefaultDir=y"), QStringLiteral("say \"cheese\""), QStringLiteral("it's"),
      QStringLiteral("{braced}}"),  QStringLiteral("Пароль 密码 ü"),
  };
  struct Case {
    QString dir, password;
  };
  std::vector<Case> cases;
  for (const QString& t : texts) cases.push_back({t, t});
  // Longer than any folder name may be: the password alone.
  cases.push_back({QStringLiteral("long"), big});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.left(40).toStdString());
    const QString home = folder.path() + QLatin1Char('/') + c.dir;
    const QString catalog = home + QStringLiteral("/Kesmere.MDB");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(makeDatabase(QStringLiteral("Kesmere"), catalog));
    ASSERT_TRUE(encryptFile(catalog, c.password));
    db::Database::closeAll();
    AppGlobals.ProgramFolder = home;
    AppGlobals.DBPassword.clear();
    AppGlobals.DBConnectionString.clear();
    LoginScript login;
    login.answers = {c.password};
    db::DataSet ds;
    EXPECT_EQ(openAlbums(ds), OpenResult::Opened);
    EXPECT_EQ(login.shown, 1);
    EXPECT_TRUE(CatalogDatabase(true));
    const db::ConnectionInfo kept = db::parseConnectionString(AppGlobals.DBConnectionString);
    EXPECT_EQ(kept.path, catalog);
    EXPECT_EQ(kept.password, c.password);
  }
  EXPECT_TRUE(notes->messages.empty());
}

// Told in the program's words with the file's path, never asked for a
// password, and the file is left as it was.
TEST(CatalogLogin, MissingForeignOrDamagedFilesAreReportedWithoutPrompt) {
  struct Case {
    const char* name;
    std::function<QByteArray(QByteArray)> content;  // from the good file; nullptr: no file at all
    const char* said;
  } cases[] = {
      // A way out: the restore puts a backup in place without a catalogue.
      {"missing", nullptr, "is missing. A backup of it can be put back with Restore Database in the Utilities menu."},
      {"text file", [](QByteArray) { return QByteArray("just some text, not a database\n"); },
       "not a Pelmora catalogue"},
      {"empty file", [](QByteArray) { return QByteArray(); }, "not a Pelmora catalogue"},
      {"damaged", [](QByteArray b) { b[100] = char(0x55); return b; }, "is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgramFolder folder;
    QFile f(folder.catalog());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = c.content ? c.content(f.readAll()) : QByteArray();
    f.close();
    QFile::remove(folder.catalog());
    if (c.content) {
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(content);
      f.close();
    }
    InstalledNotices notes;
    LoginScript login;
    db::DataSet ds;
    EXPECT_EQ(openAlbums(ds), OpenResult::Failed);
    EXPECT_EQ(login.shown, 0);
    EXPECT_TRUE(notes->saw(c.said) && notes->saw(folder.catalog()));
    EXPECT_FALSE(notes->saw(QStringLiteral("malformed")));
    EXPECT_EQ(QFile::exists(folder.catalog()), c.content != nullptr);  // never created empty
    if (c.content) {
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_TRUE(f.readAll() == content);
    }
  }
}

TEST(CatalogLogin, SecondKeyedOpenReusesTheConnection) {
  TempProgramFolder folder;
  ASSERT_TRUE(encryptFile(folder.catalog(), "pw"));
  db::Error e;
  auto first = db::Database::open(folder.catalog(), "pw", &e);
  ASSERT_TRUE(first);
  auto second = db::Database::open(folder.catalog(), "pw", &e);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_FALSE(db::Database::open(folder.catalog(), "other", &e));
  EXPECT_EQ(e.kind, db::ErrorKind::WrongPassword);
}

// The dialog itself: OK stores "Admin" and the password; Cancel and the
// frame's close button both cancel.
TEST(DBLogin, OkCancelAndCloseButton) {
  TempProgramFolder folder;
  TDBLogin1 dlg;
  QString shown;
  QTimer::singleShot(0, [&] {
    testing_support::typeInto(dlg.Password, "typed");
    shown = dlg.Password->displayText();
    dlg.OKBtn1->click();
  });
  dlg.exec();
  EXPECT_EQ(AppGlobals.DBUserID, "Admin");
  EXPECT_EQ(AppGlobals.DBPassword, "typed");
  EXPECT_EQ(shown, "*****");
  EXPECT_FALSE(AppGlobals.Cancelled);

  AppGlobals.DBPassword.clear();
  QTimer::singleShot(0, [&] { dlg.CancelBtn->click(); });
  dlg.exec();
  EXPECT_TRUE(AppGlobals.Cancelled);

  AppGlobals.Cancelled = false;
  QTimer::singleShot(0, [&] {
    dlg.Password->setText("half typed");
    dlg.close();
  });
  dlg.exec();
  EXPECT_TRUE(AppGlobals.Cancelled);
  EXPECT_TRUE(AppGlobals.DBPassword.isEmpty());
}

}  // namespace
