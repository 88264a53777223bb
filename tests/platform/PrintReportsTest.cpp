// The list reports printed to PDF and read back: texts at their places,
// page breaks, pictures and the messages in their place.

#include "platform/print/Printers.h"
#include "platform/image/ImageWrite.h"
#include "platform/print/Reports.h"

#include "PdfProbe.h"

#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace print;
using namespace testing_support;

namespace {

constexpr double kMargin = kPdfMargin;
constexpr double kTolerance = kPdfTolerance;

// Fixed font, date and time, so that the texts and widths in the PDF do not depend on when the
// test runs.
ReportStyle style() {
  ReportStyle s;
  s.font = QFont(QStringLiteral("Liberation Sans"));
  s.date = QStringLiteral("12/6/2026");
  s.time = QStringLiteral("9:05:03 PM");
  return s;
}

// A level 0 row carries one text and is printed as a list heading; a level 1 row, built by item(),
// fills the four columns instead.
TreeReportRow list(const QString& text) { return {0, text, {}, {}, {}, {}}; }
TreeReportRow item(const QString& name, const QString& desc, const QString& path, const QString& id) {
  return {1, {}, name, desc, path, id};
}

class PrintReports : public ::testing::Test {
 protected:
  // The folder belongs to the fixture object, so each test has its own and the default name cannot
  // clash between tests. Tests that print more than once pass further names.
  QString pdf(const QString& name = QStringLiteral("report.pdf")) const { return dir_.filePath(name); }

  // Prints the job to a PDF in small slices, as the dialogs do.
  std::vector<PdfPage> print(ReportJob& job, const QString& file) {
    auto printer = makePdfPrinter(file);
    EXPECT_TRUE(job.start(printer.get())) << qPrintable(job.error());
    // Prints up to 7 entries a call. A false answer means there is nothing more to do, after a
    // failure as well as at the end, so the loop ends in both cases and the state tells them
    // apart.
    while (job.printSome(7)) {}
    EXPECT_EQ(job.state(), ReportJob::State::Finished) << qPrintable(job.error());
    const auto pages = pdfWords(file);
    // The number of pages is read in two ways and has to agree, so the callers can rely on the
    // size of the list they get.
    EXPECT_EQ(pdfPageCount(file), int(pages.size()));
    return pages;
  }

