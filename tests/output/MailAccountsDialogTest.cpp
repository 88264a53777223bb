// The accounts: EMailCfg rows through the dialog, passwords in a real
// (private) password store, never in the table.
#include "output/MailAccountsDialog.h"

#include "MailTestSupport.h"
#include "platform/StyledWidgets.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QtTest/QTest>

using namespace mailtest;
using mailaccounts::Secret;

namespace {

// Drives the account dialog through its boxes and buttons and compares three places afterwards:
// the boxes, the EMailCfg row and the password store. The store answers asynchronously, so show()
// and save() wait for the dialog's passwordsShown and accountsChanged signals before a test looks
// at anything. Rows are added before show(), because the dialog reads them when it is shown. A
// test that saves a new row through the dialog has to add its ID to ids, or the passwords it
// stored outlive the test.
const QString kTitle = QStringLiteral("Pelmora 7.5");

// The helpers assert inside their own bodies, so a failure there ends the helper and not the test
// that called it.
class AccountsDialog : public MailFixture {
 protected:
  // Shows the dialog and waits until its password boxes are filled.
  void show() {
    // The spy exists before the dialog is shown and its count is checked first, since the signal
    // may come during show() itself, as with a store that answers at once; wait() would then miss
    // it.
    QSignalSpy shown(&dialog, &TEMailCfg1::passwordsShown);
    dialog.show();
    ASSERT_TRUE(shown.count() > 0 || shown.wait(10000));
  }
  // Only for saves that should succeed: a message still left in notes from an earlier step fails
  // it, so tests that provoke messages clear them first or call TSaveBtnClick directly.
  void save() {
    QSignalSpy changed(&dialog, &TEMailCfg1::accountsChanged);
    dialog.TSaveBtnClick();
    ASSERT_TRUE(notes->messages.empty()) << notes->messages[0].text.toStdString();
    ASSERT_TRUE(changed.count() > 0 || changed.wait(10000));
  }
  int rows() { return database->scalar("SELECT COUNT(*) FROM EMailCfg").toInt(); }
  static void type(QLineEdit* e, const QString& text) {
    testing_support::typeInto(e, text);
    // The boxes that follow another, such as the SMTP server after the POP3 one, are checked after
    // this signal, which stands for leaving the box.
    emit e->editingFinished();
  }
  // Built before SetUp opens the database and destroyed before the fixture's folder and database,
  // so it never outlives what it reads.
  TEMailCfg1 dialog;
};

}  // namespace

// The new row lives only in the boxes, with the usual POP3 and SMTP ports filled in. Closing
// without saving therefore leaves the table empty.
TEST_F(AccountsDialog, AnEmptyTableGetsANewRowWithTheDefaults) {
  show();
  EXPECT_EQ(dialog.windowTitle(), "EMail Configuration");
  EXPECT_EQ(dialog.Edit3->text(), "110");
  EXPECT_EQ(dialog.Edit8->text(), "25");
  EXPECT_EQ(dialog.CMBTYPE->currentText(), "Simple Login");
  EXPECT_EQ(dialog.CMBTYPE->count(), 2);
  EXPECT_EQ(rows(), 0);  // not saved until Save
}

