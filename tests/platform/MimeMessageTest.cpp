/*
 * Feeds raw mail bytes to parseMessage() and checks the ParsedMessage that comes back. One
 * well-formed message nests most of the structures a mail can have, so a single parse covers
 * headers, text, HTML, inline pictures and attachments. A table of damaged messages then checks
 * that whatever is readable still comes through. Parsing has no error return to test: damage shows
 * only in the fields and in structureDamaged.
 */
#include "platform/mail/MimeMessage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mail;

namespace {

QByteArray lf(const char* text) { return QByteArray(text); }

// The outer mixed part holds a related part, a zip, a text file and a forwarded mail. The related
// part holds the text and HTML alternatives plus two pictures, of which the HTML shows only
// pic1@x. Lines end in a bare LF; CR LF has its own case in the table below.
const QByteArray kRich = lf(R"(From: "Smith, Bob" <bob@example.test>
To: alice@example.test, Carol <carol@example.test>
Cc: dave@example.test
Subject: =?iso-8859-1?q?Caf=E9_photos?=
Date: Tue, 14 Nov 2023 10:30:00 +0200
Message-ID: <m1@example.test>
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="outer"

--outer
Content-Type: multipart/related; boundary="rel"

--rel
Content-Type: multipart/alternative; boundary="alt"

--alt
Content-Type: text/plain; charset=iso-8859-1
Content-Transfer-Encoding: quoted-printable

Caf=E9 au lait
--alt
Content-Type: text/html; charset=utf-8

<p>Hi <img src="cid:pic1@x"></p>
--alt--
--rel
Content-Type: image/png
Content-ID: <pic1@x>
Content-Transfer-Encoding: base64

iVBORw0KGgo=
--rel
Content-Type: image/gif
Content-ID: <unused@x>
Content-Transfer-Encoding: base64

R0lGODlh
--rel--
--outer
Content-Type: application/zip; name="photos.zip"
Content-Disposition: attachment; filename="photos.zip"
Content-Transfer-Encoding: base64

UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==
--outer
Content-Type: text/plain
Content-Disposition: attachment; filename*=utf-8''R%C3%A9sum%C3%A9.txt

plain attachment
--outer
Content-Type: message/rfc822

From: x@example.test
Subject: Forwarded one

inner body
--outer--
)");

}  // namespace

TEST(MimeMessage, ReadsHeadersTextHtmlInlinePicturesAndAttachments) {
  const ParsedMessage m = parseMessage(kRich);
  EXPECT_EQ(m.from, "\"Smith, Bob\" <bob@example.test>");
  EXPECT_EQ(m.fromAddress, "bob@example.test");
  // Commas separate addresses only outside quotes, or the From name "Smith, Bob" would fall apart
  // in the same way.
  EXPECT_EQ(m.to, (QStringList{"alice@example.test", "Carol <carol@example.test>"}));
  EXPECT_EQ(m.cc, QStringList{"dave@example.test"});
  // In a Q-encoded word =E9 is the byte for é in ISO 8859-1, and an underscore stands for a space.
  EXPECT_EQ(m.subject, QStringLiteral("Café photos"));
  EXPECT_EQ(m.date.toUTC(), QDateTime(QDate(2023, 11, 14), QTime(8, 30), Qt::UTC));
  // The sender's offset is kept, not just the instant: 10:30 at +0200 is 08:30 UTC, with 7200
  // seconds beside it.
  EXPECT_EQ(m.date.offsetFromUtc(), 7200);
  // The angle brackets are dropped, here and in content IDs.
  EXPECT_EQ(m.messageId, "m1@example.test");
  EXPECT_EQ(m.text.trimmed(), QStringLiteral("Café au lait"));
  EXPECT_TRUE(m.html.contains("<img src=\"cid:pic1@x\">"));
  EXPECT_FALSE(m.structureDamaged);

  ASSERT_EQ(m.inlineParts.size(), 1u);
  // The lookup ignores case: the part's own ID is written pic1@x.
  const MessagePart* pic = inlinePart(m, "PIC1@x");
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->contentType, "image/png");
  // The eight bytes of the PNG signature, which include CR LF: decoded data must not have its line
  // ends changed.
  EXPECT_EQ(pic->data, QByteArray("\x89PNG\r\n\x1a\n"));

  ASSERT_EQ(m.attachments.size(), 4u);
  EXPECT_EQ(m.attachments[0].fileName, "photos.zip");
  EXPECT_EQ(m.attachments[0].data.left(4), QByteArray("PK\x05\x06"));
  // An empty zip archive is just its 22-byte end record, so any lost or added byte shows.
  EXPECT_EQ(m.attachments[0].data.size(), 22);
  // The extended filename* form carries percent-encoded UTF-8: %C3%A9 is é.
  EXPECT_EQ(m.attachments[1].fileName, QStringLiteral("Résumé.txt"));
  EXPECT_EQ(m.attachments[1].data.trimmed(), "plain attachment");
  // A forwarded mail has no file name of its own, so its subject provides one. Its data stays a
  // complete message that can be parsed again.
  EXPECT_EQ(m.attachments[2].fileName, "Forwarded one.eml");
  EXPECT_TRUE(parseMessage(m.attachments[2].data).text.contains("inner body"));
  // The picture the HTML does not show is not hidden: it comes last, as an attachment.
  EXPECT_EQ(m.attachments[3].contentId, "unused@x");
}