  QTemporaryDir dir_;
};

TEST_F(PrintReports, TreeReportPutsHeaderListsAndColumnsAtTheirPlaces) {
  // The rows cover a first list, later lists, a node deeper than the two printed levels, hyphens
  // inside names, and texts wider than their columns. The position runs on from 1.25 through all
  // of them, so a wrong step in one row shifts every later check.
  TreeReport job(treeReportKinds()[0],
                 {list("Seaside"),
                  item("Jean-Luc", "Sun - and sand", "/pics/2019-05-01.jpg", "17"),
                  {2, "deeper node", {}, {}, {}, {}},
                  list("Garden - Roses - 2026"),
                  item("Rose", "Red", "/pics/rose.jpg", "18"),
                  list("Holiday"),
                  item("A name far too long for its narrow column", "d",
                       "/home/anna/Pictures/Summer holidays at the lake house with everyone/IMG_4000.JPG", "123456")},
                 style());
  const auto pages = print(job, pdf());
  ASSERT_EQ(pages.size(), 1u);
  const PdfPage& p = pages[0];

  EXPECT_AT(p, "Date:", 0.3, 0.2);
  EXPECT_AT(p, "12/6/2026", 0.9, 0.2);
  EXPECT_AT(p, "Time:", 0.3, 0.32);
  EXPECT_AT(p, "9:05:03 PM", 0.9, 0.32);
  EXPECT_AT(p, "Page No.:", 7.0, 0.2);
  EXPECT_AT(p, "1", 7.8, 0.2);
  const auto title = p.find("Photo Albums Report");
  ASSERT_TRUE(title);
  // Titles are centred, so the test compares the middle of the text with the middle of the 8.3
  // inch width. The left edge would change with the font.
  EXPECT_NEAR((title->x + title->right) / 2, kMargin + 8.3 / 2, kTolerance);
  EXPECT_NEAR(title->y, kMargin + 0.6, kTolerance);
  EXPECT_AT(p, "Photo Album / Picture Name", 0.4, 1.1);
  EXPECT_AT(p, "Description", 2.4, 1.1);
  EXPECT_AT(p, "File Path", 5.0, 1.1);
  EXPECT_AT(p, "Record No.", 7.0, 1.1);
  EXPECT_AT(p, QString(154, '-'), 0.4, 1.25);

  // list: 0.12 + 0.2 down, its rule 0.15 below; an item 0.12 + 0.12 below
  // the rule; a deeper node only 0.12.
  EXPECT_AT(p, "Seaside", 0.5, 1.57);
  EXPECT_AT(p, QString(11, '-'), 0.5, 1.72);  // 7 letters, under the first list
  EXPECT_AT(p, "Jean-Luc", 0.7, 1.96);
  EXPECT_AT(p, "Sun - and sand", 2.4, 1.96);
  EXPECT_AT(p, "/pics/2019-05-01.jpg", 5.0, 1.96);
  EXPECT_AT(p, "17", 7.2, 1.96);
  // The deeper node prints no text but still takes its 0.12 inch: from 1.96 the position goes to
  // 2.08, and the next list stands at 2.40.
  EXPECT_FALSE(p.has("deeper node"));
  EXPECT_AT(p, "Garden - Roses - 2026", 0.5, 2.08 + 0.32);
  EXPECT_AT(p, QString(28, '-'), 0.5, 2.55);  // 21 letters
  EXPECT_AT(p, "Rose", 0.7, 2.79);
  EXPECT_AT(p, "Holiday", 0.5, 3.11);
  // A rule grows with its list's name: 21 letters give 28 dashes and 7 give 10, but the first list
  // gets one more, 11 for 7 letters.
  const auto rule = p.find(QString(10, '-'));  // 7 letters, not the first list
  ASSERT_TRUE(rule);
  EXPECT_NEAR(rule->y, kMargin + 3.26, kTolerance);

  // Texts too long for their columns stay clear of the next one; a path
  // keeps its file name.
  const auto name = p.find("A name far");
  ASSERT_TRUE(name);
  EXPECT_NEAR(name->y, kMargin + 3.5, kTolerance);
  // The path is shortened at a place that depends on the font, so it is found by its ending, the
  // part that has to survive.
  const auto words = std::find_if(p.words.begin(), p.words.end(), [](const PdfWord& w) { return w.text.endsWith("IMG_4000.JPG"); });
  ASSERT_NE(words, p.words.end());
  EXPECT_NEAR(words->y, kMargin + 3.5, kTolerance);
  // Record numbers start at 7.2, so the shortened path has to end before that.
  EXPECT_LT(words->right, kMargin + 7.2);
  EXPECT_AT(p, "123456", 7.2, 3.5);
  // Checks every word on the last row that starts in the name column, not just the first: a name
  // split into several words could still run into the description at 2.4.
  for (const auto& w : p.words)
    if (std::abs(w.y - (kMargin + 3.5)) < kTolerance && w.x < kMargin + 2.3) {
      EXPECT_LT(w.right, kMargin + 2.4) << qPrintable(w.text);
    }
}

TEST_F(PrintReports, TreeReportBreaksPagesPastNinePointSixInches) {
  // One list, then items 0.24 inch apart from 1.72: the 34th item is reached
  // at 9.64 and starts page 2.
  std::vector<TreeReportRow> rows{list("Album")};
  for (int i = 1; i <= 40; ++i) rows.push_back(item(QStringLiteral("Item%1").arg(i), "d", "p", QString::number(i)));
  TreeReport job(treeReportKinds()[1], std::move(rows), style());
  const auto pages = print(job, pdf());
  ASSERT_EQ(pages.size(), 2u);
  // The position is compared with 9.6 before an item moves it down. After item 32 it is 1.72 + 32
  // * 0.24 = 9.40, so item 33 still goes on this page, at 9.64; item 34 then finds the limit
  // passed.
  EXPECT_AT(pages[0], "Item33", 0.7, 1.72 + 33 * 0.24);
  EXPECT_FALSE(pages[0].has("Item34"));
  // A new page starts again at 1.25, below the repeated heading, and the item steps down its usual
  // 0.24.
  EXPECT_AT(pages[1], "Item34", 0.7, 1.25 + 0.24);
  EXPECT_AT(pages[1], "Video Play List / Video Name", 0.4, 1.1);
  EXPECT_AT(pages[1], "2", 7.8, 0.2);

  // Five lists of five items end exactly at 9.6: the next list still fits
  // on the page, its item does not.
  rows.clear();
  // A list takes 0.32 + 0.15 and five items take 5 * 0.24, together 1.67 inches. Five such lists
  // reach 1.25 + 5 * 1.67 = 9.60, which is not yet past the limit. The sixth list is therefore
  // printed, and its rule brings the position to 10.07, so its only item moves to the next page.
  for (int l = 1; l <= 6; ++l) {
    rows.push_back(list(QStringLiteral("List%1").arg(l)));
    for (int i = 1; i <= (l < 6 ? 5 : 1); ++i) rows.push_back(item(QStringLiteral("I%1x%2").arg(l).arg(i), "", "", ""));
  }
  TreeReport exact(treeReportKinds()[1], std::move(rows), style());
  const auto p2 = print(exact, pdf("exact.pdf"));
  ASSERT_EQ(p2.size(), 2u);
  EXPECT_AT(p2[0], "List6", 0.5, 9.6 + 0.32);
  EXPECT_AT(p2[1], "I6x1", 0.7, 1.25 + 0.24);
}

TEST_F(PrintReports, EveryKindPrintsItsTitleAndHeadingsOnOnePageWhenEmpty) {
  const std::pair<const char*, const char*> expected[] = {
      {"Photo Albums Report", "Photo Album / Picture Name"},
      {"Video Play List Report", "Video Play List / Video Name"},
      {"Music Play List Report", "Music Play List / Music Name"},
      {"Sound Play List Report", "Sound Play List / Sound Name"},
      {"Document List Report", "Document List / Document Name"},
  };
  // The table follows the order of treeReportKinds(), and the index ties the two together: a kind
  // moved there has to move here as well. With no rows at all a report still prints one page with
  // title and headings.
  for (int k = 0; k < 5; ++k) {
    TreeReport job(treeReportKinds()[k], std::vector<TreeReportRow>{}, style());
    EXPECT_EQ(job.title(), expected[k].first);
    const auto pages = print(job, pdf(QStringLiteral("kind%1.pdf").arg(k)));
    ASSERT_EQ(pages.size(), 1u) << k;
    EXPECT_TRUE(pages[0].has(expected[k].first)) << k;
    EXPECT_AT(pages[0], expected[k].second, 0.4, 1.1);
    EXPECT_AT(pages[0], "Record No.", 7.0, 1.1);
  }
}

// Only a hyphen with a blank on each side separates fields. The name is taken from the front, the
// record number and the path from the end, and whatever is left between them is the description.
// That is why "Big - fluffy" stays whole although it contains a separator. A text without
// separators becomes the name alone.
TEST_F(PrintReports, ItemRowFromNodeTextKeepsHyphensInsideWords) {
  struct Case {
    const char* text;
    const char* name;
    const char* desc;
    const char* path;
    const char* id;
  } cases[] = {
      {"Beach - Sunny day - /p/a.jpg - 12", "Beach", "Sunny day", "/p/a.jpg", "12"},
      {"Jean-Luc - 2019-05-01 trip - /p/x-y.jpg - 7", "Jean-Luc", "2019-05-01 trip", "/p/x-y.jpg", "7"},
      {"Cat - Big - fluffy - /p/c.jpg - 3", "Cat", "Big - fluffy", "/p/c.jpg", "3"},
      {"Cat -  - /p/c.jpg - 3", "Cat", "", "/p/c.jpg", "3"},
      {"Lonely", "Lonely", "", "", ""},
  };
  for (const auto& c : cases) {
    const TreeReportRow row = itemRowFromNodeText(c.text);
    EXPECT_EQ(row.level, 1);
    EXPECT_EQ(row.name, c.name) << c.text;
    EXPECT_EQ(row.description, c.desc) << c.text;
    EXPECT_EQ(row.path, c.path) << c.text;
    EXPECT_EQ(row.recordId, c.id) << c.text;
  }
}

// ------------------------------------------------------------ album pictures

QByteArray encoded(const QImage& img, const char* format) {
  QByteArray bytes;
  // The buffer writes straight into bytes, so the encoded file exists in memory only, ready to
  // serve as stored picture data.
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, format);
  return bytes;
}

