/*
 * Runs a POP3 client against live test servers and checks what it returns, which kind of error it
 * reports and what the server still stores afterwards. Most tests share one unencrypted server,
 * filled before it starts; the tests that delete have mailboxes of their own, so they do not
 * disturb the others. Calls take a control object, through which progress is read back and a stop
 * is requested. Deletions are only marked during a session and take effect when it ends, so a
 * session is closed before the server's store is counted.
 */
#include "platform/mail/MimeMessage.h"
#include "platform/mail/Pop3Session.h"

#include "MailServers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mail;
using namespace testing_support;

namespace {

// Builds a complete message, headers, blank line and body. The Message-ID comes from the hash of
// the subject, so a message gets the same one in every place that builds it with that subject. All
// values go into one arg() call, which fills the places in a single pass: a "%2" inside a value
// would stay as text.
QByteArray fixture(const QString& from, const QString& subject, const QString& date, const QString& body) {
  return QStringLiteral("From: %1\nTo: someone@example.test\nSubject: %2\nDate: %3\nMessage-ID: <%4@example.test>\n"
                        "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n%5\n")
      .arg(from, subject, date, QString::number(qHash(subject)), body)
      .toUtf8();
}

// One server for the suite (tests run one per process under ctest, all in one otherwise).
class Pop3Plain : public ::testing::Test {
 protected:
  // Bob gets an account but no mail, for the empty mailbox. Alice's three messages are counted and
  // read by several tests, so no test may delete from her mailbox. Everything is delivered before
  // start(), and a server that fails to start reports its own error here.
  static void SetUpTestSuite() {
    server = new Pop3TestServer;
    server->addUser("alice@example.test", "alicepw");
    server->addUser("bob@example.test", "bobpw");
    server->deliver("alice@example.test",
                    fixture("Bob Smith <bob@example.test>", "First", "Mon, 13 Nov 2023 09:00:00 +0100", "one"));
    server->deliver("alice@example.test", fixture("=?utf-8?q?Ren=C3=A9e?= <renee@example.test>",
                                                  "=?utf-8?b?R3LDvMOfZQ==?=", "Tue, 14 Nov 2023 10:30:00 +0000", "two"));
    server->deliver("alice@example.test",
                    fixture("carol@example.test", "Third", "Wed, 15 Nov 2023 23:59:59 -0500", "three"));
    server->addUser("dora@example.test", "dorapw");  // for the delete test alone
    for (const char* s : {"d1", "d2", "d3"})
      server->deliver("dora@example.test", fixture("x@example.test", s, "Mon, 13 Nov 2023 09:00:00 +0100", s));
    server->addUser("erin@example.test", "erinpw");  // for the stopped command alone
    for (const char* s : {"e1", "e2"})
      server->deliver("erin@example.test", fixture("x@example.test", s, "Mon, 13 Nov 2023 09:00:00 +0100", s));
    ASSERT_TRUE(server->start()) << server->error().toStdString();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static Pop3TestServer* server;
  // A new one for each test, as it belongs to the fixture object: a cancel in one test does not
  // stop the next.
  work::SimpleControl control;
};
Pop3TestServer* Pop3Plain::server = nullptr;

// Says stop from its second question on: the request comes in while a
// command is already under way.
class StopOnceStarted : public work::Control {
 public:
  bool cancelled() const override { return ++asked_ > 1; }
  void progress(qint64, qint64, const QString&) override {}

 private:
  // Mutable because cancelled() is const and still has to count its calls: the first answer is
  // false, every later one true.
  mutable int asked_ = 0;
};

}  // namespace

TEST_F(Pop3Plain, ListsTheHeadersOfEachAccountAndAnEmptyMailbox) {
  Pop3Session alice(server->account("alice@example.test"));
  std::vector<int> seen;
  auto list = alice.listHeaders(control, [&](const MessageSummary& s) { seen.push_back(s.number); });
  ASSERT_TRUE(list) << list.error().message.toStdString();
  const auto& m = list.value();
  ASSERT_EQ(m.size(), 3u);
  // The callback has to run once for each message, in mailbox order, and the progress count is in
  // messages here.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(control.done(), 3);
  EXPECT_EQ(m[0].from, "Bob Smith <bob@example.test>");
  EXPECT_EQ(m[0].fromAddress, "bob@example.test");
  EXPECT_EQ(m[0].subject, "First");
  // The zone in the header has to be applied: 09:00 at +0100 is 08:00 UTC. Comparing in UTC keeps
  // the result independent of the machine's own time zone.
  EXPECT_EQ(m[0].date.toUTC(), QDateTime(QDate(2023, 11, 13), QTime(8, 0), Qt::UTC));
  // Names and subjects arrive as encoded words, one in the "q" form and one in the "b" form, and
  // have to come out as plain text.
  EXPECT_EQ(m[1].from, QStringLiteral("Renée <renee@example.test>"));
  EXPECT_EQ(m[1].subject, QStringLiteral("Grüße"));
  EXPECT_EQ(m[2].subject, "Third");
  EXPECT_EQ(m[2].number, 3);
  for (const auto& s : m) {
    EXPECT_FALSE(s.uid.isEmpty());
    EXPECT_GT(s.size, 100);
  }
  EXPECT_NE(m[0].uid, m[1].uid);

  Pop3Session bob(server->account("bob@example.test"));
  // An empty mailbox is a success with an empty list, not an error. The callback is optional, so
  // it is left out here.
  auto empty = bob.listHeaders(control);
  ASSERT_TRUE(empty) << empty.error().message.toStdString();
  EXPECT_TRUE(empty.value().empty());
}

TEST_F(Pop3Plain, RetrievesByUniqueIdAndReportsAMessageThatIsGone) {
  Pop3Session alice(server->account("alice@example.test"));
  auto list = alice.list(control);
  ASSERT_TRUE(list);
  const MessageEntry second = list.value().at(1);
  // A wrong number hint does not matter: the uid decides.
  auto raw = alice.retrieve({second.uid, 3}, control);
  ASSERT_TRUE(raw) << raw.error().message.toStdString();
  EXPECT_EQ(parseMessage(raw.value()).text.trimmed(), "two");
  // For a retrieved message the progress counts bytes, unlike the listing, which counts messages.
  EXPECT_EQ(control.done(), raw.value().size());

  // Number 1 does exist in this mailbox. An unknown uid must still end in NotFound and must not
  // fall back to the message the number points at.
  auto gone = alice.retrieve({"no-such-uid", 1}, control);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, ErrorKind::NotFound);

