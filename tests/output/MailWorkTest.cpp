// Opening received messages (their files saved and zips unpacked safely)
// and building the zip a Send attaches.
#include "output/MailWork.h"

#include "FileBytes.h"
#include "MailTestSupport.h"
#include "RawZip.h"
#include "platform/zip/ZipArchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

using namespace mailtest;
using testing_support::fileBytes;
using testing_support::RawEntry;
using testing_support::rawZip;

namespace {

// Every file under root, relative, sorted.
QStringList allFiles(const QString& root) {
  // The result is sorted because QDirIterator promises no order, and the tests compare whole
  // lists. Hidden and system entries are asked for too, so a stray dot file would show up as a
  // difference.
  QStringList out;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
  out.sort();
  return out;
}

// The attachment folder and the page both lie in one temporary folder, so listing root also shows
// what was written beside the attachment folder. Each test gets a fresh fixture and so starts with
// neither of them.
class OpenMessage : public ::testing::Test {
 protected:
  // The control is new for each call, but the folder and page stay the same. A second open in one
  // test therefore meets the files the first one saved, which the reopening checks rely on.
  mailwork::OpenedMessage open(const QByteArray& raw) {
    work::SimpleControl control;
    return mailwork::openMessage(raw, folder(), page(), control);
  }
  QString folder() const { return root.filePath("EMailAttachments"); }
  QString page() const { return root.filePath("a.htm"); }
  QTemporaryDir root;
};

}  // namespace

TEST_F(OpenMessage, TextAndHtmlShowTheHtmlWhichTheHandOverPageHolds) {
  const QByteArray raw =
      "From: Bob <bob@example.test>\r\nSubject: Both\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/alternative; boundary=\"a\"\r\n\r\n--a\r\nContent-Type: text/plain\r\n\r\nplain words\r\n"
      "--a\r\nContent-Type: text/html\r\n\r\n<p>rich <b>words</b></p>\r\n--a--\r\n";
  // With both versions present, text holds the HTML and plain holds the plain words. The page is
  // the UTF-8 form of text.
  const auto m = open(raw);
  EXPECT_TRUE(m.html);
  EXPECT_TRUE(m.text.contains("<b>words</b>"));
  EXPECT_EQ(m.plain.trimmed(), "plain words");  // the plain view's
  EXPECT_EQ(fileBytes(page()), m.text.toUtf8());
  EXPECT_TRUE(m.attachments.isEmpty());
  // The folder is not made for a message that has nothing to save.
  EXPECT_FALSE(QDir(folder()).exists());

  const auto plain = open(message("Bob <bob@example.test>", "Plain", "just text\r\n"));
  EXPECT_FALSE(plain.html);
  EXPECT_EQ(plain.text.trimmed(), "just text");
  EXPECT_EQ(plain.plain, plain.text);
}

TEST_F(OpenMessage, FilesAreSavedUnderSafeUniqueNamesInsideTheFolder) {
  // The names are reduced to their last part first: "../../escape.txt" becomes "escape.txt", and
  // "/etc/passwd" becomes "passwd" and then "passwd.Zip" for want of an extension. The empty name
  // becomes "attachment.Zip", and the second "same.txt" becomes "same (2).txt".
  const QByteArray raw = message("Eve <eve@example.test>", "Files", "see files",
                                 {filePart("../../escape.txt", "one"), filePart("/etc/passwd", "two"),
                                  filePart("", "three"), filePart("same.txt", "four"), filePart("same.txt", "five"),
                                  filePart("readme", "six")});
  const auto m = open(raw);
  EXPECT_TRUE(m.problems.isEmpty()) << m.problems.join('\n').toStdString();
  // An empty name and one without an extension get ".Zip" and stay packed.
  EXPECT_EQ(allFiles(root.path()), (QStringList{"EMailAttachments/attachment.Zip", "EMailAttachments/escape.txt",
                                                "EMailAttachments/passwd.Zip", "EMailAttachments/readme.Zip",
                                                "EMailAttachments/same (2).txt", "EMailAttachments/same.txt",
                                                "a.htm"}));
  EXPECT_EQ(m.attachments.size(), 6);
  EXPECT_EQ(fileBytes(QDir(folder()).filePath("same (2).txt")), "five");
  // The last file follows the order of the parts in the message, not of the alphabet: "readme" is
  // the sixth part.
  EXPECT_EQ(m.lastSaved, QDir(folder()).filePath("readme.Zip"));

  // Opening the same message again uses the files saved the first time.
  const auto again = open(raw);
  // Six files must still be there after the second open. Picking a free name without looking at
  // what is already saved would add "same (3).txt" and others.
  EXPECT_EQ(again.attachments, m.attachments);
  EXPECT_EQ(allFiles(folder()).size(), 6);
}