QByteArray png(QColor colour, QSize size) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(colour);
  return encoded(img, "PNG");
}


TEST_F(PrintReports, AlbumPicturesPrintsPicturesTextsAndMessagesInPlaceOfUnreadablePictures) {
  const QString longComment =
      "The first morning on the beach was grey and windy, so we walked to the lighthouse and back before lunch.";
  // The second entry has no data and its flag is false; the third claims to have a picture, but
  // the bytes cannot be decoded. Both have to print the message with their path where the picture
  // would be, and neither may stop the report.
  std::vector<AlbumPictureEntry> entries{
      {"Dune-Walk", "A walk over the dunes at dawn with the whole family and dog", "/pics/dune.jpg", longComment, true,
       png(Qt::red, {400, 200})},
      {"Missing", "Gone", "/pics/gone-1.jpg", {}, false, {}},
      {"Broken", "Garbage bytes", "/pics/broken.jpg", "Short note", true, QByteArray("not a picture at all")},
      {"Fourth", "Next page", "/pics/four.jpg", {}, true, png(Qt::blue, {300, 300})},
  };
  int asked = 0;
  AlbumPicturesReport job(
      "Summer 2026", int(entries.size()),
      [&](int i) {
        EXPECT_EQ(i, asked++);  // in order, once each
        return entries[i];
      },
      style());
  EXPECT_EQ(job.title(), "Pictures in Photo Album - Summer 2026");
  const auto pages = print(job, pdf());
  ASSERT_EQ(pages.size(), 2u);
  const PdfPage& p = pages[0];

  EXPECT_AT(p, "Date:", 0.2, 0.2);
  EXPECT_AT(p, "Time:", 0.2, 0.32);
  EXPECT_AT(p, "Page No.:", 7.0, 0.2);
  EXPECT_TRUE(p.has("Pictures in Photo Album - Summer 2026"));
  // This report has no column headings, unlike the tree reports.
  EXPECT_FALSE(p.has("Description"));
  const auto rule = std::find_if(p.words.begin(), p.words.end(), [](const PdfWord& w) { return w.text.startsWith("-----"); });
  ASSERT_NE(rule, p.words.end());
  EXPECT_NEAR(rule->x, kMargin + 0.25, kTolerance);
  EXPECT_NEAR(rule->y, kMargin + 0.9, kTolerance);
  EXPECT_LE(rule->right, 8.4 + kTolerance);  // stops at the printable edge

  // Entries 3.3 inches apart from 1.25; the text column at 4.35.
  EXPECT_AT(p, "Dune-Walk", 4.35, 1.25);
  EXPECT_AT(p, "A walk over the dunes at dawn with the", 4.35, 1.60);  // 40 characters
  // The word starts at the 40th character, so after the cut at most its first letter is left.
  EXPECT_FALSE(p.has("whole"));
  // Breaks follow the rule of wrapComments(): the first line ends at a blank that is the 40th
  // character, the second at one that is the 42nd. The text starts 0.7 below the top of the entry
  // and goes down 0.22 a line.
  EXPECT_AT(p, "The first morning on the beach was grey", 4.35, 1.95);
  EXPECT_AT(p, "and windy, so we walked to the lighthouse", 4.35, 2.17);
  EXPECT_AT(p, "and back before lunch.", 4.35, 2.39);

  EXPECT_AT(p, "Cannot Print Image - /pics/gone-1.jpg", 0.3, 4.55);
  EXPECT_AT(p, "Missing", 4.35, 4.55);
  // The third entry starts at 1.25 + 2 * 3.3 = 7.85. A fourth would start at 11.15, so it opens
  // page 2.
  EXPECT_AT(p, "Cannot Print Image - /pics/broken.jpg", 0.3, 7.85);
  EXPECT_AT(p, "Short note", 4.35, 7.85 + 0.7);
  EXPECT_AT(pages[1], "Fourth", 4.35, 1.25);

  // Two pictures printed, scaled down to at most 300 pixels per inch of
  // their 3.6 by 2.9 inch area.
  const auto images = pdfImages(pdf());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].page, 1);
  // 400 pixels over 3.6 inches are about 111 per inch, below the limit of 300, so the picture
  // keeps its full width.
  EXPECT_EQ(images[0].width, 400);
  EXPECT_EQ(images[1].page, 2);

  // The first picture sits in its area at the entry's top-left, 3.6 inches
  // wide (2:1, so 1.8 high).
  const QImage page = pdfRender(pdf(), 1, 50);
  auto at = [&](double x, double y) { return page.pixel(int((kMargin + x) * 50), int((kMargin + y) * 50)); };
  // Adds up the differences of the three channels and accepts a total below 24, so that small
  // changes from encoding and rendering do not count.
  auto near = [](QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue()) < 24;
  };
  // The picture covers 0.3 to 3.9 across and 1.25 to 3.05 down. The red probes lie 0.1 inch inside
  // two opposite corners; the white ones lie just below it, where the rest of the 2.9 inch area
  // stays empty, and just to its right.
  EXPECT_TRUE(near(at(0.4, 1.35), Qt::red));
  EXPECT_TRUE(near(at(3.8, 2.95), Qt::red));
  EXPECT_TRUE(near(at(0.4, 3.15), Qt::white));
  EXPECT_TRUE(near(at(3.95, 2.0), Qt::white));
}