TEST_F(AccountsDialog, SavingPutsThePasswordsInTheStoreOnly) {
  show();
  type(dialog.Edit1, "Home");
  type(dialog.Edit2, "pop.mail.pop.example.test");
  type(dialog.Edit4, "alice@example.test");
  // The space, semicolon, equals sign and both quotes would break a password pasted into SQL text
  // or a settings string. It is 14 characters long, which gives the 14 asterisks below.
  type(dialog.Edit5, "pop secret;=\"'");
  EXPECT_EQ(dialog.Edit5->displayText(), QString(14, QLatin1Char('*')));
  // Show and hide the password with its button.
  QTest::mouseClick(dialog.POPPassBtn1, Qt::LeftButton);
  EXPECT_EQ(dialog.Edit5->displayText(), "pop secret;=\"'");
  QTest::mouseClick(dialog.POPPassBtn1, Qt::LeftButton);
  EXPECT_EQ(dialog.Edit5->displayText(), QString(14, QLatin1Char('*')));
  type(dialog.Edit6, "alice@example.test");
  // The SMTP server and password follow the POP3 ones while empty.
  EXPECT_EQ(dialog.Edit7->text(), "smtp.mail.pop.example.test");
  EXPECT_EQ(dialog.Edit10->text(), "pop secret;=\"'");
  save();
  ASSERT_EQ(rows(), 1);
  const qint64 id = database->scalar("SELECT ID FROM EMailCfg").toLongLong();
  // Lets TearDown remove this account's entries from the store; the fixture knows only the rows
  // made by addAccount.
  ids.push_back(id);
  // The columns stay in the table but must be empty after a save, while the rest of the account is
  // written there.
  EXPECT_EQ(column(id, "POPServerPassword"), "");
  EXPECT_EQ(column(id, "SMTPServerPassword"), "");
  EXPECT_EQ(column(id, "SMTPServerName"), "smtp.mail.pop.example.test");
  EXPECT_EQ(column(id, "SMTPAuth"), "1");
  EXPECT_FALSE(column(id, "LastUpdated").isEmpty());
  EXPECT_EQ(storedPassword(id, Secret::Pop3), "pop secret;=\"'");
  EXPECT_EQ(storedPassword(id, Secret::Smtp), "pop secret;=\"'");

  // Shown again from the store; a changed SMTP password replaces its entry alone.
  dialog.close();
  show();
  EXPECT_EQ(dialog.Edit5->text(), "pop secret;=\"'");
  // Saving checks the page in front, so the SMTP page has to be current, and it needs a user
  // account as well as a password.
  dialog.TabControl1->setCurrentWidget(dialog.TabItem2);
  type(dialog.Edit9, "alice@example.test");
  type(dialog.Edit10, "other");
  save();
  EXPECT_EQ(storedPassword(id, Secret::Smtp), "other");
  EXPECT_EQ(storedPassword(id, Secret::Pop3), "pop secret;=\"'");
}

// addAccount writes the two passwords to the table alone. Showing the account copies them to the
// store and then empties the columns, so both places are checked.
TEST_F(AccountsDialog, ALegacyPasswordMovesToTheStoreWhenFirstRead) {
  AccountRow r;
  r.name = "Old";
  r.legacyPopPassword = "oldpop";
  r.legacySmtpPassword = "oldsmtp";
  const qint64 id = addAccount(r);
  show();
  EXPECT_EQ(dialog.Edit5->text(), "oldpop");
  EXPECT_EQ(dialog.Edit10->text(), "oldsmtp");
  EXPECT_EQ(storedPassword(id, Secret::Pop3), "oldpop");
  EXPECT_EQ(storedPassword(id, Secret::Smtp), "oldsmtp");
  EXPECT_EQ(column(id, "POPServerPassword"), "");
  EXPECT_EQ(column(id, "SMTPServerPassword"), "");

  // A clear-text copy beside a stored password goes too; the store wins.
  database->exec("UPDATE EMailCfg SET POPServerPassword = 'stale' WHERE ID = ?", {id});
  dialog.close();
  show();
  // The value "stale" must neither appear in the box nor replace the stored password; it is only
  // erased.
  EXPECT_EQ(dialog.Edit5->text(), "oldpop");
  EXPECT_EQ(column(id, "POPServerPassword"), "");
}

