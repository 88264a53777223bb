// The e-mail window against real local servers: dovecot's POP3 server and
// an aiosmtpd SMTP server, each started by the test.
#include "output/EMail.h"

#include "FileBytes.h"
#include "MailTestSupport.h"
#include "output/AddressBook.h"
#include "output/MailAccountsDialog.h"
#include "platform/StyledWidgets.h"
#include "platform/mail/MimeMessage.h"
#include "platform/work/Background.h"
#include "platform/zip/ZipArchive.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace mailtest;
using mailaccounts::Secret;
using testing_support::Pop3TestServer;
using testing_support::SmtpTestServer;

namespace {

// Expected caption and notice texts are compared for equality, so the leading spaces are part of
// each text and must match the window's own, character for character.
const QString kCaption = QStringLiteral("Pelmora Information");
const QString kUnableToConnect =
    QStringLiteral("         Unable to Connect to POP3 Server. Please Check Account Configuration");
const QString kSent = QStringLiteral("         Message Successfully Sent");

// Reads column 0 of the direct children in tree order. A null node gives an empty list, so a
// folder that was not found shows up as a failed comparison rather than a crash.
QStringList childTexts(QTreeWidgetItem* node) {
  QStringList out;
  for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(0);
  return out;
}

// Finds the first direct child whose text matches exactly, case included. A null node and a
// missing child both give null, so lookups can be chained: inbox(1) on a tree with one account
// comes back as null. Callers that dereference the result rely on the folder being there.
QTreeWidgetItem* child(QTreeWidgetItem* node, const QString& text) {
  for (int i = 0; node && i < node->childCount(); ++i)
    if (node->child(i)->text(0) == text) return node->child(i);
  return nullptr;
}

// The fixture for the tests that drive a real TEMail2. It owns the window through a guarded
// pointer, and its helpers turn the window's signals (mailLoaded, messageShown, sendFinished) into
// blocking waits. Each helper creates its spy before it waits, so a test has to call them in the
// order in which the window works: the listing first, then the message shown.
class EMailWindow : public MailFixture {
 protected:
  void TearDown() override {
    // The window goes first, because destroying it is what sets its sessions ending on a worker.
    // The pointer is null when a test opened no window or has deleted it already, and deleting
    // null does nothing.
    delete window.data();
    // The window's sessions end on a worker; let them.
    waitUntil([] { return work::runningCount() == 0; });
    // The certificate setting is reached through a free function and outlives the fixture, so it
    // is emptied here. Otherwise the tests after the encrypted one would run with its certificate
    // file still set.
    mailaccounts::setTrustedCertificates({});
    MailFixture::TearDown();
  }
  // Opens the window in mode R or S and waits for the mailboxes.
  TEMail2* open(QChar mode = QLatin1Char('R')) {
    // The constructor takes no mode. It travels through AppGlobals, so it has to be set before the
    // window is made.
    AppGlobals.EMailMode = QString(mode);
    window = new TEMail2;
    // The spy is in place before show(), because loading may end inside that call.
    // QSignalSpy::wait() sees just the signals that arrive while it waits, so the count is checked
    // first; without that check an early signal would cost 30 seconds and a failure.
    QSignalSpy loaded(window.data(), &TEMail2::mailLoaded);
    window->show();
    EXPECT_TRUE(loaded.count() > 0 || loaded.wait(30000));
    return window;
  }
  // Counts from the moment of the call: a message shown earlier is not seen, and the wait then
  // runs out after 20 seconds and returns false. Call it right after the step that starts a fetch,
  // before anything else runs the event loop.
  bool waitShown() {
    QSignalSpy shown(window.data(), &TEMail2::messageShown);
    return shown.wait(20000);
  }
  // The index is the position in the tree, not an account ID. Out of range gives null, which
  // inbox() passes on as null.
  QTreeWidgetItem* accountNode(int i) { return window->TreeView1->topLevelItem(i); }
  QTreeWidgetItem* inbox(int i) { return child(accountNode(i), "InBox"); }
  // Changes the tree's current item directly, without a mouse event. Tests that need a real click
  // on the viewport send one themselves.
  void click(QTreeWidgetItem* item) { window->TreeView1->setCurrentItem(item); }
  // Sends with the window's Send and waits until it ends.
  void send() {
    // The spy comes before the click because a send with nothing to do may finish inside
    // SendBtnClick(). The ASSERT leaves this helper alone, not the test that called it, so after a
    // timeout the test goes on and its own checks fail too.
    QSignalSpy done(window.data(), &TEMail2::sendFinished);
    window->SendBtnClick();
    if (done.count() == 0) {
      ASSERT_TRUE(done.wait(30000));
    }
  }
  // Gives the notices recorded since the list was last cleared, questions included. Tests clear
  // the list before a step whose notices they want to see alone.
  QStringList noticeTexts() {
    QStringList out;
    for (const auto& m : notes.get().messages) out << m.text;
    return out;
  }
  QString makeFile(const QString& name, const QByteArray& bytes) {
    // The name may hold a folder, as in "my.trip/beach.jpg"; mkpath() creates it first, since
    // writing a file does not create its folder.
    const QString path = files.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    testing_support::putFileBytes(path, bytes);
    return path;
  }
  // An account whose POP3 side is not there (for the sending tests).
  qint64 sendingAccount(const SmtpTestServer& smtp, const QString& user = "alice@example.test") {
    AccountRow r;
    r.name = "Sender";
    // A port with no listener makes the receiving side fail at the connection, which gives the one
    // notice that openForSending() expects and clears.
    r.popPort = testing_support::freePort();
    r.popUser = user;
    r.smtpPort = smtp.port();
    r.smtpUser = user;
    r.email = user;
    return addAccount(r);
  }
  // The SMTP server running, the window open in send mode, the POP3 side's
  // failure notice dropped.
  void openForSending(SmtpTestServer& smtp) {
    // The server has to be running before sendingAccount() copies its port into the account row. A
    // failed ASSERT here ends this helper but not the calling test.
    ASSERT_TRUE(smtp.start()) << smtp.error().toStdString();
    sendingAccount(smtp);
    open(QLatin1Char('S'));
    // Exactly one notice, for the one account, has to be there before the list is cleared. After
    // that noticeTexts() holds nothing but the results of sending.
    ASSERT_EQ(noticeTexts(), QStringList{kUnableToConnect});
    notes->messages.clear();
  }
  static QString rcptOf(const QByteArray& raw) {
    for (const QByteArray& line : raw.split('\n'))
      if (line.startsWith("X-RcptTo:")) return QString::fromUtf8(line.mid(9).trimmed());
    return {};
  }