TEST(PrintPictures, StoredPicturesDecodeNoLargerThanPrintedAndBadOnesGiveNothing) {
  const QSizeF area(3.6, 2.9);
  // At 1200 dpi the area wants at most 1080 pixels across: a 4000-wide JPEG
  // decodes at a quarter, a small one as it is.
  QImage big(4000, 2000, QImage::Format_RGB32);
  big.fill(Qt::green);
  const QByteArray jpeg = encoded(big, "JPEG");
  // The printer could take 3.6 * 1200 = 4320 pixels, but 300 per inch is the cap, which gives
  // 1080. Half of the picture would still be 2000 wide, so it is decoded at a quarter, 1000 x 500.
  EXPECT_EQ(decodePicture(jpeg, area, 1200).size(), QSize(1000, 500));
  EXPECT_EQ(decodePicture(encoded(QImage(300, 200, QImage::Format_RGB32), "PNG"), area, 1200).size(), QSize(300, 200));
  // A coarse printer gets no more than it can print.
  EXPECT_EQ(decodePicture(jpeg, area, 100).size(), QSize(360, 180));
  // Types only the fallback reader knows print too, fitted the same way.
  QImage wide(2000, 1000, QImage::Format_RGB32);
  wide.fill(Qt::blue);
  // The type is passed by name along with the data. At 100 dpi the area is 360 pixels wide, so
  // 2000 x 1000 comes down to 360 x 180, the same as for the JPEG.
  for (const char* type : {"pcx", "tga"}) {
    const QImage other = decodePicture(imagefiles::EncodeImage(wide, QString::fromLatin1(type)), area, 100,
                                       QString::fromLatin1(type));
    EXPECT_EQ(other.size(), QSize(360, 180)) << type;
  }

  EXPECT_TRUE(decodePicture({}, area, 1200).isNull());
  EXPECT_TRUE(decodePicture("not a picture", area, 1200).isNull());
  const QImage cut = decodePicture(jpeg.left(jpeg.size() / 3), area, 1200);  // whatever survives, no crash
  // Only an upper bound is checked, because a truncated file may give a partial picture or none; a
  // null image has width 0 and passes too.
  EXPECT_LE(cut.width(), 1000);

  // A header that claims 60000 x 60000 pixels is refused, not allocated.
  QByteArray huge = encoded(QImage(8, 8, QImage::Format_RGB32), "BMP");
  // A valid 8 x 8 file is changed in place, at the offsets of the two sizes in the BMP header.
  // 60000 is 0xEA60, so 0x60 goes first and 0xEA second; the upper two bytes of each field are
  // already zero. The claim amounts to 3.6 billion pixels, with data for only 64 behind it.
  for (int at : {18, 22}) {  // width and height, little-endian
    huge[at] = char(60000 & 0xFF);
    huge[at + 1] = char(60000 >> 8);
  }
  EXPECT_TRUE(decodePicture(huge, area, 1200).isNull());
}

