// The tree reports and the album pictures report, started as the program
// starts them, printed to PDF and read back.

#include "PrintFixture.h"

#include "output/ListReports.h"
#include "output/AlbumReportChooser.h"
#include "output/PrintRegistry.h"
#include "platform/StyledWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace print_test {
namespace {

// Fills the catalog trees, starts the tree and album reports, and checks text positions, page
// breaks, images and job titles in the PDFs that come out. A test starts a report through
// PrintListReport, PrintAlbumPictures, the chooser or a menu request, then calls waitForReports
// before it opens pdf(n), because the start returns while the report is still pending. The busy
// flags in AppGlobals, jobTitles and notices show what happened around the printing. pdf(n) counts
// reports in starting order, a cancelled one included, so a second report is pdf(2) even when the
// first left no file.
class ListReports : public PrintFixture {};

// Depth-first order gives the row numbers used below: 0 Sea-side, 1 Jean-Luc, 2 deeper, 3
// Anne-Marie, 4 Empty. The descriptions and paths hold hyphens on purpose, so a split at the wrong
// place shows up as a shifted column.
TEST_F(ListReports, RowsFollowTheTreeAndTakeItemColumnsFromTheNodesData) {
  QTreeWidget* tree = host.catalogTree(Kind::Picture);
  QTreeWidgetItem* seaside = addList(tree, Kind::Picture, QStringLiteral("Sea-side"));
  QTreeWidgetItem* jean = addItem(seaside, QStringLiteral("Jean-Luc"), QStringLiteral("Sun - and sand"),
                                  QStringLiteral("/pics/2019-05-01.jpg"), 17);
  // A child below an item is unusual for these trees; it must still come out as a row of its own
  // at level 2, between its parent and the parent's next sibling.
  new QTreeWidgetItem(jean, QStringList{QStringLiteral("deeper")});
  // A node made elsewhere carries only its text: split at " - ", so a
  // hyphen inside a word stays where it is.
  seaside->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("Anne-Marie - Beach-side - /p/a-b.jpg - 9")}));
  addList(tree, Kind::Picture, QStringLiteral("Empty"));
  // All five rows are expected although every branch is closed, so the rows must not depend on
  // what is expanded on screen.
  tree->collapseAll();

  const auto rows = TreeReportRows(tree);
  // An assertion rather than an expectation, since the indexes up to 4 below would run past a
  // shorter vector.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].level, 0);
  EXPECT_EQ(rows[0].text, seaside->text(0));
  // Row 1 takes its columns from the data addItem attached, where "Sun - and sand" survives whole
  // although it contains the separator; row 3 has only text to split, so its four columns come
  // from the three " - " separators.
  const struct {
    size_t row;
    const char *name, *description, *path, *id;
  } items[] = {
      {1, "Jean-Luc", "Sun - and sand", "/pics/2019-05-01.jpg", "17"},
      {3, "Anne-Marie", "Beach-side", "/p/a-b.jpg", "9"},
  };
  for (const auto& c : items) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows[c.row].level, 1);
    EXPECT_EQ(rows[c.row].name, QString::fromUtf8(c.name));
    EXPECT_EQ(rows[c.row].description, QString::fromUtf8(c.description));
    EXPECT_EQ(rows[c.row].path, QString::fromUtf8(c.path));
    EXPECT_EQ(rows[c.row].recordId, QString::fromUtf8(c.id));
  }
  EXPECT_EQ(rows[2].level, 2);
  EXPECT_EQ(rows[4].level, 0);
}

// Each tree's report: its title, first heading and busy flag, and the
// hourglass for all but the photo albums.
struct KindReport {
  Kind kind;
  const char* title;
  const char* heading;
  // A pointer to member, applied as AppGlobals.*r.busy, so that one test body can check a
  // different flag for each kind.
  bool TGlobals::*busy;
  bool hourglass;
};

class EveryTreeReport : public PrintFixture, public ::testing::WithParamInterface<KindReport> {};