  // A QPointer turns null when the window is deleted, so a test may delete the window itself and
  // TearDown() still works.
  QPointer<TEMail2> window;
  // Holds the files the user is supposed to have, apart from the fixture's own folder with the log
  // and the received attachments. It is removed with the fixture, after TearDown().
  QTemporaryDir files;
};

}  // namespace

// Loading has two stages here. open() returns when the mailboxes are listed, and waitShown() then
// waits for the separate fetch of the last message, so the text checks have to come after it.
TEST_F(EMailWindow, TwoAccountsListTheirMailboxesAndShowTheLastMessage) {
  Pop3TestServer pop;
  pop.addUser("mary-ann@example.test", "maryPw");
  pop.addUser("bob@example.test", "bobPw");
  pop.deliver("mary-ann@example.test", message("Zoe <zoe@example.test>", "For Mary-Ann", "hello mary-ann"));
  // POP3 has no read flags: a Status header is all a message can say.
  pop.deliver("mary-ann@example.test", "Status: O\r\n" + message("Zoe <zoe@example.test>", "Not read yet", "x"));
  pop.deliver("mary-ann@example.test", "Status: RO\r\n" + message("Zoe <zoe@example.test>", "Read", "x"));
  for (int i = 1; i <= 3; ++i)
    pop.deliver("bob@example.test", message("Sender " + QByteArray::number(i) + " <s@example.test>",
                                            "Message " + QByteArray::number(i), "body " + QByteArray::number(i)));
  ASSERT_TRUE(pop.start()) << pop.error().toStdString();
  // Beta is added before Alpha, yet the tree is expected to list Alpha first. That pins the order
  // to the account name rather than to the order of adding, and the indexes 0 and 1 below depend
  // on it.
  serverAccount("Beta", pop, "bob@example.test", "bobPw");
  serverAccount("Alpha", pop, "mary-ann@example.test", "maryPw");

  open();
  ASSERT_TRUE(waitShown());
  EXPECT_TRUE(noticeTexts().isEmpty()) << noticeTexts().join('\n').toStdString();
  EXPECT_EQ(window->windowTitle(), "Send and Receive EMail with Pictures");
  ASSERT_EQ(window->TreeView1->topLevelItemCount(), 2);
  EXPECT_EQ(accountNode(0)->text(0), "Alpha - mary-ann@example.test");
  EXPECT_EQ(accountNode(1)->text(0), "Beta - bob@example.test");
  EXPECT_EQ(childTexts(accountNode(1)), (QStringList{"InBox", "UnRead", "Sent Messages"}));
  // A message node reads "sender | subject | number", where the number is the message's place in
  // the POP3 mailbox.
  EXPECT_EQ(childTexts(inbox(1)), (QStringList{"Sender 1 <s@example.test> | Message 1 | 1",
                                               "Sender 2 <s@example.test> | Message 2 | 2",
                                               "Sender 3 <s@example.test> | Message 3 | 3"}));
  EXPECT_FALSE(inbox(1)->child(0)->icon(0).isNull());
  EXPECT_EQ(inbox(0)->childCount(), 3);
  // Of the three messages, one has no Status header, one has "O" and one has "RO". Just the second
  // counts as unread: a header must be there and must lack the R. The trailing 2 is its number in
  // the mailbox, not its place in this folder.
  EXPECT_EQ(childTexts(child(accountNode(0), "UnRead")), QStringList{"Zoe <zoe@example.test> | Not read yet | 2"});
  EXPECT_TRUE(child(accountNode(1), "UnRead")->childCount() == 0);
  // The last message of the last account is shown.
  EXPECT_EQ(window->Text3->text(), "Message 3");
  EXPECT_EQ(window->Text2->text(), "Sender 3 <s@example.test>");
  EXPECT_TRUE(window->Text4->toPlainText().contains("body 3"));
  EXPECT_EQ(window->CurrentMessageNo, 3);
  // Only the day is compared; what follows the space after the year is left open.
  EXPECT_TRUE(window->Label7->text().startsWith("13 Nov 2023 "));
  EXPECT_EQ(window->CurrentAccount.name, "Beta");

  // The account is known by its ID, not by splitting the node text at "-".
  click(inbox(0)->child(0));
  ASSERT_TRUE(waitShown());
  EXPECT_EQ(window->Text3->text(), "For Mary-Ann");
  EXPECT_EQ(window->CurrentAccount.name, "Alpha");
  // A folder node shows nothing: no fetch starts.
  click(inbox(1));
  // Checked at once, without running the event loop, so a fetch started by the selection would
  // still be under way and would show as busy.
  EXPECT_FALSE(window->busy());
}