// The column may be emptied only after the store has taken the password. With a store that refuses
// everything, the password must still be shown and kept, or the user would lose it.
TEST_F(AccountsDialog, WithoutAStoreTheLegacyPasswordStaysWhereItIs) {
  // Answers inside the call itself, with no trip through the event loop, so this also covers
  // callbacks that run before the dialog's own call has returned.
  class NoStore : public mailaccounts::SecretAccess {
    void read(const QString&, QObject*, Callback done) override { done({false, false, {}, "No password store."}); }
    void write(const QString&, const QString&, QObject*, Callback done) override {
      done({false, false, {}, "No password store."});
    }
    void remove(const QString&, QObject*, Callback done) override { done({false, false, {}, "No password store."}); }
  };
  AccountRow r;
  r.name = "Old";
  r.legacyPopPassword = "oldpop";
  const qint64 id = addAccount(r);
  // Nothing reaches the store for this account, so TearDown has nothing to remove.
  ids.clear();
  // The real store is held here and put back at the end, because the replacement applies to the
  // whole program and not to this dialog alone.
  auto real = mailaccounts::setSecrets(std::make_unique<NoStore>());
  show();
  EXPECT_EQ(dialog.Edit5->text(), "oldpop");
  EXPECT_EQ(column(id, "POPServerPassword"), "oldpop");
  ASSERT_FALSE(notes->messages.empty());
  EXPECT_TRUE(notes->messages.back().text.contains("No password store."));
  // A typed password is never written to the table instead.
  dialog.TabControl1->setCurrentWidget(dialog.TabItem2);
  for (auto [e, t] : {std::pair{dialog.Edit7, "smtp.x.test"}, {dialog.Edit9, "u"}, {dialog.Edit10, "typed"}})
    type(e, t);
  // Called directly because save() insists on a run without messages, and a refused password has
  // to produce one.
  dialog.TSaveBtnClick();
  EXPECT_EQ(column(id, "SMTPServerPassword"), "");
  EXPECT_EQ(column(id, "POPServerPassword"), "oldpop");
  EXPECT_TRUE(notes->saw("was not stored"));
  mailaccounts::setSecrets(std::move(real));
}

// Each case fills one box more than the case before it, which moves the complaint to the next box.
// The name is demanded on the POP3 page only, and a password of " p " counts as filled.
TEST_F(AccountsDialog, EachPageChecksItsOwnFieldsInOrder) {
  show();
  struct Case {
    bool smtpPage;
    // Boxes are given by object name, because the table is built from plain text and findChild
    // looks them up later.
    std::vector<std::pair<const char*, const char*>> filled;  // editor, text
    const char* message;                                       // null: saves
    const char* focus;
  };
  const Case cases[] = {
      {false, {}, "        You must Enter a Name for the EMail Account.", "Edit1"},
      {false, {{"Edit1", "A"}}, "        You must Enter Enter POP3 Server Address for the EMail Account.", "Edit2"},
      {false, {{"Edit1", "A"}, {"Edit2", "mail.x.test"}},
       "        You must Enter User Account Name - usually EMail Address for the EMail Account.", "Edit4"},
      {false, {{"Edit1", "A"}, {"Edit2", "mail.x.test"}, {"Edit4", "u"}},
       "        You must Enter a Password for the POP User Account.", "Edit5"},
      {false, {{"Edit1", "A"}, {"Edit2", "mail.x.test"}, {"Edit4", "u"}, {"Edit5", " p "}},
       "        You must Enter a EMail Address for the EMail Account.", "Edit6"},
      {true, {{"Edit1", "  "}}, "        You must Enter SMTP Server Address for the EMail Account.", "Edit7"},
      {true, {{"Edit7", "smtp.x.test"}}, "        You must Enter User Account for the EMail Account.", "Edit9"},
      {true, {{"Edit7", "smtp.x.test"}, {"Edit9", "u"}}, "        You must Enter a Password for the EMail Account.",
       "Edit10"},
      // The SMTP page saves with the name empty.
      {true, {{"Edit7", "smtp.x.test"}, {"Edit9", "u"}, {"Edit10", "p"}}, nullptr, nullptr},
  };
  dialog.activateWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "saves");
    // Each case expects exactly one message, so those of the previous case must go.
    notes->messages.clear();
    dialog.TabControl1->setCurrentWidget(c.smtpPage ? dialog.TabItem2 : dialog.TabItem1);
    // The two ports keep their defaults, as no case concerns them; all other boxes start empty.
    for (QLineEdit* e : dialog.findChildren<QLineEdit*>())
      if (e != dialog.Edit3 && e != dialog.Edit8) testing_support::typeInto(e, QString());
    // Uses typeInto and not type(), whose extra editingFinished could let the dialog fill a box
    // that the case needs empty.
    for (const auto& [name, text] : c.filled) testing_support::typeInto(dialog.findChild<QLineEdit*>(name), text);
    if (!c.message) {
      save();
      EXPECT_TRUE(notes->messages.empty());
      EXPECT_EQ(rows(), 1);
      ids.push_back(database->scalar("SELECT ID FROM EMailCfg").toLongLong());
      continue;
    }
    // The check stops at the first box that fails: one message, with the focus moved to that box.
    EXPECT_FALSE(dialog.ValidateAccount());
    ASSERT_EQ(notes->messages.size(), 1u);
    EXPECT_EQ(notes->messages[0].text, c.message);
    EXPECT_EQ(notes->messages[0].caption, kTitle);
    ASSERT_TRUE(dialog.focusWidget());
    EXPECT_EQ(dialog.focusWidget()->objectName(), c.focus);
  }
}