TEST_F(OpenMessage, ZipsAreUnpackedIntoTheirOwnFolderAndListedByTheirFiles) {
  // Entries are unpacked flat, so "sub/a.jpg" loses its folder, meets "a.jpg" and becomes "a
  // (2).jpg". One entry is deflated so that real decompression is covered beside the stored ones.
  const QByteArray zip = rawZip({RawEntry::stored("a.jpg", "AAA"), RawEntry::stored("../../up.txt", "evil"),
                                 RawEntry::stored("/abs.txt", "evil"), RawEntry::stored("sub/a.jpg", "second a"),
                                 RawEntry::deflated("b.txt", QByteArray(5000, 'b'))});
  const QByteArray raw = message("Bob <bob@example.test>", "Zip", "zip attached",
                                 {filePart("notes.txt", "note"), filePart("photos.2023.zip", zip, "application/zip")});
  const auto m = open(raw);
  // The folder is named up to the first dot of the zip's name, so "photos.2023.zip" unpacks into
  // "photos".
  const QString target = QDir(folder()).filePath("photos");
  // Nothing lands outside the attachment folder; a name used twice gets a free one.
  EXPECT_EQ(allFiles(root.path()),
            (QStringList{"EMailAttachments/notes.txt", "EMailAttachments/photos.2023.zip", "EMailAttachments/photos/a (2).jpg",
                         "EMailAttachments/photos/a.jpg", "EMailAttachments/photos/b.txt", "a.htm"}));
  // The zip is saved, but its place on the list is taken by its files. "a (2).jpg" comes before
  // "a.jpg" because a space sorts before a dot.
  EXPECT_EQ(m.attachments, (QStringList{QDir(folder()).filePath("notes.txt"), target + "/a (2).jpg", target + "/a.jpg",
                                        target + "/b.txt"}));
  // Two of the five entries, "../../up.txt" and "/abs.txt", are left out, and there are two
  // problems. Giving the second "a.jpg" another name is not reported as one.
  EXPECT_EQ(m.problems.size(), 2) << m.problems.join('\n').toStdString();
  EXPECT_EQ(fileBytes(target + "/b.txt"), QByteArray(5000, 'b'));

  // The same zip again refills its folder; another zip of that name gets its own.
  EXPECT_EQ(open(raw).attachments, m.attachments);
  // Same file name but other contents, so this zip must not be taken for the one already saved.
  const QByteArray other = rawZip({RawEntry::stored("c.jpg", "CCC")});
  const auto second = open(message("Bob <bob@example.test>", "Zip 2", "x", {filePart("photos.2023.zip", other)}));
  EXPECT_EQ(second.attachments, QStringList{QDir(folder()).filePath("photos (2)/c.jpg")});
}

TEST_F(OpenMessage, ADamagedZipStaysOnTheListAsItCame) {
  // The data begins like a zip entry but has no directory to read. The attachment is still saved
  // and listed itself, one problem is reported, and no empty "broken" folder is left behind.
  const auto m = open(message("Bob <bob@example.test>", "Bad zip", "x", {filePart("broken.zip", "PK\x03\x04 not a zip")}));
  EXPECT_EQ(m.attachments, QStringList{QDir(folder()).filePath("broken.zip")});
  EXPECT_EQ(m.problems.size(), 1);
  EXPECT_FALSE(QDir(QDir(folder()).filePath("broken")).exists());
}