// A message with a plain and an HTML part: the page view renders the HTML,
// the plain view holds the plain part. After Reply (the plain view, to
// write in), the next message shown comes in the view the user chose.
TEST_F(EMailWindow, PlainAndHtmlPartsEachInTheirViewAndReplyLeavesTheChosenView) {
  // Builds a multipart/alternative message whose two parts differ in their first word. For "two"
  // the plain part reads "plain two" and the HTML part, once rendered, "rich two", so each check
  // can tell which part reached which view.
  const auto rich = [](const QByteArray& subject, const QByteArray& words) {
    return "From: Bob <bob@example.test>\r\nTo: Alice <alice@example.test>\r\nSubject: " + subject +
           "\r\nDate: Mon, 13 Nov 2023 09:30:00 +0100\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/alternative; boundary=\"a\"\r\n\r\n--a\r\nContent-Type: text/plain\r\n\r\n"
           "plain " + words + "\r\n--a\r\nContent-Type: text/html\r\n\r\n<p>rich <b>" + words +
           "</b></p>\r\n--a--\r\n";
  };
  Pop3TestServer pop;
  pop.addUser("ann@example.test", "annPw");
  pop.deliver("ann@example.test", rich("First", "one"));
  pop.deliver("ann@example.test", rich("Second", "two"));
  ASSERT_TRUE(pop.start()) << pop.error().toStdString();
  serverAccount("Home", pop, "ann@example.test", "annPw");
  open();
  ASSERT_TRUE(waitShown());
  EXPECT_EQ(window->Text3->text(), "Second");
  EXPECT_EQ(window->Text4->toPlainText().trimmed(), "plain two");
  // The page view is in front, but the plain view has been filled as well. Reply depends on that:
  // it brings the plain text forward without another fetch.
  EXPECT_EQ(window->MessageStack->currentWidget(), window->Panel1);
  EXPECT_EQ(window->WebBrowser1->toPlainText().trimmed(), "rich two");

  QTest::mouseClick(window->ReplyBtn, Qt::LeftButton);
  EXPECT_EQ(window->MessageStack->currentWidget(), window->Text4);
  EXPECT_EQ(window->Text4->toPlainText().trimmed(), "plain two");  // the answer starts from the plain text

  // Sends a real click instead of changing the current item. The item is scrolled into view first,
  // because its rectangle is empty while it is hidden, and the event goes to the viewport, which
  // is the widget that receives an item view's mouse events.
  const auto clickMessage = [this](QTreeWidgetItem* item) {
    QTreeWidget* tree = window->TreeView1;
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  };
  clickMessage(inbox(0)->child(0));
  ASSERT_TRUE(waitShown());
  EXPECT_EQ(window->Text3->text(), "First");
  // The page view is back although Reply had left the plain view in front: the switch made by
  // Reply does not count as the user's choice.
  EXPECT_EQ(window->MessageStack->currentWidget(), window->Panel1);
  EXPECT_EQ(window->Text4->toPlainText().trimmed(), "plain one");

  // The plain view, once chosen, stays for the next message.
  QTest::mouseClick(window->TogMsgBtn, Qt::LeftButton);
  EXPECT_EQ(window->MessageStack->currentWidget(), window->Text4);
  clickMessage(inbox(0)->child(1));
  ASSERT_TRUE(waitShown());
  EXPECT_EQ(window->Text3->text(), "Second");
  // This message has an HTML part too, so the plain view can be in front here just because the
  // toggle's choice was kept.
  EXPECT_EQ(window->MessageStack->currentWidget(), window->Text4);
}

TEST_F(EMailWindow, AnEmptyMailboxLastEndsLoadingQuietly) {
  Pop3TestServer pop;
  pop.addUser("ann@example.test", "annPw");
  pop.addUser("zed@example.test", "zedPw");
  pop.deliver("ann@example.test", message("Bob <bob@example.test>", "Only one", "x"));
  ASSERT_TRUE(pop.start()) << pop.error().toStdString();
  // The names put Ann first and Zed, whose mailbox is empty, last. It is the last account that
  // decides which message is shown after loading.
  serverAccount("Ann", pop, "ann@example.test", "annPw");
  serverAccount("Zed", pop, "zed@example.test", "zedPw");
  open();
  EXPECT_FALSE(window->busy());  // no fetch follows the listing
  EXPECT_TRUE(noticeTexts().isEmpty());
  EXPECT_EQ(inbox(0)->childCount(), 1);
  EXPECT_EQ(inbox(1)->childCount(), 0);
  // The subject stays empty: the window does not go back to Ann's message when the last account
  // has none.
  EXPECT_EQ(window->Text3->text(), "");
}

// Two accounts fail in different ways, one at the connection and one at the login, and stand
// before the one that works. The letters A, B and C in the names fix their places 0, 1 and 2 in
// the tree.
TEST_F(EMailWindow, ServersThatFailAreToldAndTheOtherAccountsLoad) {
  Pop3TestServer pop;
  pop.addUser("ann@example.test", "annPw");
  pop.deliver("ann@example.test", message("Bob <bob@example.test>", "Still here", "x"));
  ASSERT_TRUE(pop.start()) << pop.error().toStdString();
  // Dovecot slows every login after a failed one: the wrong password gets its own.
  Pop3TestServer other;
  other.addUser("cy@example.test", "cyPw");
  ASSERT_TRUE(other.start()) << other.error().toStdString();

  AccountRow down;
  down.name = "A Down";
  down.popPort = testing_support::freePort();
  down.popUser = "dan@example.test";
  // A password is stored even though no server will ask for it, so that the missing server is what
  // fails and not a missing password.
  storePassword(addAccount(down), Secret::Pop3, "x");
  serverAccount("B Wrong", other, "cy@example.test", "not cyPw");
  serverAccount("C Works", pop, "ann@example.test", "annPw");
  open();
  ASSERT_TRUE(waitShown());
  // One notice for each failed account and none for the third. Both failures give the same text;
  // what tells them apart is the tooltip of the account's node.
  ASSERT_EQ(notes->messages.size(), 2u);
  for (const auto& m : notes->messages) {
    EXPECT_EQ(m.caption, kCaption);
    EXPECT_EQ(m.text, kUnableToConnect);
  }
  // Each failed account keeps its folders, and says why when asked.
  EXPECT_EQ(childTexts(accountNode(0)).size(), 3);
  EXPECT_FALSE(accountNode(0)->toolTip(0).isEmpty());
  EXPECT_TRUE(accountNode(1)->toolTip(0).contains("password", Qt::CaseInsensitive)) << accountNode(1)->toolTip(0).toStdString();
  EXPECT_EQ(childTexts(inbox(2)), QStringList{"Bob <bob@example.test> | Still here | 1"});
  EXPECT_EQ(window->Text3->text(), "Still here");
  // The window still answers: with the wrong account gone, Receive lists again.
  database->exec("DELETE FROM EMailCfg WHERE AccountName = 'B Wrong'");
  // The spy is made before Receive is pressed, so it counts this second loading and not the one
  // that open() waited for.
  QSignalSpy loaded(window.data(), &TEMail2::mailLoaded);
  window->RecvBtnClick();
  ASSERT_TRUE(loaded.wait(30000));
  // With "B Wrong" gone from the table, "C Works" moves from place 2 to place 1, and its one
  // message is listed again.
  EXPECT_EQ(inbox(1)->childCount(), 1);
}

