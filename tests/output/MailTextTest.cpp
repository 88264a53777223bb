/*
 * Checks the text helpers behind mail: recipient lists, address book lines, zip names, grouping of
 * files by name, and the texts for message nodes and the log. Literal strings go in and exact
 * strings or numbers come out, so spacing, letter case and separators are part of what is fixed
 * here. The helpers are called directly with no fixture, and nothing is carried from one test to
 * the next.
 */
#include "output/MailText.h"

#include <gtest/gtest.h>

using namespace mailtext;

// One return value carries three meanings: the text "9999" gives the number of addresses, another
// text gives its position counted from 1, and -1 means it is not in the list. An empty text gives
// 0.
TEST(MailText, ParseToAddressesCountsFindsAndRefuses) {
  const QString to = QStringLiteral("ann@example.test;bob@example.test;cy@example.test");
  struct Case {
    QString toText, text;
    int expected;
  };
  const Case cases[] = {
      {to, QStringLiteral("9999"), 3},
      {to, QStringLiteral("BOB@EXAMPLE.TEST"), 2},
      {to, QStringLiteral("dan@example.test"), -1},
      {to, QString(), 0},
      // An empty last piece is not counted; pieces are not trimmed.
      {to + QLatin1Char(';'), QStringLiteral("9999"), 3},
      {QStringLiteral("ann@example.test; bob@example.test"), QStringLiteral("bob@example.test"), -1},
      {QString(), QStringLiteral("9999"), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseToAddresses(c.toText, c.text), c.expected) << c.toText.toStdString() << " / " << c.text.toStdString();

  // Only the first hundred addresses are looked at.
  QStringList many;
  // The list is longer than the limit so that both sides of it are reached: a100 sits at position
  // 100 and is found, while a101 is in the list but gives -1.
  for (int i = 1; i <= 150; ++i) many << QStringLiteral("a%1@example.test").arg(i);
  EXPECT_EQ(parseToAddresses(many.join(';'), QStringLiteral("9999")), 100);
  EXPECT_EQ(parseToAddresses(many.join(';'), QStringLiteral("a100@example.test")), 100);
  EXPECT_EQ(parseToAddresses(many.join(';'), QStringLiteral("a101@example.test")), -1);
}

TEST(MailText, SendAddressesStopAtTheFirstBlankOne) {
  // Unlike parseToAddresses, this helper trims its pieces. The semicolon at the end makes a blank
  // last piece, which ends the list without adding to it.
  EXPECT_EQ(sendAddresses(QStringLiteral(" ann@x.test ;bob@x.test;")), (QStringList{"ann@x.test", "bob@x.test"}));
  // A blank piece ends the list even with an address behind it, so bob is dropped.
  EXPECT_EQ(sendAddresses(QStringLiteral("ann@x.test;;bob@x.test")), QStringList{"ann@x.test"});
  EXPECT_TRUE(sendAddresses(QStringLiteral("  ")).isEmpty());
  // Blank existing text gets no semicolon, but its space is kept.
  EXPECT_EQ(appendAddress(QStringLiteral(" "), QStringLiteral("a@x.test")), QStringLiteral(" a@x.test"));
  EXPECT_EQ(appendAddress(QStringLiteral("a@x.test"), QStringLiteral("b@x.test")), QStringLiteral("a@x.test;b@x.test"));
}

TEST(MailText, AddressBookLinesSplitAtTheFirstBar) {
  const QString line = addressBookEntry(QStringLiteral("Mary-Ann | Team"), QStringLiteral("mary-ann@example.test"));
  EXPECT_EQ(line, QStringLiteral("Mary-Ann | Team | mary-ann@example.test"));
  // A name with a bar does not survive the round trip: "Mary-Ann | Team" comes back as "Mary-Ann",
  // and "Team" moves to the address side. The hyphen does not split.
  EXPECT_EQ(addressBookName(line), QStringLiteral("Mary-Ann"));
  EXPECT_EQ(addressBookAddress(line), QStringLiteral("Team | mary-ann@example.test"));
  EXPECT_EQ(addressBookName(QStringLiteral("Bob | bob@x.test")), QStringLiteral("Bob"));
  EXPECT_EQ(addressBookAddress(QStringLiteral("Bob | bob@x.test")), QStringLiteral("bob@x.test"));
  EXPECT_EQ(addressBookAddress(QStringLiteral("no bar")), QString());
}

TEST(MailText, DefaultZipNameKeepsTheFilesFolderAndWholeBaseName) {
  // A dotted folder once put the zip in the parent folder.
  EXPECT_EQ(defaultZipName(QStringLiteral("/home/u/my.photos/beach.day.jpg")),
            QStringLiteral("/home/u/my.photos/beach.day.Zip"));
  EXPECT_EQ(defaultZipName(QStringLiteral("/home/u/notes")), QStringLiteral("/home/u/notes.Zip"));
  // The leading dot belongs to the name and does not start an extension; otherwise the base name
  // would be empty.
  EXPECT_EQ(defaultZipName(QStringLiteral("/home/u/.profile")), QStringLiteral("/home/u/.profile.Zip"));
}

TEST(MailText, FilesBelongingWithAPickedFileShareItsName) {
  EXPECT_TRUE(belongsWith(QStringLiteral("beach.jpg"), QStringLiteral("BEACH.txt")));
  EXPECT_TRUE(belongsWith(QStringLiteral("beach.day.jpg"), QStringLiteral("beach.day.png")));
  EXPECT_FALSE(belongsWith(QStringLiteral("beach.jpg"), QStringLiteral("beaches.jpg")));
  // Names are compared up to the last dot: "beach.day" against "beach.night" differs, though both
  // begin with "beach".
  EXPECT_FALSE(belongsWith(QStringLiteral("beach.day.jpg"), QStringLiteral("beach.night.jpg")));
  // A picked name without an extension matches even an unrelated name.
  EXPECT_TRUE(belongsWith(QStringLiteral("Makefile"), QStringLiteral("anything")));
}

TEST(MailText, NodeAndLogTexts) {
  EXPECT_EQ(messageNodeText(QStringLiteral("Bob <bob@x.test>"), QStringLiteral("Hi"), 3),
            QStringLiteral("Bob <bob@x.test> | Hi | 3"));
  EXPECT_EQ(sentNodeText(QStringLiteral("Bob"), QStringLiteral("Hi")), QStringLiteral("Bob | Hi | "));
  // The log writes month before day without leading zeros, on a twelve-hour clock: 14:05:09
  // becomes 2:05:09 PM.
  const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
  EXPECT_EQ(logLine(QStringLiteral("/p/a.jpg"), QStringLiteral("bob@x.test"), when),
            QStringLiteral("/p/a.jpg - bob@x.test - 3/7/2026 2:05:09 PM"));
  // The folder name is cut at the first dot, where defaultZipName cuts at the last. For ".zip"
  // that would leave nothing, so the whole name is kept.
  EXPECT_EQ(zipFolderName(QStringLiteral("photos.2023.zip")), QStringLiteral("photos"));
  EXPECT_EQ(zipFolderName(QStringLiteral(".zip")), QStringLiteral(".zip"));
  EXPECT_FALSE(hasExtension(QStringLiteral("readme")));
  EXPECT_FALSE(hasExtension(QStringLiteral("readme.")));
  EXPECT_TRUE(hasExtension(QStringLiteral("photos.zip")));
}
