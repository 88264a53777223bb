// The password window: its command line, its checks in order, the chooser,
// the notices and the help form.
#include "TestSupport.h"
#include "VaskelTestSupport.h"

#include "vaskel/CommandLine.h"
#include "vaskel/UsageHelp.h"
#include "vaskel/PasswordWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace vaskel_test;

namespace {

// Tests the password window from its command line to its closing. The command-line tests are plain
// string checks, while VaskelFormTest drives a real TVaskel1 over a filled temporary catalogue,
// with InstalledDialogs recording notices and supplying chosen file names. A change started by OK
// can still be running after the click returns, so the file and the notice may be examined only
// once it has ended. One test calls the database layer directly in a child process, to leave
// behind what a killed change leaves.
TEST(VaskelCommandLine, PathFromArguments) {
  struct Case {
    QStringList args;
    QString path;
  };
  const Case cases[] = {
      // Pelmora's form: one argument, taken as it stands, blanks and all.
      {{QStringLiteral("/home/u/My Files/Kesmere.MDB")}, QStringLiteral("/home/u/My Files/Kesmere.MDB")},
      {{QStringLiteral("/home/u/My  Files/ Kesmere.MDB ")}, QStringLiteral("/home/u/My  Files/ Kesmere.MDB ")},
      {{QStringLiteral("\"/a b/K.MDB\"")}, QStringLiteral("\"/a b/K.MDB\"")},
      // An unquoted path split by the shell is rebuilt from its pieces.
      {{QStringLiteral("/home/u/My"), QStringLiteral("Files/Kesmere.MDB")}, QStringLiteral("/home/u/My Files/Kesmere.MDB")},
      {{QStringLiteral("\"/home/u/My"), QStringLiteral("Files/K.MDB\"")}, QStringLiteral("/home/u/My Files/K.MDB")},
      // Runs of blanks and tabs inside become one blank.
      {{QStringLiteral("/a"), QString(), QStringLiteral("b")}, QStringLiteral("/a b")},
      {{QStringLiteral("/a\t\tb"), QStringLiteral("c")}, QStringLiteral("/a b c")},
      {{QStringLiteral(" "), QStringLiteral("/x.MDB")}, QStringLiteral("/x.MDB")},
      // Only six pieces are kept; a quote cut off with the rest leaves the name whole.
      {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
        QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")},
       QStringLiteral("1 2 3 4 5 6")},
      {{QStringLiteral("\"/a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"),
        QStringLiteral("f.MDB"), QStringLiteral("g\"")},
       QStringLiteral("/a b c d e f.MDB")},
      {{}, QString()},
      {{QString()}, QString()},
      {{QString(), QStringLiteral(" ")}, QString()},
  };
  for (const Case& c : cases) {
    // The bar shows where one argument ends and the next begins, which a blank could not do for
    // paths that contain blanks.
    SCOPED_TRACE(qPrintable(c.args.join(QLatin1Char('|'))));
    EXPECT_EQ(vaskel::PathFromArguments(c.args), c.path);
  }
}

TEST(VaskelCommandLine, TheWalkStopsAtTheWordLimit) {
  // Twelve words go in and ten come out, so ten is the limit when none is passed. The next two
  // calls pass one: blanks at either end yield no empty words, and a limit of 2 drops "c".
  EXPECT_EQ(vaskel::GetCommandLine(QStringLiteral("a b c d e f g h i j k l")).size(), 10);
  EXPECT_EQ(vaskel::GetCommandLine(QStringLiteral(" \ta  b\t"), 10), QStringList({"a", "b"}));
  EXPECT_EQ(vaskel::GetCommandLine(QStringLiteral("a b c"), 2), QStringList({"a", "b"}));
}

// The form is declared last, so it is built after the folder and the dialogs and destroyed before
// them. It exists before SetUp fills the catalogue, and receives a path only when a test calls
// FormLoad or sets the field.
class VaskelFormTest : public ::testing::Test {
 protected:
  void SetUp() override { fillCatalog(folder.catalog()); }
  testing_support::TempProgramFolder folder;
  InstalledDialogs dialogs;
  TVaskel1 form;
};

TEST_F(VaskelFormTest, StartsWithThePathAndTheUserId) {
  form.FormLoad({folder.catalog()});
  EXPECT_EQ(form.Text1->text(), folder.catalog());
  EXPECT_EQ(form.Text2->text(), QStringLiteral("Administrator"));
  // The passwords show as "*", one per character typed.
  form.show();
  for (QLineEdit* masked : {form.Text3, form.Text4, form.Text5}) {
    testing_support::typeInto(masked, QStringLiteral("pw 1"));
    // "pw 1" has four characters, the blank included, so four stars are expected.
    EXPECT_EQ(masked->displayText(), QStringLiteral("****")) << masked->objectName().toStdString();
  }
}

TEST_F(VaskelFormTest, ValidateInputChecksInOrderAndFocusesTheField) {
  const QString file = folder.catalog();
  const QString needFile = QStringLiteral("You must Select a Valid Access File to Add, Change or Delete Password Security");
  const QString noFile = QStringLiteral("Access Database File Does not Exist.");
  const QString needNew = QStringLiteral(
      "You must Enter New Password to Add Security when there is No Old Password Or Blank the New Password to "
      "Remove Password Security. ");
  const QString differ = QStringLiteral("Both the New Password and Confirm New Password must be the same.");
  struct Case {
    QString path, oldPw, newPw, confirm;
    QString message;  // empty: accepted
    // Names the field that must receive the focus. It is null in the accepted rows, where the loop
    // continues before using it.
    QLineEdit* TVaskel1::*focus;
  };
  // Several rows break more than one rule to fix the order of the checks. A blank path is reported
  // even with a matching pair "b" and "b", and an empty new password with "x" as confirmation
  // gives the message about a missing new password, not the one about differing ones. A folder
  // counts as no file, blanks around a path are tolerated, and a single blank counts as an old
  // password.
  const Case cases[] = {
      {QString(), QString(), QString(), QString(), needFile, &TVaskel1::Text1},
      {QStringLiteral("   "), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"), needFile, &TVaskel1::Text1},
      {file + QStringLiteral(".gone"), QString(), QString(), QString(), noFile, &TVaskel1::Text1},
      {folder.path(), QStringLiteral("a"), QString(), QString(), noFile, &TVaskel1::Text1},
      {file, QString(), QString(), QStringLiteral("x"), needNew, &TVaskel1::Text4},
      {QStringLiteral("  ") + file + QStringLiteral(" "), QString(), QStringLiteral("a"), QStringLiteral("b"), differ,
       &TVaskel1::Text5},
      // Passwords are compared as typed: a trailing blank makes them differ.
      {file, QString(), QStringLiteral("a"), QStringLiteral("a "), differ, &TVaskel1::Text5},
      {file, QString(), QStringLiteral("a"), QStringLiteral("a"), QString(), nullptr},
      {file, QStringLiteral("a"), QString(), QString(), QString(), nullptr},
      {file, QStringLiteral(" "), QString(), QString(), QString(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable(QStringLiteral("[%1] [%2] [%3] [%4]").arg(c.path, c.oldPw, c.newPw, c.confirm)));
    dialogs.notices.clear();
    // No row expects the focus on Text2, so focus left over from the previous row cannot pass for
    // a correct result.
    form.Text2->setFocus();
    form.Text1->setText(c.path);
    form.Text3->setText(c.oldPw);
    form.Text4->setText(c.newPw);
    form.Text5->setText(c.confirm);
    EXPECT_EQ(form.ValidateInput(), c.message.isEmpty());
    if (c.message.isEmpty()) {
      EXPECT_TRUE(dialogs.notices.empty());
      continue;
    }
    ASSERT_EQ(dialogs.notices.size(), 1u);
    EXPECT_EQ(dialogs.notices[0].caption, QStringLiteral("Access File Password Maintenance"));
    EXPECT_EQ(dialogs.notices[0].text, c.message);
    // The window's own focusWidget() remembers the child that last asked for focus even while the
    // window is not shown, as here.
    EXPECT_EQ(form.focusWidget(), form.*c.focus);
  }
}

TEST_F(VaskelFormTest, OkReportsTheChangeOrTheErrorAndKeepsTheEntries) {
  const QString file = folder.catalog();
  form.FormLoad({file});
  form.Text4->setText(QStringLiteral("pw"));
  form.Text5->setText(QStringLiteral("pw"));
  // OK returns at once; the window stays busy, and refuses to close, until
  // the change has ended.
  QSignalSpy ended(&form, &TVaskel1::changeEnded);
  form.show();
  form.OKBtn->click();
  EXPECT_TRUE(form.busy());
  EXPECT_FALSE(form.Frame1->isEnabled());
  form.close();
  EXPECT_TRUE(form.isVisible());
  // wait() runs the event loop for at most 60 seconds and counts only a signal that arrives during
  // the call. The spy has to exist before the click.
  ASSERT_TRUE(ended.wait(60000));
  EXPECT_FALSE(form.busy());
  ASSERT_EQ(dialogs.notices.size(), 1u);
  EXPECT_EQ(dialogs.notices[0].caption, vaskel::NoticeCaption);
  EXPECT_EQ(dialogs.lastText(), QStringLiteral("Password Security Changed for - ") + file + QStringLiteral(" ."));
  EXPECT_TRUE(readWith(file, QStringLiteral("pw")).opened);
  EXPECT_TRUE(form.isEnabled() && form.Frame1->isEnabled());

  // Pressing OK again: the file now has a password and none was given as old.
  const QByteArray bytes = bytesOf(file);
  ASSERT_TRUE(pressOk(form));
  EXPECT_EQ(dialogs.lastText(),
            QStringLiteral("Error      -      The database file has a password: enter it as the Old Password ."));
  // Only the old password is replaced. The new one and its confirmation still hold "pw" from the
  // first press, because OK leaves the entries alone.
  form.Text3->setText(QStringLiteral("wrong"));
  ASSERT_TRUE(pressOk(form));
  EXPECT_EQ(dialogs.lastText(),
            QStringLiteral("Error      -      The Old Password is not correct for this database file ."));
  EXPECT_EQ(bytesOf(file), bytes);
  EXPECT_EQ(form.Text1->text(), file);
  EXPECT_EQ(form.Text3->text(), QStringLiteral("wrong"));
  EXPECT_EQ(form.Text4->text(), QStringLiteral("pw"));
}

TEST_F(VaskelFormTest, AnEmptyOrDamagedFileIsRefusedInPlainWords) {
  const QString empty = folder.file(QStringLiteral("empty.MDB"));
  // The temporary QFile closes at the end of the statement and leaves a file of zero bytes.
  QFile(empty).open(QIODevice::WriteOnly);
  const QString damaged = folder.catalog();
  QByteArray b = bytesOf(damaged);
  b[100] = char(0x55);  // the first page's b-tree page type
  QFile d(damaged);
  ASSERT_TRUE(d.open(QIODevice::WriteOnly) && d.write(b) == b.size());
  // QFile buffers what it writes, so the file must be closed before the form reads it.
  d.close();
  const std::pair<QString, QString> cases[] = {
      {empty, QStringLiteral("Error      -      The file is not a Pelmora database file .")},
      {damaged, QStringLiteral("Error      -      The database file is damaged .")},
  };
  for (const auto& [file, text] : cases) {
    form.FormLoad({file});
    form.Text4->setText(QStringLiteral("pw"));
    form.Text5->setText(QStringLiteral("pw"));
    QSignalSpy ended(&form, &TVaskel1::changeEnded);
    form.OKBtn->click();
    // If the click has already settled the matter, no further signal will come, and waiting would
    // run into the time limit and fail.
    if (form.busy()) {
      ASSERT_TRUE(ended.wait(60000));
    }
    EXPECT_EQ(dialogs.lastText(), text);
  }
  // SQLite accepts a zero-byte file as a new, empty database and could write to it, so its staying
  // empty is checked separately.
  EXPECT_EQ(bytesOf(empty), QByteArray());
  EXPECT_TRUE(bytesOf(damaged) == b);
}

// A change killed half-way (here at its check of the copy, in a child
// process) leaves a hidden copy; the next start removes it and nothing
// else, but never while another change of the file is running.
TEST_F(VaskelFormTest, TheNextStartRemovesWhatAKilledChangeLeft) {
  const QString path = folder.catalog();
  const auto files = [&] { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
  const QStringList before = files();
  // Names close to that of a leftover copy which must survive the clean-up: one with another
  // ending, one without .pwcopy, and one that belongs to PackFile.MDB.
  const QStringList others = {".Kesmere.MDB.backup", ".Kesmere.MDB.aB3dEf", ".PackFile.MDB.aB3dEf.pwcopy"};
  for (const QString& name : others) QFile(folder.file(name)).open(QIODevice::WriteOnly);
  // SQLite connections must not be carried across a fork, so they are closed before the child is
  // made.
  db::Database::closeAll();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    db::Database::changePassword(path, {}, QStringLiteral("pw"), nullptr, [](db::Database::PasswordStep s) {
      // SIGKILL cannot be caught, so no destructor or clean-up runs in the child. At Verify the
      // copy has been written but has not yet replaced the original.
      if (s == db::Database::PasswordStep::Verify) ::raise(SIGKILL);
      return true;
    });
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells death by a signal from a normal exit through _exit(0), which would mean that the kill at
  // Verify never happened.
  ASSERT_TRUE(WIFSIGNALED(status));
  const QStringList left = files();
  // Everything beyond the starting files and the three look-alikes must come from the killed
  // child. Without such a file the checks below would prove nothing.
  ASSERT_GT(left.size(), before.size() + others.size()) << "the killed change left no copy";

  {
    // The exclusive hold lasts to the end of this block, so the first FormLoad must leave the copy
    // alone and the second, after the block, may remove it.
    auto running = db::Database::openExclusive(path, {}, nullptr);  // another change of the file
    ASSERT_TRUE(running);
    form.FormLoad({path});
    EXPECT_EQ(files(), left);
  }
  form.FormLoad({path});
  QStringList expected = before + others, now = files();
  // The look-alikes were appended after the listing, so both lists are put into the same order
  // before they are compared.
  expected.sort();
  now.sort();
  EXPECT_EQ(now, expected);
  // The original still opens without a password, since the child died before the replacing step.
  EXPECT_TRUE(readWith(path, {}).opened);
}

TEST_F(VaskelFormTest, DoubleClickChoosesTheFile) {
  form.FormLoad({folder.catalog()});
  const QString other = folder.file(QStringLiteral("PackFile.MDB"));
  // One answer for each double click: the first chooses PackFile.MDB, and the empty name stands
  // for a cancelled chooser.
  dialogs.fileNames = {other, QString()};
  QTest::mouseDClick(form.Text1, Qt::LeftButton);
  EXPECT_EQ(form.Text1->text(), other);
  // The chooser is asked to start in the folder of the path already in the field.
  EXPECT_EQ(dialogs.lastFolder, folder.path());
  QTest::mouseDClick(form.Text1, Qt::LeftButton);  // cancelled: nothing changes
  EXPECT_EQ(form.Text1->text(), other);
}

TEST_F(VaskelFormTest, HelpShowsItsSixLinesAndOkClosesIt) {
  form.show();
  form.HelpBtn->click();
  // Stops the test if the click made no help form, because the lines below dereference it.
  ASSERT_TRUE(form.HelpFrm1);
  EXPECT_TRUE(form.HelpFrm1->isVisible());
  EXPECT_FALSE(form.HelpFrm1->isModal());
  EXPECT_EQ(form.HelpFrm1->windowTitle(), QStringLiteral("Help with Password Security on Access Files"));
  const QStringList lines = {
      "This Program allows you to Add, Delete or Change Passwords for a MS Access File.",
      "First, Select the Access File by Double Clicking on the Select Access File Field.",
      "Enter the Access Database File User ID, Administrator used, but may be Left Blank.",
      "Enter the Old Password for the MS Access Database File or Leave Blank if none.",
      "Enter the New Password for the MS Access Database File or Leave Blank if none.",
      "Click the OK Button to Perform the Change Password Operation.",
  };
  QStringList shown;
  // Comparing whole lists checks the number and order of the lines as well as their wording.
  for (QLabel* line : form.HelpFrm1->Lines) shown << line->text();
  EXPECT_EQ(shown, lines);
  EXPECT_EQ(form.HelpFrm1->OKBtn->toolTip(), QStringLiteral("Close Window"));
  form.HelpFrm1->OKBtn->click();
  EXPECT_FALSE(form.HelpFrm1->isVisible());
  // No change is running here, so the window may close, unlike during a change.
  form.CancelBtn->click();
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