// Runs once for each entry of the suite below. The same two items go into each tree, so the
// expected positions are shared and only title, first heading, flag and cursor vary.
TEST_P(EveryTreeReport, PrintsTheTreeWithHeadingsAndWholeHyphenatedColumns) {
  const KindReport& r = GetParam();
  QTreeWidget* tree = host.catalogTree(r.kind);
  QTreeWidgetItem* list = addList(tree, r.kind, QStringLiteral("Best-of 2026"));
  addItem(list, QStringLiteral("Jean-Luc"), QStringLiteral("Sun - and sand"), QStringLiteral("/media/2019-05-01.dat"),
          17);
  addItem(list, QStringLiteral("Plain"), QStringLiteral("Nothing special"), QStringLiteral("/media/plain.dat"), 18);
  // Cleared first so that the true seen after the start can only have been set by the report
  // itself.
  AppGlobals.*r.busy = false;

  ASSERT_TRUE(PrintListReport(r.kind));
  EXPECT_TRUE(AppGlobals.*r.busy);
  // The cursor is compared with the hourglass field in both directions: a photo album report that
  // set one would fail just as a video report without one would.
  EXPECT_EQ(QGuiApplication::overrideCursor() != nullptr, r.hourglass);
  waitForReports();
  // Both the flag and the cursor must be given back once the report has finished; a flag left set
  // would keep looking like a running report.
  EXPECT_FALSE(AppGlobals.*r.busy);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(notices->messages.empty());

  ASSERT_EQ(jobTitles, QStringList{QString::fromUtf8(r.title)});
  ASSERT_EQ(pdfPageCount(pdf(1)), 1);
  const PdfPage page = pdfWords(pdf(1)).at(0);
  const auto title = page.find(QString::fromUtf8(r.title));
  ASSERT_TRUE(title);
  // The title is centred, so its middle is compared with the middle of an 8.3 inch wide area
  // starting at the margin. Checking its left edge would need a different number for each title's
  // width.
  EXPECT_NEAR((title->x + title->right) / 2, kMargin + 8.3 / 2, kTolerance);
  EXPECT_NEAR(title->y, kMargin + 0.6, kTolerance);
  // The two numbers are inches across and down. The headings share the line at 1.1, and the
  // columns below start slightly to the right of them, for example the record number at 7.2 under
  // a heading at 7.0.
  EXPECT_AT(page, QString::fromUtf8(r.heading), 0.4, 1.1);
  EXPECT_AT(page, QStringLiteral("Record No."), 7.0, 1.1);
  EXPECT_AT(page, QStringLiteral("Page No.:"), 7.0, 0.2);
  // The list node's whole text, its rule (one hyphen more under the first
  // list), then the items 0.24 inch apart.
  EXPECT_AT(page, list->text(0), 0.5, 1.57);
  // The first item prints at 1.72 + 0.24 = 1.96 and the second at 1.72 + 0.48 = 2.20. The columns
  // hold at 0.7, 2.4, 5.0 and 7.2 whatever the length of the text before them.
  EXPECT_AT(page, QStringLiteral("Jean-Luc"), 0.7, 1.96);
  EXPECT_AT(page, QStringLiteral("Sun - and sand"), 2.4, 1.96);
  EXPECT_AT(page, QStringLiteral("/media/2019-05-01.dat"), 5.0, 1.96);
  EXPECT_AT(page, QStringLiteral("17"), 7.2, 1.96);
  EXPECT_AT(page, QStringLiteral("Plain"), 0.7, 2.20);
  EXPECT_AT(page, QStringLiteral("18"), 7.2, 2.20);
}

// A new kind of tree needs an entry here with its own busy flag. The last value is false for the
// albums alone, because that report leaves the cursor as it is.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryTreeReport,
    ::testing::Values(
        KindReport{Kind::Picture, "Photo Albums Report", "Photo Album / Picture Name", &TGlobals::AlbumPrinterBusy, false},
        KindReport{Kind::Video, "Video Play List Report", "Video Play List / Video Name", &TGlobals::VideoPrinterBusy, true},
        KindReport{Kind::Music, "Music Play List Report", "Music Play List / Music Name", &TGlobals::MusicPrinterBusy, true},
        KindReport{Kind::Sound, "Sound Play List Report", "Sound Play List / Sound Name", &TGlobals::SoundPrinterBusy, true},
        KindReport{Kind::Document, "Document List Report", "Document List / Document Name", &TGlobals::DocPrinterBusy,
                   true}));