// Three states are told apart: after No nothing changes, after Yes the node goes at once but the
// other numbers stay, and after a new session the server has numbered the rest afresh.
TEST_F(EMailWindow, DeleteRemovesTheSelectedMessageByItsUniqueId) {
  Pop3TestServer pop;
  pop.addUser("ann@example.test", "annPw");
  for (int i = 1; i <= 3; ++i)
    pop.deliver("ann@example.test",
                message("Sender " + QByteArray::number(i) + " <s@example.test>", "Subject " + QByteArray::number(i), "x"));
  ASSERT_TRUE(pop.start()) << pop.error().toStdString();
  serverAccount("Ann", pop, "ann@example.test", "annPw");
  open();
  ASSERT_TRUE(waitShown());
  ASSERT_EQ(window->Text3->text(), "Subject 3");  // shown last: not the one to delete

  // Two selections follow one another, each waited for, so the current message is neither the one
  // shown at opening nor the first one selected. The question's text then proves which message
  // Delete works on.
  window->TreeView1->setCurrentItem(inbox(0)->child(0));
  ASSERT_TRUE(waitShown());
  window->TreeView1->setCurrentItem(inbox(0)->child(1));
  ASSERT_TRUE(waitShown());
  // The answers are used up in order: No for the first press of Delete, Yes for the second.
  notes->answers = {notices::Answer::No, notices::Answer::Yes};
  QTest::keyClick(window->TreeView1, Qt::Key_Delete);
  EXPECT_EQ(inbox(0)->childCount(), 3);
  // Made after the refused attempt and before the second key press, so the signal can come from
  // the confirmed deletion alone.
  QSignalSpy deleted(window.data(), &TEMail2::messageDeleted);
  QTest::keyClick(window->TreeView1, Qt::Key_Delete);
  ASSERT_TRUE(deleted.wait(20000));
  ASSERT_EQ(notes->messages.size(), 2u);
  EXPECT_EQ(notes->messages[1].text, "Do You want to Delete the Message - Subject 2 From: Sender 2 <s@example.test>?");
  EXPECT_EQ(notes->messages[1].caption, "Pelmora 7.5");
  // The third message keeps its number 3. POP3 numbers stay fixed for the length of a session, so
  // closing the gap in the tree would make a later fetch ask for the wrong message.
  EXPECT_EQ(childTexts(inbox(0)), (QStringList{"Sender 1 <s@example.test> | Subject 1 | 1",
                                               "Sender 3 <s@example.test> | Subject 3 | 3"}));

  // Reconnecting ends the session, which is when the server lets it go.
  QSignalSpy loaded(window.data(), &TEMail2::mailLoaded);
  window->RecvBtnClick();
  ASSERT_TRUE(loaded.wait(30000));
  // In the new session the former number 3 is number 2.
  EXPECT_EQ(childTexts(inbox(0)), (QStringList{"Sender 1 <s@example.test> | Subject 1 | 1",
                                               "Sender 3 <s@example.test> | Subject 3 | 2"}));
  // Asks the server's own store, since the tree alone would not show whether the message had
  // really gone.
  EXPECT_EQ(pop.storedCount("ann@example.test"), 2) << pop.log().toStdString();
}

TEST_F(EMailWindow, EncryptedServersCarryBothDirections) {
  const auto& cert = testing_support::testCertificate();
  ASSERT_FALSE(cert.caFile.isEmpty());
  // Set before open(), because the window connects as soon as it loads and the servers'
  // certificate has to be accepted by then.
  mailaccounts::setTrustedCertificates(cert.caFile);
  Pop3TestServer pop(Pop3TestServer::Options{true});
  pop.addUser("ann@example.test", "annPw");
  pop.deliver("ann@example.test", message("Bob <bob@example.test>", "Over TLS", "secret words"));
  ASSERT_TRUE(pop.start()) << pop.error().toStdString();
  SmtpTestServer smtp(SmtpTestServer::Options{true, "ann@example.test", "smtpPw"});
  ASSERT_TRUE(smtp.start()) << smtp.error().toStdString();
  AccountRow r;
  r.name = "Secure";
  r.popPort = pop.port();
  r.popUser = "ann@example.test";
  r.smtpPort = smtp.port();
  r.smtpUser = "ann@example.test";
  r.smtpAuth = 1;
  // The ID is kept because passwords are stored by account and by protocol. The two passwords
  // differ, so a mix-up between receiving and sending would fail at the login.
  const qint64 id = addAccount(r);
  storePassword(id, Secret::Pop3, "annPw");
  storePassword(id, Secret::Smtp, "smtpPw");
  open();
  ASSERT_TRUE(waitShown());
  EXPECT_EQ(window->Text3->text(), "Over TLS");
  // The server's log confirms that the session was encrypted; the message alone would also arrive
  // over a plain connection.
  EXPECT_TRUE(pop.log().contains("TLS"));

  window->ReplyBtnClick();
  EXPECT_EQ(window->CMBTOADR->currentText(), "Bob <bob@example.test>");
  send();
  EXPECT_EQ(noticeTexts(), QStringList{kSent});
  ASSERT_EQ(smtp.received().size(), 1);
  EXPECT_EQ(rcptOf(smtp.received()[0]), "bob@example.test");
}

// ------------------------------------------------------------------ sending