// Only the first "pop" is replaced, and only in lower case: "pop.pop.example.test" gives
// "smtp.pop.example.test", and "pop3" gives "smtp3". A server already entered is left alone.
TEST_F(AccountsDialog, SmtpServerFollowsOnlyTheFirstLowerCasePop) {
  show();
  struct Case {
    const char* pop;
    const char* smtpBefore;
    const char* smtpAfter;
  };
  const Case cases[] = {
      {"pop.pop.example.test", "", "smtp.pop.example.test"},
      {"mail.example.test", "", ""},
      {"POP.example.test", "", ""},
      {"pop3.example.test", "", "smtp3.example.test"},
      {"pop.example.test", "kept.example.test", "kept.example.test"},
  };
  for (const Case& c : cases) {
    // Set before the POP3 server in each round, since a name filled in by the previous round would
    // otherwise count as entered and be kept.
    testing_support::typeInto(dialog.Edit7, c.smtpBefore);
    type(dialog.Edit2, c.pop);
    EXPECT_EQ(dialog.Edit7->text(), c.smtpAfter) << c.pop;
  }
  type(dialog.Edit6, "me@example.test");
  // One click copies the e-mail address to the user accounts of both pages.
  dialog.CpyUsrBtnClick();
  EXPECT_EQ(dialog.Edit4->text(), "me@example.test");
  EXPECT_EQ(dialog.Edit9->text(), "me@example.test");
}

// Beta is deleted while Alpha keeps its password, which shows that the entries are removed by
// account and not all together.
TEST_F(AccountsDialog, DeleteRemovesTheRowAndItsPasswordsWithoutAQuestion) {
  AccountRow a;
  a.name = "Alpha";
  AccountRow b;
  b.name = "Beta";
  const qint64 alpha = addAccount(a);
  const qint64 beta = addAccount(b);
  storePassword(alpha, Secret::Pop3, "a1");
  storePassword(beta, Secret::Pop3, "b1");
  storePassword(beta, Secret::Smtp, "b2");
  show();
  EXPECT_EQ(dialog.Edit1->text(), "Alpha");  // account-name order
  QSignalSpy shown(&dialog, &TEMailCfg1::passwordsShown);
  dialog.TNextBtnClick();
  // wait() sees only signals that come after it is called, so this relies on the passwords being
  // read after TNextBtnClick has returned.
  ASSERT_TRUE(shown.wait(10000));
  EXPECT_EQ(dialog.Edit1->text(), "Beta");
  EXPECT_EQ(dialog.Edit5->text(), "b1");
  QSignalSpy changed(&dialog, &TEMailCfg1::accountsChanged);
  dialog.TDeleteBtnClick();
  ASSERT_TRUE(changed.wait(10000));
  EXPECT_TRUE(notes->messages.empty());
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(storedPassword(beta, Secret::Pop3), "");
  EXPECT_EQ(storedPassword(beta, Secret::Smtp), "");
  EXPECT_EQ(storedPassword(alpha, Secret::Pop3), "a1");
}