TEST_F(PrintReports, CancellingWhilePicturesDecodeRemovesTheFile) {
  const QByteArray jpeg = encoded(QImage(2000, 1500, QImage::Format_RGB32), "JPEG");
  // Held by pointer so that the test can destroy the job at a chosen moment. Fifty large pictures
  // leave plenty still to decode when the cancel comes after two.
  auto job = std::make_unique<AlbumPicturesReport>(
      "A", 50, [&](int i) { return AlbumPictureEntry{QString::number(i), "", "", "", true, jpeg}; }, style());
  auto printer = makePdfPrinter(pdf());
  ASSERT_TRUE(job->start(printer.get()));
  EXPECT_TRUE(job->printSome(2));
  job->cancel();
  // The job has to be gone before the file is looked for, so that no work still running behind it
  // can affect the result.
  job.reset();  // waits for the pictures decoding ahead
  EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(PrintReports, AlbumWithoutPicturesPrintsTheHeaderPage) {
  // With a count of 0 there is no entry to ask for, and the page has to come from the header
  // alone.
  AlbumPicturesReport job("Nowhere", 0, [](int) { return AlbumPictureEntry{}; }, style());
  const auto pages = print(job, pdf());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].has("Pictures in Photo Album - Nowhere"));
}

TEST_F(PrintReports, CommentsBreakAtTheFirstBlankFromTheFortiethCharacter) {
  const QString forty = QString(40, 'a');
  // The break is the first blank from the 40th character on, looked for up to the 60th. 39 letters
  // and a blank split right there, and a blank after 59 letters is just in time. With none in that
  // range the line is cut at 40, so 70 letters become 40 and 30, but a text that ends within the
  // range stays whole. "\r\n" and "\n" each count as one break, an empty line is kept, and an
  // empty text gives no lines.
  struct Case {
    QString text;
    QStringList lines;
  } cases[] = {
      {"", {}},
      {forty, {forty}},                                                          // 40: one line
      {QString(39, 'a') + " b", {QString(39, 'a'), "b"}},                        // blank as 40th character
      {forty + "bbb ccc", {forty + "bbb", "ccc"}},                                // first blank after it
      {QString(70, 'x'), {QString(40, 'x'), QString(30, 'x')}},
      {forty + "bbb", {forty + "bbb"}},                                          // ends within the 20: whole                             // none within 20: cut at 40
      {forty + QString(19, 'b') + " c", {forty + QString(19, 'b'), "c"}},        // 20th further still counts
      {"one\r\ntwo\n\nthree", {"one", "two", "", "three"}},                      // its own line breaks
  };
  for (const auto& c : cases) EXPECT_EQ(wrapComments(c.text), c.lines) << qPrintable(c.text);
}