// The limit is tested after a node has printed, not before: item 32 at 9.40 is still under 9.6, so
// item 33 follows on the same page, and only its 9.64 passes the limit and sends item 34 over.
TEST_F(ListReports, ANodePastNinePointSixInchesStartsTheNextPage) {
  QTreeWidgetItem* list = addList(host.catalogTree(Kind::Music), Kind::Music, QStringLiteral("Long"));
  // Forty items leave seven for the second page, which end at 1.49 + 6 * 0.24 = 2.93, so a third
  // page would mean a break in the wrong place.
  for (int i = 1; i <= 40; ++i)
    addItem(list, QStringLiteral("Song%1").arg(i), QStringLiteral("d"), QStringLiteral("/m/%1.mp3").arg(i), 100 + i);
  ASSERT_TRUE(PrintListReport(Kind::Music));
  waitForReports();
  ASSERT_EQ(pdfPageCount(pdf(1)), 2);
  const auto pages = pdfWords(pdf(1));
  // The list's rule ends at 1.72; item k prints at 1.72 + 0.24 k. Item 33
  // prints at 9.64; from there the next node starts a new page.
  EXPECT_AT(pages[0], QStringLiteral("Song33"), 0.7, 9.64);
  EXPECT_FALSE(pages[0].has(QStringLiteral("Song34")));
  // A continued page starts its nodes at 1.49, higher than the 1.57 of the list node on page one,
  // and repeats the headings and the page number.
  EXPECT_AT(pages[1], QStringLiteral("Song34"), 0.7, 1.49);
  EXPECT_AT(pages[1], QStringLiteral("2"), 7.8, 0.2);
  EXPECT_AT(pages[1], QStringLiteral("Music Play List / Music Name"), 0.4, 1.1);
}

// With no nodes the report still counts as started and makes a file; the headings must not wait
// for a first row.
TEST_F(ListReports, AnEmptyTreePrintsOnePageOfHeadings) {
  ASSERT_TRUE(PrintListReport(Kind::Document));
  waitForReports();
  ASSERT_EQ(pdfPageCount(pdf(1)), 1);
  const PdfPage page = pdfWords(pdf(1)).at(0);
  EXPECT_TRUE(page.has(QStringLiteral("Document List Report")));
  EXPECT_TRUE(page.has(QStringLiteral("File Path")));
  EXPECT_TRUE(page.has(QStringLiteral("Date:")));
}

