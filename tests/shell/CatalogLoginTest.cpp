/*
 * Checks how opening a catalogue table deals with passwords, cancelled logins and unusable files,
 * and then the login dialog on its own. The table tests work on a catalogue in a temporary program
 * folder, which is encrypted or damaged before the first open. The prompt is replaced by a script
 * that writes its answers into AppGlobals, as the dialog does, and messages are collected in the
 * installed notices. The outcome is then read from the OpenResult, the number of prompts, the
 * messages and AppGlobals.
 */
#include "TestSupport.h"

#include "platform/StyledWidgets.h"
#include "platform/db/Database.h"
#include "shell/CatalogDb.h"
#include "platform/StyledWidgets.h"
#include "shell/DBLogin.h"
#include "shell/Globals.h"

#include <gtest/gtest.h>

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
    // The prompt keeps a pointer to this object, so the destructor has to take it out again.
    SetLoginPrompt([this] {
      ++shown;
      // Cleared first, so that a flag left over from earlier can't turn a given password into a
      // cancel.
      AppGlobals.Cancelled = false;
      std::optional<QString> a;
      // With no answers left the prompt cancels, so an unexpected login makes the open fail its
      // check instead of reading from an empty queue.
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
  // One answer for three opens: a second prompt would find the queue empty and cancel, and that
  // open would not return Opened.
  login.answers = {QStringLiteral("s3cret pw")};
  db::DataSet a, b, c;
  EXPECT_EQ(openAlbums(a), OpenResult::Opened);
  AppGlobals.Cancelled = true;  // left over by some other dialog: must not matter
  EXPECT_EQ(openAlbums(b), OpenResult::Opened);
  EXPECT_EQ(OpenCatalogTable(c, QStringLiteral("Pictures"), QStringLiteral("PhotoAlbum;PictureName")),
            OpenResult::Opened);
  EXPECT_EQ(login.shown, 1);
  EXPECT_EQ(AppGlobals.DBUserID, "Admin");
  // The script sets just the user ID and password; the connection string has to be made by the
  // code under test.
  EXPECT_TRUE(AppGlobals.DBConnectionString.contains("User ID=Admin"));
  EXPECT_TRUE(AppGlobals.DBConnectionString.contains("DSN=MS Access 97 Database"));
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
  // The script set this flag to true; the open has to take it back, or later work would look
  // cancelled too.
  EXPECT_FALSE(AppGlobals.Cancelled);
  EXPECT_TRUE(notes->messages.empty());
}

TEST(CatalogLogin, WrongPasswordIsToldAndAskedAgainNextTime) {
  TempProgramFolder folder;
  ASSERT_TRUE(encryptFile(folder.catalog(), "right"));
  InstalledNotices notes;
  LoginScript login;
  login.answers = {QStringLiteral("wrong"), QStringLiteral("right")};
  db::DataSet ds;
  // A wrong password ends this open at once. The second answer stays queued for the next call,
  // which brings the prompts to two.
  EXPECT_EQ(openAlbums(ds), OpenResult::Failed);
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_TRUE(notes->saw("password"));
  // The rejected password must not stay stored, or the next open would try it again instead of
  // asking.
  EXPECT_TRUE(AppGlobals.DBPassword.isEmpty());
  EXPECT_EQ(openAlbums(ds), OpenResult::Opened);
  EXPECT_EQ(login.shown, 2);
}

// Told in the program's words with the file's path, never asked for a
// password, and the file is left as it was.
TEST(CatalogLogin, MissingForeignOrDamagedFilesAreReportedWithoutPrompt) {
  struct Case {
    const char* name;
    std::function<QByteArray(QByteArray)> content;  // from the good file; nullptr: no file at all
    const char* said;
  } cases[] = {
      {"missing", nullptr, "missing"},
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
    // Read before the file is removed, because the damaged case changes one byte of the good
    // content.
    const QByteArray content = c.content ? c.content(f.readAll()) : QByteArray();
    f.close();
    QFile::remove(folder.catalog());
    // An empty file and a missing one differ here: the first has a function that returns no bytes,
    // so a file of length zero is written.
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
  // The same object, not just an equal one: the second open shares the first connection.
  EXPECT_EQ(first.get(), second.get());
  // Sharing doesn't skip the password check, even while the file is already open with the right
  // one.
  EXPECT_FALSE(db::Database::open(folder.catalog(), "other", &e));
  EXPECT_EQ(e.kind, db::ErrorKind::WrongPassword);
}

// The dialog itself: OK stores "Admin" and the password; Cancel and the
// frame's close button both cancel.
TEST(DBLogin, OkCancelAndCloseButton) {
  TempProgramFolder folder;
  TDBLogin1 dlg;
  // exec() blocks, so the click is queued beforehand and runs once the dialog's event loop has
  // started.
  QTimer::singleShot(0, [&] {
    dlg.Password->setText("typed");
    dlg.OKBtn1->click();
  });
  dlg.exec();
  EXPECT_EQ(AppGlobals.DBUserID, "Admin");
  EXPECT_EQ(AppGlobals.DBPassword, "typed");
  EXPECT_FALSE(AppGlobals.Cancelled);

  AppGlobals.DBPassword.clear();
  QTimer::singleShot(0, [&] { dlg.CancelBtn->click(); });
  dlg.exec();
  EXPECT_TRUE(AppGlobals.Cancelled);

  // Reset after the Cancel click; otherwise the check after close() would pass on the old value.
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