TEST_F(EMailWindow, ThreeAddressesAndTwoFilesGiveThreeZippedMessagesAndSixLogLines) {
  SmtpTestServer smtp;
  // The log exists before the window opens, so the test can see that sending adds to it and does
  // not overwrite it. This one line is why the counts below are 7 and not 6.
  testing_support::putFileBytes(folder.file("EMail.Log"), "an earlier line\n");
  openForSending(smtp);

  // The folder name has a dot as well. The zip's name comes from the first file in the list and
  // loses the file's extension, not the part after the folder's dot: "my.trip/beach.jpg" gives
  // "my.trip/beach.Zip".
  const QString photo = makeFile("my.trip/beach.jpg", QByteArray(70000, 'p'));
  const QString text = makeFile("my.trip/beach notes.txt", "notes");
  window->ListBox1->addItems({photo, text});
  window->CMBTOADR->setEditText("ann@example.test;Bob <bob@example.test>;cy@example.test");
  window->Text3->setText("Trip");
  window->Text4->setPlainText("Pictures attached.");
  send();

  // One notice for each address, because each address gets a message of its own.
  EXPECT_EQ(noticeTexts(), (QStringList{kSent, kSent, kSent}));
  for (const auto& m : notes->messages) EXPECT_EQ(m.caption, kCaption);
  const QString zip = files.filePath("my.trip/beach.Zip");
  EXPECT_EQ(window->Text5->text(), zip);
  const QList<QByteArray> received = smtp.received();
  ASSERT_EQ(received.size(), 3);
  const QStringList rcpts{"ann@example.test", "bob@example.test", "cy@example.test"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rcptOf(received[i]), rcpts[i]);
    const mail::ParsedMessage m = mail::parseMessage(received[i]);
    EXPECT_EQ(m.subject, "Trip");
    EXPECT_EQ(m.fromAddress, "alice@example.test");  // the account's SMTP user sends
    EXPECT_TRUE(m.text.contains("Pictures attached."));
    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].fileName, "beach.Zip");
    // listZip() reads from a path, so the attachment is written out first, under a separate name
    // for each message.
    const QString copy = files.filePath(QStringLiteral("copy%1.zip").arg(i));
    testing_support::putFileBytes(copy, m.attachments[0].data);
    const auto listed = ziparchive::listZip(copy);
    ASSERT_EQ(listed.entries.size(), 2u);
    EXPECT_EQ(listed.entries[0].name, "beach.jpg");
    EXPECT_EQ(listed.entries[1].name, "beach notes.txt");
  }
  // The label repeats the To text as it was typed, after a leading space.
  EXPECT_EQ(window->Label7->text(), " EMail Sent To - ann@example.test;Bob <bob@example.test>;cy@example.test");
  // A sent message is listed under the display name when the address has one ("Bob"), otherwise
  // under the address itself. The last field is empty, as a sent message has no number in a
  // mailbox.
  EXPECT_EQ(childTexts(child(accountNode(0), "Sent Messages")),
            (QStringList{"ann@example.test | Trip | ", "Bob | Trip | ", "cy@example.test | Trip | "}));

  // One log line per file and address, the list's own paths.
  ASSERT_EQ(window->ListBox2->count(), 7);
  QStringList expected;
  // The files are the outer loop: photo to ann, Bob and cy, then the notes to the same three,
  // which makes 2 x 3 = 6 lines. Just the beginning of each line is built, since more may follow
  // the last " - ".
  for (const QString& f : {photo, text})
    for (const char* a : {"ann@example.test", "Bob <bob@example.test>", "cy@example.test"})
      expected << f + " - " + a + " - ";
  // Entry 0 of the list is the earlier line, so the new ones start at 1.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(window->ListBox2->item(i + 1)->text().startsWith(expected[i])) << i;
  // The file on disk is read after the window has closed and the pending events have run.
  // SkipEmptyParts drops the empty piece behind the last line break, which would otherwise count
  // as a line.
  window->close();
  QCoreApplication::processEvents();
  const QStringList log = QString::fromUtf8(testing_support::fileBytes(folder.file("EMail.Log"))).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(log.size(), 7);
  EXPECT_EQ(log[0], "an earlier line");
}

TEST_F(EMailWindow, OmitZipAnEmptyToAndHeaderValuesThatTryToAddHeaders) {
  SmtpTestServer smtp;
  openForSending(smtp);

  const QString a = makeFile("a.jpg", "AAAA");
  const QString b = makeFile("b.txt", "BB");
  window->ListBox1->addItems({a, b});
  // Without zipping, each file travels as an attachment under its own name and no zip is written
  // next to it, which is checked below.
  window->CHKOMITZIP->setChecked(true);
  // The trailing semicolon leaves an empty second address. It is skipped without a notice, so one
  // message goes out.
  window->CMBTOADR->setEditText("ann@example.test;");
  // Passed on as it is, the line break would end the Subject after "Two" and make the rest a
  // header of its own. The check looks for "Bcc:" at the start of a line, so the words may still
  // stand inside the subject.
  window->Text3->setText("Two\r\nBcc: evil@example.test");
  send();
  ASSERT_EQ(smtp.received().size(), 1);
  const QByteArray raw = smtp.received()[0];
  EXPECT_FALSE(raw.contains("\nBcc:"));
  EXPECT_EQ(rcptOf(raw), "ann@example.test");
  const mail::ParsedMessage m = mail::parseMessage(raw);
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[0].fileName, "a.jpg");
  EXPECT_EQ(m.attachments[1].data, "BB");
  EXPECT_TRUE(QDir(files.path()).entryList({"*.Zip", "*.zip"}).isEmpty());
  // One address times two files gives two log lines.
  EXPECT_EQ(window->ListBox2->count(), 2);

  // An empty To sends nothing, says nothing and logs nothing.
  notes->messages.clear();
  window->CMBTOADR->setEditText(" ");
  // send() still returns here, because sendFinished is emitted even when there is nobody to send
  // to.
  send();
  EXPECT_EQ(smtp.received().size(), 1);
  EXPECT_TRUE(notes->messages.empty());
  EXPECT_EQ(window->ListBox2->count(), 2);

  // An address with a line break in it is refused, not split into headers.
  window->CMBTOADR->setEditText("ann@example.test\r\nBcc: evil@example.test");
  send();
  EXPECT_EQ(smtp.received().size(), 1);
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_TRUE(notes->messages[0].text.startsWith("         Message not Sent to "));
}