// The wanted album stands between two others, so the report has to start at its node and stop at
// the next one. Its four pictures cover a good image, bytes that do not decode, a record that was
// never added, and a good image again after both failures.
TEST_F(ListReports, AlbumPicturesPrintEachPictureOfTheAlbumWithItsTexts) {
  QTreeWidget* tree = host.catalogTree(Kind::Picture);
  const QByteArray red = encoded(filled(120, 80, Qt::red), "PNG");
  const QByteArray blue = encoded(filled(80, 120, Qt::blue), "JPG");
  QTreeWidgetItem* archive = addList(tree, Kind::Picture, QStringLiteral("Archive"));
  addItem(archive, QStringLiteral("Old"), QStringLiteral("before"), QStringLiteral("/p/old.png"),
          addPicture(QStringLiteral("Archive"), QStringLiteral("Old"), {}, {}, red));
  QTreeWidgetItem* family = addList(tree, Kind::Picture, QStringLiteral("Family"));
  // Long enough to need more than one line beside the picture, so that wrapping can be told from
  // clipping.
  const QString comments = QStringLiteral("Taken on the first warm day of the year, just before the rain came down "
                                          "over the hills");
  addItem(family, QStringLiteral("Jean-Luc"), QStringLiteral("In the garden - with the dog, the cat and all the neighbours"),
          QStringLiteral("/p/jean-luc.png"),
          addPicture(QStringLiteral("Family"), QStringLiteral("Jean-Luc"), {}, comments, red));
  // The bytes begin like a JPEG but hold no image. The record itself exists with the comment
  // "kept", which lets the test tell a failed decode from a failed lookup.
  addItem(family, QStringLiteral("Broken"), QStringLiteral("d"), QStringLiteral("/p/bad.jpg"),
          addPicture(QStringLiteral("Family"), QStringLiteral("Broken"), {}, QStringLiteral("kept"),
                     QByteArray("\xff\xd8\xff\xe0 not really a picture", 26)));
  // No addPicture call made record 9999, so the name on the page can come only from the tree.
  addItem(family, QStringLiteral("Gone"), QStringLiteral("d"), QStringLiteral("/p/gone.jpg"), 9999);
  addItem(family, QStringLiteral("Blue"), QStringLiteral("last"), QStringLiteral("/p/blue.jpg"),
          addPicture(QStringLiteral("Family"), QStringLiteral("Blue"), {}, {}, blue));
  QTreeWidgetItem* trips = addList(tree, Kind::Picture, QStringLiteral("Trips"));
  addItem(trips, QStringLiteral("Away"), QStringLiteral("d"), QStringLiteral("/p/away.png"),
          addPicture(QStringLiteral("Trips"), QStringLiteral("Away"), {}, {}, red));

  AppGlobals.AlbumPicturesPrinterBusy = false;
  // The lower-case name finds the album "Family", so the match ignores case, while the title
  // repeats the name as it was passed in.
  ASSERT_TRUE(PrintAlbumPictures(QStringLiteral("family")));
  EXPECT_TRUE(AppGlobals.AlbumPicturesPrinterBusy);
  waitForReports();
  EXPECT_FALSE(AppGlobals.AlbumPicturesPrinterBusy);
  EXPECT_TRUE(notices->messages.empty());
  EXPECT_EQ(jobTitles, QStringList{QStringLiteral("Pictures in Photo Album - family")});

  // 3.3 inches an entry from 1.25: the fourth would start past 9.3 and
  // goes to the next page.
  ASSERT_EQ(pdfPageCount(pdf(1)), 2);
  const auto pages = pdfWords(pdf(1));
  const PdfPage& p1 = pages[0];
  EXPECT_TRUE(p1.has(QStringLiteral("Pictures in Photo Album - family")));
  EXPECT_AT(p1, QStringLiteral("Date:"), 0.2, 0.2);
  // The rule of hyphens runs to the printable area's edge.
  const auto rule = std::find_if(p1.words.begin(), p1.words.end(),
                                 [](const PdfWord& w) { return w.text.startsWith(QString(100, QLatin1Char('-'))); });
  ASSERT_NE(rule, p1.words.end());
  EXPECT_NEAR(rule->x, kMargin + 0.25, kTolerance);
  EXPECT_NEAR(rule->y, kMargin + 0.9, kTolerance);
  EXPECT_AT(p1, QStringLiteral("Jean-Luc"), 4.35, 1.25);
  // The description gets a single line, 0.35 below the name, and the words that do not fit are
  // dropped; the comments, in contrast, wrap and keep their last words.
  EXPECT_AT(p1, QStringLiteral("In the garden - with the dog, the cat"), 4.35, 1.60);
  EXPECT_FALSE(p1.has(QStringLiteral("neighbours")));
  EXPECT_TRUE(p1.has(QStringLiteral("Taken on the first warm day of the year,")));
  EXPECT_TRUE(p1.has(QStringLiteral("over the hills")));
  EXPECT_AT(p1, QStringLiteral("Broken"), 4.35, 4.55);
  // The message takes the picture's place on the left and names the path, while the entry keeps
  // its full height. That is why Gone still starts at 7.85.
  EXPECT_AT(p1, QStringLiteral("Cannot Print Image - /p/bad.jpg"), 0.3, 4.55);
  EXPECT_TRUE(p1.has(QStringLiteral("kept")));  // its record was found
  EXPECT_AT(p1, QStringLiteral("Gone"), 4.35, 7.85);
  EXPECT_AT(p1, QStringLiteral("Cannot Print Image - /p/gone.jpg"), 0.3, 7.85);
  EXPECT_AT(pages[1], QStringLiteral("Blue"), 4.35, 1.25);
  EXPECT_AT(pages[1], QStringLiteral("2"), 7.8, 0.2);
  for (const PdfPage& p : pages)
    for (const char* other : {"Old", "Away"}) EXPECT_FALSE(p.has(QString::fromUtf8(other))) << other;

  // Two images for four entries: Jean-Luc on page one and Blue on page two. The failed entries
  // must not leave an empty or repeated image behind.
  const auto images = pdfImages(pdf(1));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].page, 1);
  EXPECT_EQ(images[1].page, 2);
}