TEST(MimeMessage, MalformedMessagesShowWhatCanBeShown) {
  // Each level opens a multipart inside the one before and none is ever closed. A parser that
  // called itself for every level without a limit could run out of stack.
  QByteArray nested = "Subject: deep\nContent-Type: multipart/mixed; boundary=\"b0\"\n\n";
  for (int i = 1; i <= 5000; ++i) nested += "--b" + QByteArray::number(i - 1) + "\nContent-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\n\n";
  QByteArray garbage;
  // 7919 is odd, so the product modulo 256 runs through every byte value, 16 times over in 4096
  // steps. The garbage is the same on every run.
  for (int i = 0; i < 4096; ++i) garbage += char((i * 7919) % 256);

  struct Case {
    const char* name;
    QByteArray raw;
    std::function<void(const ParsedMessage&)> check;
  };
  // Literals such as "\x9F" "e" are split on purpose: a hex escape swallows every hex digit after
  // it, and e is one.
  const Case cases[] = {
      {"closing boundary missing, attachment cut off",
       "Subject: cut\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\nhello\n--b\n"
       "Content-Type: application/octet-stream\nContent-Disposition: attachment; filename=x.bin\n"
       "Content-Transfer-Encoding: base64\n\nAAEC",
       [](const ParsedMessage& m) {
         EXPECT_EQ(m.text.trimmed(), "hello");
         // Inside a lambda a failed ASSERT leaves only that lambda, so the remaining cases still
         // run.
         ASSERT_EQ(m.attachments.size(), 1u);
         EXPECT_EQ(m.attachments[0].fileName, "x.bin");
       }},
      {"boundary that never comes",
       "Subject: b\nContent-Type: multipart/mixed; boundary=\"zzz\"\n\nplain words\n",
       [](const ParsedMessage& m) {
         // With no part to be found, the body is shown as plain text and the message is marked as
         // damaged.
         EXPECT_TRUE(m.text.contains("plain words"));
         EXPECT_TRUE(m.structureDamaged);
       }},
      {"multipart without a boundary", "Subject: nb\nContent-Type: multipart/mixed\n\nstill here\n",
       [](const ParsedMessage& m) { EXPECT_TRUE(m.text.contains("still here")); }},
      {"huge header", "Subject: " + QByteArray(2 << 20, 'x') + "\nX-Junk: a\n" + QByteArray(200000, ' ') + "b\n\nbody\n",
       [](const ParsedMessage& m) {
         // 2 << 20 is 2097152 characters: a long subject must arrive whole, not cut to some limit.
         EXPECT_EQ(m.subject.size(), 2 << 20);
         EXPECT_EQ(m.text.trimmed(), "body");
       }},
      {"unknown charset, UTF-8 bytes", "Content-Type: text/plain; charset=x-unknown-42\n\nGr\xC3\xBC\xC3\x9F" "e\n",
       [](const ParsedMessage& m) { EXPECT_EQ(m.text.trimmed(), QStringLiteral("Grüße")); }},
      {"unknown charset, Latin-1 bytes", "Content-Type: text/plain; charset=x-unknown-42\n\nCaf\xE9\n",
       [](const ParsedMessage& m) { EXPECT_EQ(m.text.trimmed(), QStringLiteral("Café")); }},
      {"wrong charset name", "Content-Type: text/plain; charset=\"utf-8\\\"; x\"\n\nok\n",
       [](const ParsedMessage& m) { EXPECT_EQ(m.text.trimmed(), "ok"); }},
      {"8-bit UTF-8 headers", "From: J\xC3\xB6rg <j@example.test>\nSubject: Gr\xC3\xBC\xC3\x9F" "e\n\nx\n",
       [](const ParsedMessage& m) {
         // Raw bytes that form valid UTF-8 are read as such, C3 BC as ü. A lone E9 does not, and
         // the next case expects it to be read as Latin-1.
         EXPECT_EQ(m.subject, QStringLiteral("Grüße"));
         EXPECT_EQ(m.from, QStringLiteral("Jörg <j@example.test>"));
       }},
      {"8-bit Latin-1 header", "Subject: Caf\xE9\n\nx\n",
       [](const ParsedMessage& m) { EXPECT_EQ(m.subject, QStringLiteral("Café")); }},
      {"encoded word in an unknown charset", "Subject: =?x-bogus?q?abc?= d\n\nx\n",
       [](const ParsedMessage& m) { EXPECT_TRUE(m.subject.endsWith("d")); }},
      {"broken base64", "Content-Type: application/pdf\nContent-Disposition: attachment; filename=a.pdf\n"
                        "Content-Transfer-Encoding: base64\n\n!!!@@@***\n",
       [](const ParsedMessage& m) { EXPECT_EQ(m.attachments.size(), 1u); }},
      {"unreadable From and Date", "From: <<<@@@>>>\nDate: yesterday-ish\nSubject: s\n\nx\n",
       [](const ParsedMessage& m) {
         // A header that makes no sense leaves its own field invalid and does not spoil the ones
         // after it.
         EXPECT_FALSE(m.date.isValid());
         EXPECT_EQ(m.subject, "s");
       }},
      {"CR LF line ends", "Subject: crlf\r\n\r\nline one\r\nline two\r\n",
       [](const ParsedMessage& m) { EXPECT_EQ(m.text, "line one\nline two\n"); }},
      {"empty input", "", [](const ParsedMessage& m) { EXPECT_TRUE(m.subject.isEmpty()); }},
      {"binary garbage", garbage, [](const ParsedMessage&) {}},
      {"nesting 5000 deep", nested, [](const ParsedMessage& m) { EXPECT_EQ(m.subject, "deep"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the binary garbage the check is empty: it passes if parsing returns at all.
    c.check(parseMessage(c.raw));
  }
}