  Pop3Session limited(server->account("alice@example.test"));
  // The listing test shows that each of alice's messages is larger than 100 bytes, so a limit of
  // 50 refuses any of them. A second session is used so that the limit does not affect the first.
  limited.setMessageLimit(50);
  auto big = limited.retrieve({second.uid, 2}, control);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().kind, ErrorKind::TooLarge);
  // The session stays usable after a message was refused as too large.
  EXPECT_TRUE(limited.headers(1, control));
}

TEST_F(Pop3Plain, DeletesTheMessageItsUidNamesAfterNumbersShifted) {
  const QString user = "dora@example.test";

  Pop3Session window(server->account(user));
  auto listed = window.listHeaders(control);
  ASSERT_TRUE(listed) << listed.error().message.toStdString();
  const MessageSummary third = listed.value().at(2);  // number 3 in this session
  // Ends the session but keeps the object, as a window would that holds its list while offline.
  // The later remove() on the same object has to connect again by itself.
  window.close();

  {  // Meanwhile another client deletes the first message: "d3" is now number 2.
    Pop3Session other(server->account(user));
    auto first = other.list(control);
    ASSERT_TRUE(first);
    // There is no close() here: leaving the block destroys the session, and that has to commit the
    // deletion as well. Otherwise "d1" would still be stored and the count at the end would be 2,
    // not 1.
    ASSERT_TRUE(other.remove({first.value().at(0).uid, 1}, control));
  }

  // The number passed is the old 3, but only two messages are left and "d3" is now number 2. Only
  // looking up the uid in the new session finds the right one.
  ASSERT_TRUE(window.remove({third.uid, third.number}, control));
  window.close();  // QUIT: the server now removes it

  Pop3Session again(server->account(user));
  auto left = again.listHeaders(control);
  ASSERT_TRUE(left);
  ASSERT_EQ(left.value().size(), 1u);
  EXPECT_EQ(left.value()[0].subject, "d2");
  // Asks the server's own store, so the check does not rest on what a client session reports.
  EXPECT_EQ(server->storedCount(user), 1);

  // Deleting it twice, or a message never there, deletes nothing.
  auto twice = again.remove({third.uid, 2}, control);
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().kind, ErrorKind::NotFound);
  // Without a uid nothing may be deleted, although number 1 is a valid message at this point
  // ("d2").
  EXPECT_FALSE(again.remove({QString(), 1}, control));
}

TEST_F(Pop3Plain, ErrorsSayWhatWentWrong) {
  // A port that accepts connections but never says a word.
  const int mute = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the system picks a free one at bind(), and getsockname() reads it back
  // into the same structure.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Nothing ever calls accept(). The system completes connections from the backlog on its own, so
  // a client gets through and then waits for a greeting that does not come.
  ASSERT_EQ(::listen(mute, 4), 0);
  ::getsockname(mute, reinterpret_cast<sockaddr*>(&a), &len);

  Server down = server->account("alice@example.test");
  down.port = freePort();
  // After a failed login dovecot delays every login from the same address
  // for seconds: the wrong password goes to a server of its own.
  Pop3TestServer strict;
  strict.addUser("alice@example.test", "alicepw");
  ASSERT_TRUE(strict.start()) << strict.error().toStdString();
  Server wrongPassword = strict.account("alice@example.test");
  wrongPassword.password = "nope";
  Server silent = server->account("alice@example.test");
  silent.port = ntohs(a.sin_port);
  // One second is enough to run into the timeout and keeps the test short.
  silent.timeoutSeconds = 1;
  Server badHost = server->account("alice@example.test");
  // The slash and the question mark cannot be part of a host name. The settings have to be refused
  // as they are, not cut down to the part before the slash.
  badHost.host = "127.0.0.1/evil?";
  struct Case {
    const char* name;
    Server server;
    ErrorKind kind;
    // A piece of text the message has to contain, so that it names the cause and not just the
    // kind; for a server that is down, its address and port.
    QString mentions;
  };
  const Case cases[] = {
      {"server down", down, ErrorKind::ServerDown, QStringLiteral("127.0.0.1:%1").arg(down.port)},
      {"wrong password", wrongPassword, ErrorKind::Login, "user name or password"},
      {"silent server", silent, ErrorKind::Timeout, "did not answer"},
      {"bad host", badHost, ErrorKind::BadSettings, "not valid"},
  };
  for (const Case& c : cases) {
    // A new session for each case, so that a failed connection cannot influence the next one.
    Pop3Session s(c.server);
    auto r = s.listHeaders(control);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().kind, c.kind) << c.name << ": " << r.error().message.toStdString();
    EXPECT_TRUE(r.error().message.contains(c.mentions)) << c.name << ": " << r.error().message.toStdString();
  }
  ::close(mute);
}