// An unknown album is no error: the report starts, prints its title and ends without entries.
TEST_F(ListReports, AnAlbumNotInTheTreePrintsItsHeaderPage) {
  addItem(addList(host.catalogTree(Kind::Picture), Kind::Picture, QStringLiteral("Family")), QStringLiteral("A"),
          QStringLiteral("d"), QStringLiteral("/p/a.png"), 1);
  ASSERT_TRUE(PrintAlbumPictures(QStringLiteral("Nowhere")));
  waitForReports();
  ASSERT_EQ(pdfPageCount(pdf(1)), 1);
  const PdfPage page = pdfWords(pdf(1)).at(0);
  EXPECT_TRUE(page.has(QStringLiteral("Pictures in Photo Album - Nowhere")));
  // This check needs has() to match more strictly than a bare substring, since the title contains
  // "Album" with the same capital letter.
  EXPECT_FALSE(page.has(QStringLiteral("A")));
}

// The list of albums is read when the window is shown, so the test hides and shows it again after
// filling the tree. RDOPTION2 prints the album picked in the box and RDOPTION1 the report on all
// albums, which has no use for the box and disables it.
TEST_F(ListReports, ChooserListsEveryAlbumAndStartsTheChosenReport) {
  TORPrint1 chooser;
  chooser.show();
  EXPECT_EQ(chooser.CMBALBUMS->count(), 0);  // no albums: an empty list

  QTreeWidget* tree = host.catalogTree(Kind::Picture);
  addList(tree, Kind::Picture, QStringLiteral("Family"));
  QTreeWidgetItem* trips = addList(tree, Kind::Picture, QStringLiteral("Trips"));
  addItem(trips, QStringLiteral("Away"), QStringLiteral("d"), QStringLiteral("/p/away.png"), 5);
  chooser.hide();
  chooser.show();
  EXPECT_EQ(chooser.size(), QSize(344, 290));
  ASSERT_EQ(chooser.CMBALBUMS->count(), 2);
  EXPECT_EQ(chooser.CMBALBUMS->itemText(0), QStringLiteral("Family"));
  EXPECT_EQ(chooser.CMBALBUMS->currentIndex(), 0);
  EXPECT_TRUE(chooser.RDOPTION2->isChecked());
  EXPECT_TRUE(chooser.CMBALBUMS->isEnabled());

  chooser.CMBALBUMS->setCurrentIndex(1);
  // Each report is waited for before the next click, which keeps the first job at pdf(1) and the
  // second at pdf(2).
  chooser.OKBtn1->click();
  waitForReports();
  chooser.RDOPTION1->click();
  EXPECT_FALSE(chooser.CMBALBUMS->isEnabled());
  chooser.OKBtn1->click();
  waitForReports();
  // Starting a report leaves the chooser open, so several can be printed in a row.
  EXPECT_TRUE(chooser.isVisible());
  EXPECT_EQ(jobTitles, (QStringList{QStringLiteral("Pictures in Photo Album - Trips"), QStringLiteral("Photo Albums Report")}));
  EXPECT_TRUE(pdfWords(pdf(1)).at(0).has(QStringLiteral("Away")));
  EXPECT_TRUE(pdfWords(pdf(2)).at(0).has(QStringLiteral("Away")));
}