TEST_F(EMailWindow, AFailedSendIsToldAndTheLogKeepsWhatWasSent) {
  SmtpTestServer smtp;
  openForSending(smtp);
  const QString a = makeFile("a.jpg", "AAAA");
  window->ListBox1->addItem(a);
  window->CHKOMITZIP->setChecked(true);
  // The bad address stands in the middle. Sending goes in order and stops at the first failure:
  // ann gets the message, the second address is refused and cy is not tried. Hence one message
  // received, two notices, one log line and one entry under Sent Messages.
  window->CMBTOADR->setEditText("ann@example.test;not an address;cy@example.test");
  send();
  EXPECT_EQ(smtp.received().size(), 1);
  ASSERT_EQ(notes->messages.size(), 2u);
  EXPECT_EQ(notes->messages[0].text, kSent);
  EXPECT_TRUE(notes->messages[1].text.startsWith("         Message not Sent to not an address. "));
  ASSERT_EQ(window->ListBox2->count(), 1);
  EXPECT_TRUE(window->ListBox2->item(0)->text().startsWith(a + " - ann@example.test - "));
  EXPECT_EQ(childTexts(child(accountNode(0), "Sent Messages")).size(), 1);
  // A failure has to leave Send usable, so that the user can correct the address and try again.
  EXPECT_TRUE(window->SendBtn->isEnabled());
}

// A zip made for a message never takes the place of a file unasked: its
// default name moves on to a free one; a name the user gave serves every
// message after, and a file of that name is replaced only on Yes.
TEST_F(EMailWindow, AZipTakesTheNameOfAFileOnlyWhenTheUserSaysSo) {
  SmtpTestServer smtp;
  openForSending(smtp);
  // A file without an extension gives the default name "notes.Zip", which the next file already
  // has, so the zip has to become "notes (2).Zip".
  const QString photo = makeFile("notes", "no extension");
  const QString theirs = makeFile("notes.Zip", "the user's own file");
  window->ListBox1->addItem(photo);
  window->CMBTOADR->setEditText("ann@example.test");
  send();
  EXPECT_EQ(noticeTexts(), QStringList{kSent});
  ASSERT_EQ(smtp.received().size(), 1);
  ASSERT_EQ(mail::parseMessage(smtp.received()[0]).attachments.size(), 1u);
  EXPECT_EQ(mail::parseMessage(smtp.received()[0]).attachments[0].fileName, "notes (2).Zip");
  EXPECT_EQ(window->Text5->text(), files.filePath("notes (2).Zip"));
  EXPECT_EQ(testing_support::fileBytes(theirs), "the user's own file");
  // The attached file must be unchanged too: with no extension to replace, its name comes closest
  // to being taken for the zip's.
  EXPECT_EQ(testing_support::fileBytes(photo), "no extension");

  // A zip path of the user's choosing serves every message after.
  const QString chosen = files.filePath("chosen.Zip");
  // Typed rather than set: QLineEdit emits textEdited() for typing but not for setText(), so
  // typing is what can pass for the user's choice.
  testing_support::typeInto(window->Text5, chosen);
  // No file of the chosen name exists yet, so this send asks nothing. The next one finds the zip
  // made here and has to ask.
  send();
  EXPECT_EQ(smtp.received().size(), 2);
  EXPECT_EQ(ziparchive::listZip(chosen).entries.size(), 1u);
  notes->messages.clear();
  notes->answers = {notices::Answer::No};
  send();
  // After No nothing is sent: the count stays at 2, and the question is the one notice recorded,
  // with no failure notice behind it.
  EXPECT_EQ(smtp.received().size(), 2);
  EXPECT_EQ(noticeTexts(), QStringList{"Do You want to Replace the File - " + chosen + "?"});
  EXPECT_EQ(testing_support::fileBytes(theirs), "the user's own file");
}

// Forwarding a message whose zip came in by mail: the zip path box shows the
// received zip, and the outgoing zip must not take its place (nor ask to):
// it is named after the message's first attachment, in that file's folder,
// under a free name.
TEST_F(EMailWindow, ForwardingAReceivedZipLeavesItAsItCame) {
  const QString data = makeFile("in/data.csv", "1,2,3");
  const QString packed = files.filePath("report.Zip");
  work::SimpleControl control;
  // Makes a real zip to mail in, since its contents are expected to be found again in the outgoing
  // one. Its bytes are kept to show later that the received copy was not changed.
  ASSERT_TRUE(ziparchive::createZip(packed, {{data, {}}}, {}, control).ok);
  const QByteArray zipBytes = testing_support::fileBytes(packed);
  Pop3TestServer pop;
  pop.addUser("alice@example.test", "alicePw");
  // The order of the attachments matters: the text file comes first and gives the outgoing zip its
  // name, "report", which the received zip beside it already has.
  pop.deliver("alice@example.test", message("Zoe <zoe@example.test>", "Report", "see attached",
                                            {filePart("report.txt", "the report", "text/plain"),
                                             filePart("report.Zip", zipBytes, "application/zip")}));
  ASSERT_TRUE(pop.start()) << pop.error().toStdString();
  SmtpTestServer smtp;
  ASSERT_TRUE(smtp.start()) << smtp.error().toStdString();
  serverAccount("Alice", pop, "alice@example.test", "alicePw", smtp.port());
  open();
  ASSERT_TRUE(waitShown());
  const QString received = folder.file("EMailAttachments/report.Zip");
  ASSERT_EQ(window->Text5->text(), received);
  ASSERT_EQ(window->ListBox1->count(), 2);
  EXPECT_EQ(window->ListBox1->item(0)->text(), folder.file("EMailAttachments/report.txt"));

  QTest::mouseClick(window->ForwardBtn, Qt::LeftButton);
  testing_support::typeInto(window->CMBTOADR->lineEdit(), "ann@example.test");
  notes->messages.clear();
  // The button is pressed with the mouse here, so send() is not used and its pattern is repeated:
  // the spy first, and the count checked before waiting.
  QSignalSpy done(window.data(), &TEMail2::sendFinished);
  QTest::mouseClick(window->SendBtn, Qt::LeftButton);
  ASSERT_TRUE(done.count() > 0 || done.wait(30000));
  EXPECT_EQ(noticeTexts(), QStringList{kSent});
  EXPECT_EQ(testing_support::fileBytes(received), zipBytes);
  const QString outgoing = folder.file("EMailAttachments/report (2).Zip");
  EXPECT_EQ(window->Text5->text(), outgoing);
  ASSERT_EQ(smtp.received().size(), 1);
  const mail::ParsedMessage sent = mail::parseMessage(smtp.received()[0]);
  ASSERT_EQ(sent.attachments.size(), 1u);
  EXPECT_EQ(sent.attachments[0].fileName, "report (2).Zip");
  const auto listed = ziparchive::listZip(outgoing);
  // The received zip is not packed inside the new one. Its entry data.csv stands next to
  // report.txt, so the outgoing zip holds two plain files.
  ASSERT_EQ(listed.entries.size(), 2u);
  EXPECT_EQ(listed.entries[0].name, "report.txt");
  EXPECT_EQ(listed.entries[1].name, "data.csv");
}

