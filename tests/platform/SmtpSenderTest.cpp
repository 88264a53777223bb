/*
 * Sends mail to test servers and builds messages without sending, then checks what arrived or why
 * it was refused. The sending tests pass a server's account, a Draft and a control to sendToEach,
 * then compare its SendReport with the raw messages the server received. The header test calls
 * OutgoingMessage::prepare itself and asks the result for the bytes or headers of one recipient.
 * Attachments are real files in temporary folders, which must exist until the message has been
 * built and sent.
 */
#include "platform/mail/MimeMessage.h"
#include "platform/mail/OutgoingMessage.h"
#include "platform/mail/SmtpSender.h"

#include "MailServers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace mail;
using namespace testing_support;

namespace {

// The file is closed, and so flushed, when f goes out of scope, before the caller can use the
// path. A failed open is recorded, but the path is still returned.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return f.fileName();
}

// The header block of a raw message, unfolded, one header per entry.
QStringList headerLines(const QByteArray& raw) {
  QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
  // A line break followed by a space or tab continues a header, so "Subject: a\r\n b" becomes the
  // single entry "Subject: a b". Each entry then starts where a header starts.
  head.replace("\r\n ", " ").replace("\r\n\t", " ");
  return QString::fromUtf8(head).split("\r\n");
}

QByteArray binaryBytes(int n) {
  QByteArray b(n, 0);
  // 31 shares no factor with 256, so every run of 256 bytes holds each value once, NUL, CR and LF
  // included; the first bytes are 7, 38, 69. At the largest size used here, 8 << 20, the product
  // stays near 260 million and fits an int.
  for (int i = 0; i < n; ++i) b[i] = char((i * 31 + 7) % 256);
  return b;
}

}  // namespace

TEST(SmtpSender, SendsOneMessageToEachAddressWithEveryFile) {
  SmtpTestServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  QTemporaryDir files;
  const QByteArray binary = binaryBytes(100000);
  // Bare line feeds, a leading dot and a line of 2000 characters each break a rule of SMTP
  // transport, so the file comes back equal only if it was encoded on the way.
  const QByteArray text = "line one\n.line starting with a dot\n" + QByteArray(2000, 'w') + "\n";
  Draft draft;
  draft.from = QStringLiteral("Zoë Sender <zoe@example.test>");
  draft.subject = QStringLiteral("Photos – été 2023, a subject long enough to be folded by the builder into lines");
  // A dot alone on a line ends the message in SMTP, so unescaped text would be cut before "fin".
  draft.text = QStringLiteral("Bonjour,\nvoilà les photos.\n.\nfin");
  draft.attachments = {writeFile(files, QStringLiteral("Plage été.jpg"), binary), writeFile(files, "notes.txt", text)};
  // The second entry has a display name: the To header must keep it, while the envelope takes the
  // bare address listed in envelopes.
  const QStringList to{"ann@example.test", "Bob <bob@example.test>", "cy@example.test"};

  work::SimpleControl control;
  QStringList heard;
  const SendReport report = sendToEach(server.account(), draft, to, control, [&](const QString& r) { heard << r; });
  ASSERT_TRUE(report.ok()) << report.error.message.toStdString() << report.error.detail.toStdString();
  EXPECT_EQ(report.sent, to);
  EXPECT_EQ(heard, to);
  // Progress covers the whole run and not one message: three messages with a 100000-byte file each
  // come to more than 300000.
  EXPECT_GT(control.total(), 3 * 100000);
  EXPECT_EQ(control.done(), control.total());

  const QList<QByteArray> received = server.received();
  ASSERT_EQ(received.size(), 3);
  const QStringList envelopes{"ann@example.test", "bob@example.test", "cy@example.test"};
  QSet<QString> ids;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QByteArray& raw = received[i];
    EXPECT_TRUE(raw.contains("X-MailFrom: zoe@example.test\r\n"));
    EXPECT_TRUE(raw.contains("X-RcptTo: " + envelopes[i].toUtf8() + "\r\n"));  // this address alone
    const ParsedMessage m = parseMessage(raw);
    EXPECT_EQ(m.from, draft.from);
    EXPECT_EQ(m.replyTo, draft.from);
    EXPECT_EQ(m.to, QStringList{to[i]});
    EXPECT_EQ(m.subject, draft.subject);
    EXPECT_TRUE(m.date.isValid());
    // Collected in a set, so a Message-ID used twice would leave fewer than three at the end.
    ids.insert(m.messageId);
    EXPECT_EQ(m.text, draft.text);
    ASSERT_EQ(m.attachments.size(), 2u);
    EXPECT_EQ(m.attachments[0].fileName, QStringLiteral("Plage été.jpg"));
    EXPECT_EQ(m.attachments[0].contentType, "image/jpeg");
    EXPECT_EQ(m.attachments[0].data, binary);
    EXPECT_EQ(m.attachments[1].fileName, "notes.txt");
    EXPECT_EQ(m.attachments[1].data, text);
    // SMTP wants CR LF and lines of at most 998 characters.
    for (const QByteArray& line : raw.split('\n')) {
      // Splitting at the line feed leaves the CR on the line: 998 characters and the CR make 999.
      EXPECT_LE(line.size(), 999);
      if (!line.isEmpty()) {
        EXPECT_TRUE(line.endsWith('\r'));
      }
    }
  }
  EXPECT_EQ(ids.size(), 3);
}