TEST_F(PrintReports, LongCommentsStayWithinTheirEntry) {
  QString words;
  for (int i = 0; i < 60; ++i) words += QStringLiteral("word%1 filler text ").arg(i);
  // The entry has no picture data, so the comment is the only long content on the page.
  AlbumPicturesReport job("A", 1, [&](int) { return AlbumPictureEntry{"N", "D", "P", words, true, {}}; }, style());
  const auto pages = print(job, pdf());
  ASSERT_EQ(pages.size(), 1u);
  double lowest = 0;
  for (const auto& w : pages[0].words) lowest = std::max(lowest, w.bottom);
  // One entry is 3.3 inches high and starts at 1.25, so nothing may reach below 4.55, where the
  // next one would begin.
  EXPECT_LT(lowest, kMargin + 1.25 + 3.3);
  // Searches from the back, so that it finds the last word ending in dots, the mark of a shortened
  // comment. It has to stand on the tenth line: 1.25 + 0.7 + 9 * 0.22 is 3.93.
  const auto last = std::find_if(pages[0].words.rbegin(), pages[0].words.rend(),
                                 [](const PdfWord& w) { return w.text.endsWith("..."); });
  ASSERT_NE(last, pages[0].words.rend());
  EXPECT_NEAR(last->y, kMargin + 1.25 + 0.7 + 9 * 0.22, kTolerance);
}