TEST_F(EMailWindow, WithoutAccountsTheSetupMessageOpensTheAccountsDialog) {
  // The setup message opens this global dialog, so it must exist before the window does.
  EMailCfg1 = new TEMailCfg1;
  open();
  // open() comes back even with no account, so mailLoaded is emitted in that case too.
  EXPECT_EQ(noticeTexts(), QStringList{"         You must Setup Incoming and Outgoing Mail Data."});
  EXPECT_EQ(notes->messages[0].caption, kCaption);
  EXPECT_TRUE(EMailCfg1->isVisible());
  delete EMailCfg1;

  // The To box's list: Enter adds a new address once, Add All joins the list.
  window->CMBTOADR->setEditText("ann@example.test");
  window->CMBTOADREnter();
  window->CMBTOADR->setEditText("ANN@example.test");
  window->CMBTOADREnter();
  window->CMBTOADR->addItem("bob@example.test");
  // The second Enter adds nothing, because addresses are compared without regard to case; with bob
  // added directly, two entries remain.
  EXPECT_EQ(window->CMBTOADR->count(), 2);
  window->CMBTOADR->setEditText("bob@example.test");
  window->AllToBtnClick();
  // Add All keeps the typed address in front and appends the list entries not yet there, so bob,
  // who is in both, appears once.
  EXPECT_EQ(window->CMBTOADR->currentText(), "bob@example.test;ann@example.test");
  EXPECT_EQ(window->ParseToAddresses("ANN@EXAMPLE.TEST"), 2);

  // Forward keeps the message and empties the To box.
  window->Text3->setText("Fwd me");
  window->ForwardBtnClick();
  EXPECT_EQ(window->CMBTOADR->currentText(), "");
  EXPECT_EQ(window->Text3->text(), "Fwd me");
  EXPECT_TRUE(window->SRModeBtn->isChecked());
}

// The last message is still being fetched when the user turns to Send Mode
// and writes: when it comes, what they typed stays, and so does the file
// they attached; Send sends their message.
TEST_F(EMailWindow, AMessageFetchedLateLeavesWhatTheUserWrites) {
  Pop3TestServer pop;
  pop.addUser("bob@example.test", "bobPw");
  pop.deliver("bob@example.test", message("Zoe <zoe@example.test>", "Holiday", "the pictures are coming"));
  ASSERT_TRUE(pop.start()) << pop.error().toStdString();
  SmtpTestServer smtp;
  ASSERT_TRUE(smtp.start()) << smtp.error().toStdString();
  serverAccount("Bob", pop, "bob@example.test", "bobPw", smtp.port());

  open();
  // The whole test rests on this. open() returns when the listing is done, and the fetch of the
  // last message has to be running still; otherwise the typing below would not overlap with it.
  ASSERT_TRUE(window->busy()) << "the last message is no longer being fetched";
  QTest::mouseClick(window->SRModeBtn, Qt::LeftButton);
  ASSERT_EQ(window->SRModeBtn->text(), "Send Mode");
  QLineEdit* to = window->CMBTOADR->lineEdit();
  to->setFocus();
  QTest::keyClicks(to, "cy@example.org");
  window->Text3->setFocus();
  QTest::keyClicks(window->Text3, "Pictures");
  window->Text4->setFocus();
  QTest::keyClicks(window->Text4, "Here they are.");
  const QString picture = makeFile("beach.jpg", "picture bytes");
  // The name the file dialog will return; it has to be set before the button asks for it.
  notes->fileNames = {picture};
  QTest::mouseClick(window->OpenAttBtn, Qt::LeftButton);
  ASSERT_EQ(window->ListBox1->count(), 1);

  // The spy starts here, so the fetched message must not have come in during the typing above. The
  // four checks after it then compare the fields with what the user entered.
  ASSERT_TRUE(waitShown());
  EXPECT_EQ(window->CMBTOADR->currentText(), "cy@example.org");
  EXPECT_EQ(window->Text3->text(), "Pictures");
  EXPECT_EQ(window->Text4->toPlainText(), "Here they are.");
  EXPECT_EQ(window->ListBox1->count(), 1);

  send();
  const QList<QByteArray> sent = smtp.received();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(rcptOf(sent[0]), "cy@example.org");
  EXPECT_TRUE(sent[0].contains("Subject: Pictures")) << sent[0].left(600).toStdString();
  // The file goes zipped, under its own name.
  EXPECT_TRUE(sent[0].contains("filename=") && sent[0].contains("beach")) << sent[0].left(2000).toStdString();
}