TEST(SmtpSender, HeaderValuesCannotAddHeaders) {
  Draft draft;
  draft.from = "Eve <eve@example.test>\r\nBcc: victim@example.test";
  // Holds all three forms of line break, CR LF, LF alone and CR alone, each followed by what would
  // be a header of its own.
  draft.subject = "Hello\r\nBcc: victim@example.test\nX-Injected: yes\rContent-Type: text/html";
  draft.text = "body";
  work::SimpleControl control;
  auto built = OutgoingMessage::prepare(draft, control);
  // The sender line with a header smuggled in is not one address.
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().kind, ErrorKind::BadAddress);

  // With the sender mended, prepare gets as far as the subject, which still has its breaks, and a
  // file name with a line feed in it.
  draft.from = "Eve <eve@example.test>";
  QTemporaryDir files;
  draft.attachments = {writeFile(files, "a\nX-Injected: yes.txt", "x")};
  built = OutgoingMessage::prepare(draft, control);
  ASSERT_TRUE(built) << built.error().message.toStdString();
  auto raw = built.value()->bytesFor("ann@example.test");
  ASSERT_TRUE(raw);
  for (const QString& line : headerLines(raw.value())) {
    EXPECT_FALSE(line.startsWith("Bcc", Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_FALSE(line.startsWith("X-Injected", Qt::CaseInsensitive)) << line.toStdString();
  }
  // The attachment's own Content-Type comes after the first blank line and is not counted, so a
  // second one here could only come from the subject.
  EXPECT_EQ(headerLines(raw.value()).filter(QRegularExpression("^Content-Type:", QRegularExpression::CaseInsensitiveOption)).size(), 1);
  const ParsedMessage m = parseMessage(raw.value());
  // Each break character turns into one space, so CR LF leaves two after "Hello" and the single LF
  // and CR leave one each. In the file name below the line feed is dropped instead.
  EXPECT_EQ(m.subject, "Hello  Bcc: victim@example.test X-Injected: yes Content-Type: text/html");
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].fileName, "aX-Injected: yes.txt");

  // A recipient must be exactly one address: a list, an empty string and anything after a line
  // break are refused, not trimmed to the part that would fit.
  for (const char* bad : {"ann@example.test\r\nBcc: victim@example.test", "ann@example.test, bob@example.test",
                          "not an address", "<ann@example.test>\r\n.\r\nMAIL FROM:<x@y>", ""}) {
    auto r = built.value()->headersFor(QString::fromUtf8(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().kind, ErrorKind::BadAddress) << bad;
  }
}