TEST_F(Pop3Plain, StopsWhenCancelled) {
  Pop3Session alice(server->account("alice@example.test"));
  int seen = 0;
  auto r = alice.listHeaders(control, [&](const MessageSummary&) {
    // The stop is requested from inside the callback. That seen stays at 1 shows the control is
    // asked again before the next message is reported, although two more are waiting.
    if (++seen == 1) control.cancel();
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ(seen, 1);
}

// A stop that arrives during a command must not drop the connection
// uncommitted: the deletion the user was told about would silently return.
TEST_F(Pop3Plain, AStopDuringACommandKeepsTheMarkedDeletion) {
  const QString user = "erin@example.test";
  Pop3Session session(server->account(user));
  auto listed = session.list(control);
  ASSERT_TRUE(listed) << listed.error().message.toStdString();
  ASSERT_EQ(listed.value().size(), 2u);
  // Only marks the message; the server removes it when the session ends properly. Until then a
  // dropped connection would bring it back.
  ASSERT_TRUE(session.remove({listed.value()[0].uid, 1}, control));
  // Its first answer lets the next command begin, and the following ones ask to stop while it
  // runs. The result of that retrieve is ignored, since only the deletion matters here.
  StopOnceStarted stop;
  (void)session.retrieve({listed.value()[1].uid, 2}, stop);
  // Ends the session in the regular way, which is possible only if the stopped command left the
  // connection usable. Of the two messages one is then left.
  session.close();
  EXPECT_EQ(server->storedCount(user), 1);
}

TEST(Pop3Tls, ConnectsOnlyWithATrustedCertificate) {
  Pop3TestServer tls({.tls = true});
  tls.addUser("alice@example.test", "alicepw");
  tls.deliver("alice@example.test", fixture("b@example.test", "Secret", "Mon, 13 Nov 2023 09:00:00 +0100", "x"));
  ASSERT_TRUE(tls.start()) << tls.error().toStdString();
  Pop3TestServer plain;
  plain.addUser("alice@example.test", "alicepw");
  ASSERT_TRUE(plain.start()) << plain.error().toStdString();

  // Takes the settings by value and clears the certificate authority file in the copy, so the test
  // server's certificate can no longer be verified.
  auto untrusted = [](Server s) {
    s.caFile.clear();
    return s;
  };
  struct Case {
    const char* name;
    Server server;
    ErrorKind kind;
  };
  // ErrorKind::None stands for success. "As offered" encrypts when the server can and goes on
  // without encryption when it cannot. A certificate that fails the check is a different matter:
  // it has to end in an error, not in an unencrypted login. With STLS required, a server that does
  // not offer it is an error too.
  const Case cases[] = {
      {"TLS from the start", tls.account("alice@example.test", Security::Tls), ErrorKind::None},
      {"STLS required", tls.account("alice@example.test", Security::StartTls), ErrorKind::None},
      {"STLS as offered", tls.account("alice@example.test", Security::Auto), ErrorKind::None},
      {"untrusted, TLS", untrusted(tls.account("alice@example.test", Security::Tls)), ErrorKind::Tls},
      {"untrusted, STLS as offered", untrusted(tls.account("alice@example.test", Security::Auto)), ErrorKind::Tls},
      {"STLS required, not offered", plain.account("alice@example.test", Security::StartTls), ErrorKind::Tls},
      {"nothing offered", plain.account("alice@example.test", Security::Auto), ErrorKind::None},
  };
  for (const Case& c : cases) {
    work::SimpleControl control;
    Pop3Session s(c.server);
    auto r = s.listHeaders(control);
    EXPECT_EQ(r.error().kind, c.kind) << c.name << ": " << r.error().message.toStdString();
    // Only the TLS server holds a message. The plain one has an empty mailbox, where at(0) would
    // throw.
    if (r && c.server.port == tls.port()) {
      EXPECT_EQ(r.value().at(0).subject, "Secret") << c.name;
    }
  }
  // The three sessions that worked were all encrypted ("as offered" too).
  EXPECT_EQ(tls.log().count(QRegularExpression("Login: .*TLS")), 3) << tls.log().toStdString();
}