// The print windows must be registered before windows::open can route a ListReportRequest. Such a
// request opens no window, hence the null result even when the report starts.
TEST_F(ListReports, MenuRequestsStartTheReportsAndAPrinterThatWillNotStartIsReported) {
  RegisterPrintWindows();
  addList(host.catalogTree(Kind::Video), Kind::Video, QStringLiteral("Films"));
  EXPECT_EQ(windows::open(windows::ListReportRequest{Kind::Video}), nullptr);
  waitForReports();
  EXPECT_TRUE(pdfWords(pdf(1)).at(0).has(QStringLiteral("Video Play List Report")));

  // Applies to the next report alone. A failure must clean up like a success: flag cleared, cursor
  // restored, and exactly one error message.
  nextPrinterFails = true;
  windows::open(windows::ListReportRequest{Kind::Sound});
  waitForReports();
  EXPECT_FALSE(AppGlobals.SoundPrinterBusy);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_EQ(notices->messages[0].caption, notices::ErrorCaption);
  EXPECT_TRUE(notices->saw(QStringLiteral("cannot be written"))) << qPrintable(notices->messages[0].text);
}

// The long report is there to be still printing when Cancel is pressed; the short one proves that
// the queue moves on afterwards.
TEST_F(ListReports, ReportsPrintOneAfterAnotherAndCancelDropsTheOneUnderWay) {
  QTreeWidgetItem* list = addList(host.catalogTree(Kind::Video), Kind::Video, QStringLiteral("Many"));
  for (int i = 0; i < 20000; ++i) addItem(list, QStringLiteral("V%1").arg(i), {}, {}, i);
  addList(host.catalogTree(Kind::Music), Kind::Music, QStringLiteral("Few"));

  ASSERT_TRUE(PrintListReport(Kind::Video));
  ASSERT_TRUE(PrintListReport(Kind::Music));
  EXPECT_EQ(printing::ReportsPending(), 2);
  EXPECT_TRUE(AppGlobals.VideoPrinterBusy);
  EXPECT_FALSE(AppGlobals.MusicPrinterBusy);  // waits its turn
  QProgressDialog* progress = printing::ReportProgress();
  ASSERT_NE(progress, nullptr);
  // One step for each node: 20000 items and the list node above them.
  EXPECT_EQ(progress->maximum(), 20001);
  // Waits for real progress so that the click interrupts a report under way and not one that has
  // yet to begin.
  ASSERT_TRUE(waitFor([&] { return progress->value() > 0; }));
  auto* cancel = progress->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  cancel->click();

  waitForReports();
  // Cancelling leaves no partial file and, as the empty notices below show, is not reported as an
  // error.
  EXPECT_FALSE(QFile::exists(pdf(1)));
  EXPECT_FALSE(AppGlobals.VideoPrinterBusy);
  EXPECT_TRUE(pdfWords(pdf(2)).at(0).has(QStringLiteral("Few")));
  EXPECT_TRUE(notices->messages.empty());
}

TEST_F(ListReports, WithoutADefaultPrinterThePrintDialogProposesAPdfFile) {
  if (print::hasDefaultPrinter()) GTEST_SKIP() << "this system has a default printer";
  // An empty source takes away the fixture's printers, so the program's own choice of printer
  // runs. The old source is kept and put back below for the tests that follow.
  printing::PrinterSource tests = printing::SetPrinterSource({});
  QString proposed;
  // PrintAlbumPictures blocks inside the modal dialog, so the timer is set beforehand and fires
  // from the dialog's own event loop. The file name is read before reject(), which then makes the
  // call return false.
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      proposed = dialog->printer()->outputFileName();
      dialog->reject();
    }
  });
  EXPECT_FALSE(PrintAlbumPictures(QStringLiteral("A/B")));
  printing::SetPrinterSource(std::move(tests));
  EXPECT_EQ(proposed, printing::DefaultPdfFileName(QStringLiteral("Pictures in Photo Album - A/B")));
  // The slash in the album name would otherwise be taken for a folder, so it becomes an
  // underscore: "A/B" gives "A_B.pdf".
  EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Pictures in Photo Album - A_B.pdf"))) << qPrintable(proposed);
  EXPECT_EQ(printing::ReportsPending(), 0);
}

}  // namespace
}  // namespace print_test