TEST_F(OpenMessage, MalformedMessagesShowWhatCanBeRead) {
  // One header line of about 300,000 bytes stands before the real headers; the body after it must
  // still be found.
  const QByteArray hugeHeader = "X-Junk: " + QByteArray(300000, 'j') + "\r\n";
  const QByteArray cases[] = {
      // A boundary that never closes, and one that is never opened.
      "From: a@x.test\r\nSubject: Open\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"zz\"\r\n\r\n"
      "--zz\r\nContent-Type: text/plain\r\n\r\nstill readable\r\n",
      "From: a@x.test\r\nSubject: Never\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"qq\"\r\n\r\n"
      "still readable\r\n",
      hugeHeader + "From: a@x.test\r\nSubject: Huge\r\n\r\nstill readable\r\n",
      "From: a@x.test\r\nSubject: =?x-unknown?Q?caf=E9?=\r\nContent-Type: text/plain; charset=x-unknown\r\n\r\n"
      "still readable \xe9\r\n",
      "From: J\xc3\xbcrgen \xe9 <j@x.test>\r\nSubject: 8-bit \xe9t\xe9\r\n\r\nstill readable\r\n",
      "",
      "\r\n\r\n\r\n",
  };
  for (const QByteArray& raw : cases) {
    const auto m = open(raw);
    // The last two inputs are blank and have no text to look for. For them it is enough that
    // openMessage returns.
    if (!raw.trimmed().isEmpty()) {
      EXPECT_TRUE(m.text.contains("still readable")) << raw.left(80).toStdString();
    }
  }
}

TEST(MakeZipFile, ZipsTheListedFilesFlatAndNamesTheMissingOnes) {
  QTemporaryDir dir;
  // mkpath makes "a" and "a/b" in one go. The two files lie at different depths to show that their
  // folders do not reach the zip.
  QDir(dir.path()).mkpath("a/b");
  testing_support::putFileBytes(dir.filePath("a/one.jpg"), "1");
  testing_support::putFileBytes(dir.filePath("a/b/two.txt"), "22");
  const QString zip = dir.filePath("out.Zip");
  work::SimpleControl control;
  // A missing file does not fail the call: the other two are zipped, ok is true, and the missing
  // path is handed back in left.
  const auto r = mailwork::makeZipFile(zip, {dir.filePath("a/one.jpg"), dir.filePath("a/b/two.txt"), dir.filePath("gone.txt")},
                                       false, control);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.left, QStringList{dir.filePath("gone.txt")});
  const auto listed = ziparchive::listZip(zip);
  // This must stop the test on failure, because the next lines index into the entries.
  ASSERT_EQ(listed.entries.size(), 2u);
  EXPECT_EQ(listed.entries[0].name, "one.jpg");
  EXPECT_EQ(listed.entries[1].name, "two.txt");

  // An existing file is replaced only when asked.
  EXPECT_FALSE(mailwork::makeZipFile(zip, {dir.filePath("a/one.jpg")}, false, control).ok);
  // The refused call left the first archive as it was, with two entries. The replacing call below
  // builds a new one instead of adding, so the count falls to one.
  EXPECT_EQ(ziparchive::listZip(zip).entries.size(), 2u);
  EXPECT_TRUE(mailwork::makeZipFile(zip, {dir.filePath("a/one.jpg")}, true, control).ok);
  EXPECT_EQ(ziparchive::listZip(zip).entries.size(), 1u);
  // With no listed file to be found, the call fails, even though replacing is allowed.
  EXPECT_FALSE(mailwork::makeZipFile(zip, {dir.filePath("gone.txt")}, true, control).ok);
}