// The address book, opened with the window's Contacts button, adds its
// address to the To addresses the user typed: Select (the address typed in
// the book) and a double-click on a line alike, whatever the To box's
// drop-down list holds. Select also offers the address in that list.
TEST_F(EMailWindow, TheAddressBookAddsToTheTypedAddresses) {
  AccountRow r;
  r.name = "Sender";
  r.popPort = testing_support::freePort();  // nothing to receive
  r.popUser = r.smtpUser = r.email = "alice@example.test";
  r.smtpPort = testing_support::freePort();
  addAccount(r);
  // The book's single line. It is written before the book is made, and the double-click below
  // relies on there being exactly one.
  testing_support::putFileBytes(folder.file("MailAddr.MLS"), "Cy | cy@example.org\n");
  RegisterMailWindows();
  TMailAddr1 book;  // made at start-up
  MailAddr1 = &book;
  // Runs on an early return from an ASSERT as well. Being declared after the book, it runs before
  // the book is destroyed, so the global pointer and the openers are gone before the object they
  // lead to.
  const auto unregister = qScopeGuard([] {
    MailAddr1 = nullptr;
    windows::removeOpener<windows::AddressBookRequest>();
    windows::removeOpener<windows::EMailRequest>();
  });

  struct Case {
    const char* name;
    QString typed;   // keys into the To box
    bool enter;      // confirmed with Enter: the To box's list offers it
    QString to;      // the To text afterwards
    QStringList listAfterSelect;
  };
  // Expected results for both ways of picking. With an empty box the address stands alone, without
  // a leading semicolon; otherwise it is appended after one. The drop-down list can be empty
  // although addresses were typed, because typing without Enter does not fill it.
  const Case cases[] = {
      {"empty To box", "", false, "cy@example.org", {"cy@example.org"}},
      {"typed, nothing in the list", "ann@example.org;bob@example.org", false,
       "ann@example.org;bob@example.org;cy@example.org", {"cy@example.org"}},
      {"typed, the list offers it", "dan@example.org", true, "dan@example.org;cy@example.org",
       {"dan@example.org", "cy@example.org"}},
  };
  for (const Case& c : cases) {
    // Each case runs twice with a new window, so that nothing typed or listed in the first run is
    // left for the second.
    for (const bool select : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (select ? ", Select" : ", double-click"));
      open(QLatin1Char('S'));
      QLineEdit* to = window->CMBTOADR->lineEdit();
      to->setFocus();
      QTest::keyClicks(to, c.typed);
      if (c.enter) QTest::keyClick(to, Qt::Key_Return);
      QTest::mouseClick(window->AddrBtn, Qt::LeftButton);
      ASSERT_TRUE(book.isVisible());
      if (select) {
        book.Text2->clear();
        QTest::keyClicks(book.Text2, "cy@example.org");
        QTest::mouseClick(book.SelectBtn, Qt::LeftButton);
      } else {
        ASSERT_EQ(book.ListBox1->count(), 1);
        QWidget* lines = book.ListBox1->viewport();
        // The list lays its items out on a later turn of the event loop.
        ASSERT_TRUE(waitUntil([&] { return !book.ListBox1->visualItemRect(book.ListBox1->item(0)).isEmpty(); }));
        const QPoint at = book.ListBox1->visualItemRect(book.ListBox1->item(0)).center();
        // As the window system delivers a double-click: a click, then the second press.
        QTest::mouseClick(lines, Qt::LeftButton, {}, at);
        QTest::mouseDClick(lines, Qt::LeftButton, {}, at);
      }
      EXPECT_EQ(window->CMBTOADR->currentText(), c.to);
      QStringList list;
      for (int i = 0; i < window->CMBTOADR->count(); ++i) list << window->CMBTOADR->itemText(i);
      const QStringList typedList = c.enter ? QStringList{c.typed} : QStringList{};
      // Picking with Select puts the address into the list as well; a double-click leaves the list
      // as it was. In the third case that means two entries after Select and one after a
      // double-click.
      EXPECT_EQ(list, select ? c.listAfterSelect : typedList);
      // The book lives through all the runs, so it is hidden to make the next visibility check
      // mean something. The window is deleted because open() overwrites the pointer and the old
      // one would otherwise be lost.
      book.hide();
      delete window.data();
    }
  }
}

// Needs neither server nor window: a message is parsed from text and given to the browser
// directly. The page refers to a stylesheet, a script, a remote picture, two local paths and one
// picture that travels in the message.
TEST(MessageBrowser, ShowsOnlyTheMessagesOwnPicturesAndRunsNothing) {
  // The unusual size of 3 by 2 identifies the picture again after it has gone through PNG, base64
  // and the parser.
  QImage pic(3, 2, QImage::Format_RGB32);
  pic.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  pic.save(&buffer, "PNG");
  const QByteArray raw =
      "From: a@x.test\r\nSubject: Page\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"r\"\r\n\r\n"
      "--r\r\nContent-Type: text/html\r\n\r\n<html><head><link rel=stylesheet href=\"http://127.0.0.1:9/s.css\">"
      "<script>document.write('ran')</script></head><body><p>Hello</p>"
      "<img src=\"http://127.0.0.1:9/track.png\"><img src=\"file:///etc/hostname\"><img src=\"/etc/hostname\">"
      "<img src=\"cid:pic@x.test\"></body></html>\r\n"
      "--r\r\nContent-Type: image/png\r\nContent-ID: <pic@x.test>\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      png.toBase64() + "\r\n--r--\r\n";
  const mail::ParsedMessage m = mail::parseMessage(raw);
  MessageBrowser browser;
  browser.resize(400, 300);
  browser.show();
  browser.showMessage(&m, m.html, true);
  // Lets the browser lay out and paint the page, so that its requests for pictures have been made
  // before they are checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(browser.toPlainText().contains("Hello"));
  // The word stands nowhere but in the script, so finding it would mean that the script had run or
  // that its source was shown as text.
  EXPECT_FALSE(browser.toPlainText().contains("ran"));
  EXPECT_TRUE(browser.requested().contains("cid:pic@x.test"));
  // requested() records what the page asked for, whether or not it was given. The remote picture
  // is in it, and the loop at the end shows that the answer is an invalid QVariant.
  EXPECT_TRUE(browser.requested().contains("http://127.0.0.1:9/track.png"));
  const QVariant shown = browser.document()->resource(QTextDocument::ImageResource, QUrl("cid:pic@x.test"));
  EXPECT_EQ(shown.value<QImage>().size(), QSize(3, 2));
  for (const char* other : {"http://127.0.0.1:9/track.png", "file:///etc/hostname", "/etc/hostname"})
    EXPECT_FALSE(browser.loadResource(QTextDocument::ImageResource, QUrl(other)).isValid()) << other;
}