TEST_F(AccountsDialog, AMissingFileLeavesTheTableClosedAndCommandsRefused) {
  // The fixture's own handle goes first, then the remaining connections, and only then the file.
  // From here on database is null, so rows() and column() must not be called.
  database.reset();
  db::Database::closeAll();
  QFile::remove(folder.file("FileCnfg.MDB"));
  // The dialog still reports its passwords as shown without a table; otherwise this would time
  // out.
  show();
  EXPECT_EQ(dialog.Edit1->text(), "");
  dialog.TAddBtnClick();
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_TRUE(notes->messages[0].text.contains("closed dataset"));
  // A refused command must not bring back an empty database in place of the lost one.
  EXPECT_FALSE(QFile::exists(folder.file("FileCnfg.MDB")));
}

// Delete pressed with no account at all (the new row given up first): the
// dialog stays quiet instead of showing an error box with no words in it.
TEST_F(AccountsDialog, DeleteWithNoAccountShowsNoEmptyError) {
  show();
  QTest::mouseClick(dialog.TDeleteBtn, Qt::LeftButton);  // gives up the new row
  QTest::mouseClick(dialog.TDeleteBtn, Qt::LeftButton);  // nothing left to delete
  // Having no message at all passes too; what fails is a box whose text is blank.
  for (const auto& m : notes->messages) EXPECT_FALSE(m.text.trimmed().isEmpty()) << m.caption.toStdString();
  EXPECT_EQ(rows(), 0);
}

// The boxes' own pop-up menu: Cut takes a box's whole text, Copy the part
// selected; a password is emptied by Cut but never reaches the clipboard.
TEST_F(AccountsDialog, TheBoxesOwnMenuCutsTheWholeText) {
  using testing_support::clickMenuItem;
  using testing_support::rightClickMenu;
  show();
  QClipboard* clipboard = QGuiApplication::clipboard();
  type(dialog.Edit2, "pop.example.test");
  // Three characters are selected so that Copy and Cut give different results: "pop" for one, the
  // whole address for the other.
  dialog.Edit2->setSelection(0, 3);
  QMenu* menu = rightClickMenu(dialog.Edit2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(testing_support::menuItems(menu), (QStringList{"C&ut Ctrl+X", "&Copy Ctrl+C", "Paste Ctrl+V"}));
  ASSERT_TRUE(clickMenuItem(menu, "&Copy"));
  EXPECT_EQ(clipboard->text(), "pop");
  EXPECT_EQ(dialog.Edit2->text(), "pop.example.test");

  // Selected again so that Cut is tested with a partial selection present, which it must ignore.
  dialog.Edit2->setSelection(0, 3);
  ASSERT_TRUE(clickMenuItem(rightClickMenu(dialog.Edit2), "C&ut"));
  EXPECT_EQ(clipboard->text(), "pop.example.test");
  EXPECT_EQ(dialog.Edit2->text(), "");
  ASSERT_TRUE(clickMenuItem(rightClickMenu(dialog.Edit1), "Paste"));
  EXPECT_EQ(dialog.Edit1->text(), "pop.example.test");

  type(dialog.Edit5, "secret");
  ASSERT_TRUE(clickMenuItem(rightClickMenu(dialog.Edit5), "C&ut"));
  EXPECT_EQ(dialog.Edit5->text(), "");
  // The clipboard still holds the text cut earlier, so the password was removed from its box
  // without being copied.
  EXPECT_EQ(clipboard->text(), "pop.example.test");
}