// ------------------------------------------------------------ running a job

TEST_F(PrintReports, AJobThatCannotOpenItsFileSaysSo) {
  // None of these folders exist, so the file cannot be created, and the error has to name the full
  // path.
  const QString bad = dir_.filePath("no/such/folder/report.pdf");
  auto printer = makePdfPrinter(bad);
  TreeReport job(treeReportKinds()[2], std::vector<TreeReportRow>{}, style());
  EXPECT_FALSE(job.start(printer.get()));
  EXPECT_EQ(job.state(), ReportJob::State::Failed);
  EXPECT_TRUE(job.error().contains(bad)) << qPrintable(job.error());
  // A failed job has to answer false at once; a caller that loops on printSome() would otherwise
  // never finish.
  EXPECT_FALSE(job.printSome(10));
}

TEST_F(PrintReports, SlicesReportProgressAndCancelRemovesTheHalfFile) {
  std::vector<TreeReportRow> rows;
  for (int i = 0; i < 100; ++i) rows.push_back(item(QString::number(i), "", "", ""));
  TreeReport job(treeReportKinds()[3], std::move(rows), style());
  auto printer = makePdfPrinter(pdf());
  ASSERT_TRUE(job.start(printer.get()));
  EXPECT_TRUE(job.printSome(30));
  // Progress is counted in rows, so one slice of 30 shows as exactly 30 of 100.
  EXPECT_EQ(job.done(), 30);
  EXPECT_EQ(job.total(), 100);
  job.cancel();
  EXPECT_EQ(job.state(), ReportJob::State::Cancelled);
  EXPECT_FALSE(job.printSome(30));
  // Stopping halfway must not leave an incomplete report that looks like a finished one.
  EXPECT_FALSE(QFile::exists(pdf()));

  // The same through run(): progress up to the total, or nothing after a cancel.
  TreeReport again(treeReportKinds()[3], 100, [](int i) { return item(QString::number(i), "", "", ""); }, style());
  work::SimpleControl control;
  auto printer2 = makePdfPrinter(pdf("run.pdf"));
  // Slices of 40 do not divide 100 evenly, so the last one is shorter; the count still has to end
  // at exactly 100.
  EXPECT_TRUE(again.run(printer2.get(), control, 40));
  EXPECT_EQ(control.done(), 100);
  EXPECT_EQ(control.total(), 100);
  // Without lists the rows step 0.24 from 1.25, and the limit of 9.6 is passed after 35 of them
  // (9.65). So the pages hold 35, 35 and 30 rows.
  EXPECT_EQ(pdfPageCount(pdf("run.pdf")), 3);

  TreeReport stopped(treeReportKinds()[3], 100, [](int i) { return item(QString::number(i), "", "", ""); }, style());
  work::SimpleControl cancelled;
  // Cancelled before the run begins: run() has to return false, end in the Cancelled state and
  // leave no file, not even an empty one.
  cancelled.cancel();
  auto printer3 = makePdfPrinter(pdf("stopped.pdf"));
  EXPECT_FALSE(stopped.run(printer3.get(), cancelled));
  EXPECT_EQ(stopped.state(), ReportJob::State::Cancelled);
  EXPECT_FALSE(QFile::exists(pdf("stopped.pdf")));
}

}  // namespace