TEST(SmtpSender, StartTlsAndLogin) {
  SmtpTestServer tls({.tls = true, .user = "zoe@example.test", .password = "zoepw"});
  ASSERT_TRUE(tls.start()) << tls.error().toStdString();
  SmtpTestServer plain;
  ASSERT_TRUE(plain.start()) << plain.error().toStdString();
  // Takes the account by value, so each case changes a copy of its own.
  auto with = [](Server s, auto change) {
    change(s);
    return s;
  };
  struct Case {
    const char* name;
    Server server;
    ErrorKind kind;
  };
  // Without the CA file the certificate cannot be verified, and Auto must then fail with Tls
  // rather than go on unencrypted. StartTls must likewise fail when the server does not offer it.
  const Case cases[] = {
      {"STARTTLS required, login", tls.account(Security::StartTls), ErrorKind::None},
      {"STARTTLS as offered", tls.account(Security::Auto), ErrorKind::None},
      {"wrong password", with(tls.account(Security::StartTls), [](Server& s) { s.password = "nope"; }),
       ErrorKind::Login},
      {"untrusted certificate", with(tls.account(Security::Auto), [](Server& s) { s.caFile.clear(); }),
       ErrorKind::Tls},
      {"STARTTLS required, not offered", plain.account(Security::StartTls), ErrorKind::Tls},
      {"server down", with(plain.account(), [](Server& s) { s.port = freePort(); }), ErrorKind::ServerDown},
  };
  Draft draft{"zoe@example.test", {}, "s", "t", {}};
  for (const Case& c : cases) {
    work::SimpleControl control;
    const SendReport r = sendToEach(c.server, draft, {"ann@example.test"}, control);
    EXPECT_EQ(r.error.kind, c.kind) << c.name << ": " << r.error.message.toStdString();
    EXPECT_EQ(r.sent.size(), c.kind == ErrorKind::None ? 1 : 0) << c.name;
  }
  // Only the first two cases deliver. The wrong password and the unverified certificate must leave
  // nothing on this server.
  EXPECT_EQ(tls.received().size(), 2);
}

TEST(SmtpSender, StopsAtTheFirstFailureAndTellsWhatWasSent) {
  SmtpTestServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  work::SimpleControl control;
  Draft draft{"zoe@example.test", {}, "s", "t", {}};

  // The bad address is in the middle: the one before it stays sent, and the one after it is not
  // tried, so the server holds one message.
  SendReport r = sendToEach(server.account(), draft, {"ann@example.test", "not an address", "cy@example.test"}, control);
  EXPECT_EQ(r.sent, QStringList{"ann@example.test"});
  EXPECT_EQ(r.failedRecipient, "not an address");
  EXPECT_EQ(r.error.kind, ErrorKind::BadAddress);
  EXPECT_EQ(server.received().size(), 1);

  // A file that cannot be read fails the send before the first recipient, so nobody gets a message
  // lacking it.
  draft.attachments = {"/no/such/file.jpg"};
  r = sendToEach(server.account(), draft, {"ann@example.test"}, control);
  EXPECT_EQ(r.error.kind, ErrorKind::File);
  EXPECT_TRUE(r.error.message.contains("/no/such/file.jpg"));
  EXPECT_TRUE(r.sent.isEmpty());

  // With no recipients there is nothing to fail, even though the draft still names the missing
  // file.
  r = sendToEach(server.account(), draft, {}, control);
  EXPECT_TRUE(r.ok());

  // Stopped while the attachment is on its way: nothing arrives, nothing hangs.
  struct StopMidway : work::Control {
    bool stop = false;
    bool cancelled() const override { return stop; }
    // Once set, stop stays set. The first report of bytes done triggers it, so the cancel falls
    // after sending has begun.
    void progress(qint64 done, qint64, const QString&) override { stop = stop || done > 0; }
  } midway;
  QTemporaryDir files;
  // Eight megabytes, so that much is still to be sent when the first progress is reported.
  draft.attachments = {writeFile(files, "big.bin", binaryBytes(8 << 20))};
  r = sendToEach(server.account(), draft, {"ann@example.test", "bob@example.test"}, midway);
  EXPECT_EQ(r.error.kind, ErrorKind::Cancelled) << r.error.message.toStdString();
  EXPECT_TRUE(r.sent.isEmpty());
  // Still the one message from the first send of this test: the message broken off must not count
  // as received.
  EXPECT_EQ(server.received().size(), 1);
}
