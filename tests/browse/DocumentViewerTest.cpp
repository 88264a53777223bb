/*
 * Opens text, web and PDF files through windows::open, as the main window does, and checks the
 * document window that results: which view is in front, what text it holds, and what it reports to
 * its host. The fixture puts a text web view in place of the browser engine and owns the opened
 * windows until the test ends. Commands act on the window directly, while their effects are read
 * back from shared state: AppGlobals, FindPosition, the recorded messages in notes and the
 * captions in host. Answers to modal prompts have to be queued before the command that raises
 * them. The last test needs no window and checks a plain rule from a table.
 */
#include "BrowseFixtures.h"

#include "browse/DocumentViewer.h"
#include "browse/FindText.h"
#include "browse/ViewerRules.h"
#include "browse/WebView.h"
#include "core/FileTypes.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"
#include "platform/TextView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollBar>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <optional>

using namespace browse_test;
using testing_support::RecordedRequests;

namespace {

// Member order matters here. Members are destroyed in reverse, so windows_ deletes the windows
// first, while the temporary folder holding their files still exists.
class DocumentViewer : public ::testing::Test, protected CatalogueFolder {
 protected:
  QTemporaryDir files;
  // Initialised by the call that installs the text web view, so the swap is in force before any
  // test body opens a window. The destructor hands the old maker back.
  WebViewMaker previousMaker = SetWebViewMaker(MakeTextWebView);
  // Owns each window that open() returns. Tests get raw pointers that stay valid for the whole
  // test and must not delete them.
  std::vector<std::unique_ptr<TMDIChild2>> windows_;

  DocumentViewer() { RegisterDocumentViewer(); }
  ~DocumentViewer() override { SetWebViewMaker(previousMaker); }

  // Writes bytes unchanged, with no line-end translation because Text mode is not set. The QFile
  // is closed on return, so the content is on disk before the caller opens the path. Writing the
  // same name twice replaces the file.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = files.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }
  // Opened as the main window opens a document.
  TMDIChild2* open(const QString& path, std::optional<TFileTypeFlags> given = std::nullopt) {
    // Without given flags the file extension decides how the file is shown. A test passes flags
    // itself when the request is an address, not a file.
    const TFileTypeFlags flags = given ? *given : ClassifyFileType(FileExtension(path));
    auto* w = qobject_cast<TMDIChild2*>(windows::open(windows::DocumentRequest{path, flags}));
    if (!w) return nullptr;
    windows_.emplace_back(w);
    w->show();
    return w;
  }
  // Answers the modal find prompt the way a user would.
  static void answerFindPrompt(const QString& text, bool ok) {
    // The zero timer fires once an event loop runs, which is the one the modal prompt starts. The
    // call therefore has to come before the command; afterwards it would be too late, as the
    // command blocks until the prompt closes.
    QTimer::singleShot(0, [text, ok] {
      auto* prompt = qobject_cast<TFindText1*>(QApplication::activeModalWidget());
      // Inside the lambda a failed assertion leaves just the lambda, not the test that queued it.
      ASSERT_TRUE(prompt);
      EXPECT_EQ(prompt->windowTitle(), "Find Text");
      prompt->Text1->setText(text);
      (ok ? prompt->OKBtn1 : prompt->CancelBtn)->click();
    });
  }
};

}  // namespace

TEST_F(DocumentViewer, ADocIsCutDownAndTheNextPageStillOpensInTheBrowser) {
  TMDIChild2* doc = open(write("letter.DOC", "Dear [Sir]:\tcaf\xc3\xa9 \"ok\"\r\nBye #2\r\n"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Views->currentWidget(), doc->RichEdit1);
  // Letters, digits, spaces and line breaks survive. The brackets, colon, tab, quotes, # and both
  // bytes of the UTF-8 é are dropped, so "Sir" and "caf" run together.
  EXPECT_EQ(doc->RichEdit1->text(), QStringLiteral("Dear Sircaf ok\r\nBye 2\r\n"));
  EXPECT_EQ(doc->AllowedCharsTable.size(), 85);
  EXPECT_FALSE(doc->EnterURL1->isEnabled());
  // Opening a ".DOC" leaves the saved option as the user set it.
  EXPECT_FALSE(AppGlobals.ShowSource);

  const QByteArray page = "<html><head><title>Local Page</title></head><body><p>Hello</p></body></html>";
  const QString pagePath = write("page.htm", page);
  TMDIChild2* htm = open(pagePath);
  ASSERT_TRUE(htm && htm->WebBrowser1);
  EXPECT_TRUE(htm->browserShown());
  EXPECT_TRUE(htm->Frame1->isVisible());
  EXPECT_TRUE(htm->EnterURL1->isEnabled());
  EXPECT_EQ(htm->RichEdit1->text(), QString::fromUtf8(page));  // the source, for the toggle
  EXPECT_EQ(htm->LocationName, "Local Page");
  // The location is the file as a URL, while the host is told the plain path.
  EXPECT_EQ(htm->LocationAddress, QUrl::fromLocalFile(pagePath).toString());
  EXPECT_EQ(host.lastViewedItem, pagePath);
  htm->TogglebetweenDocumentandSource1Click();
  EXPECT_EQ(htm->Views->currentWidget(), htm->RichEdit1);
  htm->TogglebetweenDocumentandSource1Click();
  EXPECT_TRUE(htm->browserShown());
  // Text files have no page to toggle to.
  doc->TogglebetweenDocumentandSource1Click();
  EXPECT_EQ(doc->Views->currentWidget(), doc->RichEdit1);

  // An address the main window sends to the browser is not read as a file.
  TFileTypeFlags web;
  web.IsTextFile = web.IsBrowserFile = true;
  TMDIChild2* site = open(QStringLiteral("www.example.com"), web);
  EXPECT_TRUE(site->browserShown());
  EXPECT_EQ(site->LocationAddress, "http://www.example.com");
  EXPECT_TRUE(notes->messages.empty());

  // With the option set the same page shows its source.
  AppGlobals.ShowSource = true;
  TMDIChild2* source = open(pagePath);
  // With the option set no web view is created at all, rather than one being made and hidden.
  EXPECT_FALSE(source->WebBrowser1);
  EXPECT_EQ(source->Views->currentWidget(), source->RichEdit1);
}

// The text has matches for "one" at 0, 8 and 16, the last in capitals, so the search must ignore
// case. Each Find Next continues from FindPosition and the stored FindTextString, which makes the
// order of the steps part of the test.
TEST_F(DocumentViewer, FindSelectsMatchesAndStartsAgainAfterAFailedSearch) {
  TMDIChild2* w = open(write("words.txt", "one Two one two ONE"));
  ASSERT_TRUE(w);
  answerFindPrompt(QStringLiteral("one"), true);
  w->FindTextinTextFile1Click();
  EXPECT_EQ(AppGlobals.FindTextString, "one");
  EXPECT_EQ(w->RichEdit1->selectionStart(), 0);  // a match at the very beginning
  EXPECT_EQ(w->RichEdit1->selectedText(), "one");

  struct Step {
    qsizetype selected;  // -1: nothing selected
    qsizetype next;
  };
  // Each hit leaves FindPosition one past its start: 8 gives 9, 16 gives 17. From 17 nothing is
  // left, so the selection is cleared and the position returns to 0; the next call then finds the
  // first match again and leaves 1.
  const Step steps[] = {{8, 9}, {16, 17}, {-1, 0}, {0, 1}};
  for (const Step& s : steps) {
    w->FindNextOccuranceofTextinTextFile1Click();
    EXPECT_EQ(w->RichEdit1->selectionStart(), s.selected);
    EXPECT_EQ(FindPosition, s.next);
  }
  EXPECT_EQ(w->RichEdit1->selectedText(), "one");

  // Cancel searches for nothing: the selection goes, nothing else happens.
  answerFindPrompt(QStringLiteral("two"), false);
  w->FindTextinTextFile1Click();
  // The word "two" was typed before Cancel, but it must not be kept as the search text.
  EXPECT_EQ(AppGlobals.FindTextString, QString());
  EXPECT_EQ(w->RichEdit1->selectionLength(), 0);
  EXPECT_TRUE(notes->messages.empty());
}

// The font command asks through the program's chooser, so whoever answers
// it (a test, the sweep) is asked, and the text view takes the font chosen.
TEST_F(DocumentViewer, FontCommandGivesTheTextViewTheChosenFont) {
  TMDIChild2* w = open(write("notes.txt", "Some text"));
  ASSERT_TRUE(w);
  // A dialog of its own would wait for a person: it is turned away and noted.
  bool ownDialog = false;
  // A modal dialog would block trigger() below, but its own event loop still serves timers, so
  // this one can close the dialog from inside. The test then fails on ownDialog instead of
  // hanging.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ownDialog = true;
      dialog->reject();
    }
  });
  guard.start(10);
  QFont chosen(QStringLiteral("DejaVu Serif"), 17);
  chosen.setItalic(true);
  // Queues the answer for the program's chooser. The list being empty afterwards proves that the
  // chooser was asked and the answer used up.
  notes->fonts = {chosen};
  w->mnuFontSize->trigger();
  EXPECT_FALSE(ownDialog);
  EXPECT_TRUE(notes->fonts.empty());
  EXPECT_EQ(w->RichEdit1->font().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(w->RichEdit1->font().pointSize(), 17);
  EXPECT_TRUE(w->RichEdit1->font().italic());
}

TEST_F(DocumentViewer, ShowsTextInEitherEncodingAndBinaryFilesWithoutHanging) {
  // The literal is split before the "e" because a hex escape takes every hex digit that follows;
  // unsplit, \x9f would swallow the letter.
  EXPECT_EQ(open(write("utf8.txt", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac 5\n"))->RichEdit1->text(),
            QStringLiteral("Gr\u00fc\u00dfe \u20ac 5\n"));
  // The same text in single bytes: fc, df and 80 are ü, ß and € in Windows-1252. They do not form
  // valid UTF-8, so the viewer has to fall back to the other encoding.
  EXPECT_EQ(open(write("ansi.txt", "Gr\xfc\xdf" "e \x80 5\n"))->RichEdit1->text(),
            QStringLiteral("Gr\u00fc\u00dfe \u20ac 5\n"));

  // 4 MB of noise without a line break in the first half.
  QByteArray noise(4 << 20, '\0');
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  QRandomGenerator rng(7);
  for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char(rng.bounded(256));
  // Clears line breaks from the first 2,097,152 bytes, leaving one unbroken line of that length at
  // least.
  for (qsizetype i = 0; i < noise.size() / 2; ++i)
    if (noise[i] == '\n' || noise[i] == '\r') noise[i] = 'x';
  QElapsedTimer t;
  t.start();
  TMDIChild2* bin = open(write("blob.dat", noise));
  ASSERT_TRUE(bin);
  bin->resize(800, 600);
  // Selects ten characters at the midpoint, where the stretch without line breaks ends.
  bin->RichEdit1->setSelection(noise.size() / 2, 10);
  // grab() paints at once, so the cost of drawing falls inside the measured time along with
  // loading and selecting.
  bin->grab();  // painted rows of noise, in full
  EXPECT_LT(t.elapsed(), 5000);
  // One character per byte: nothing may be merged, dropped or cut at a zero byte.
  EXPECT_EQ(bin->RichEdit1->text().size(), noise.size());
  // The unbroken half must be split into rows of at most MaxRowChars, which gives a lower limit on
  // the row count. Breaks in the second half can only add rows.
  EXPECT_GE(bin->RichEdit1->rowCount(), (noise.size() / 2) / TextView::MaxRowChars);
  EXPECT_TRUE(notes->messages.empty());

  // A file that cannot be read says so; the window stays.
  TMDIChild2* gone = open(files.filePath("gone.txt"));
  ASSERT_TRUE(gone);
  // The list was empty just before, so this single message comes from opening the missing file.
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].text.toStdString(),
            "The file \"" + files.filePath("gone.txt").toStdString() + "\" cannot be read.");
  EXPECT_EQ(gone->RichEdit1->text(), QString());
}

TEST_F(DocumentViewer, ActivationFillsTheMainWindowsCaptionAndStatusBar) {
  AppGlobals.ProgramTitle = QStringLiteral("Pelmora 7.6");
  struct Case {
    QByteArray bytes;
    QString sizeText;
    int sizeWidth;
  };
  // An empty file shows no size and its panel shrinks to width 0, while 1234 bytes gives "1234
  // Bytes" in a panel of width 100.
  const Case cases[] = {{QByteArray(), QString(), 0}, {QByteArray(1234, 'x'), QStringLiteral("1234 Bytes"), 100}};
  for (const Case& c : cases) {
    // The size goes into the name, giving s0.txt and s1234.txt, so the second window's caption
    // cannot be mistaken for the first one's.
    const QString path = write(QStringLiteral("s%1.txt").arg(c.bytes.size()), c.bytes);
    TMDIChild2* w = open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(host.mainCaption, AppGlobals.ProgramTitle + QStringLiteral(" - ") + path);
    EXPECT_EQ(host.selectedItem, path);
    EXPECT_EQ(host.statusPanels[0], QFileInfo(path).fileName());
    EXPECT_EQ(host.statusWidths[0], 200);
    EXPECT_EQ(host.statusWidths[1], 0);
    EXPECT_EQ(host.statusPanels[2], c.sizeText);
    EXPECT_EQ(host.statusWidths[2], c.sizeWidth);
    EXPECT_EQ(host.statusWidths[3], 400);
    EXPECT_EQ(AppGlobals.QuikTipsMode, QLatin1Char('T'));
  }
}

TEST_F(DocumentViewer, FavouritesAreWrittenBesideEachOtherInTheProgramsFavouritesFolder) {
  const QString pagePath = write("fav.html", "<html><head><title>My/Page</title></head><body>x</body></html>");
  TMDIChild2* w = open(pagePath);
  ASSERT_TRUE(w);
  // Added twice on purpose: the second shortcut must get a new name instead of overwriting the
  // first.
  w->TURLADDBTNClick();
  w->TURLADDBTNClick();
  const QString favourites = FavoritesFolder();
  EXPECT_EQ(favourites, QDir(folder.path()).filePath("Favorites"));
  // The slash in the title cannot stand in a file name and becomes a space. "My Page (2).Url"
  // sorts first because a space comes before a dot.
  EXPECT_EQ(QDir(favourites).entryList(QDir::Files, QDir::Name), (QStringList{"My Page (2).Url", "My Page.Url"}));
  EXPECT_EQ(ReadUrlShortcut(favourites + QStringLiteral("/My Page.Url")), QUrl::fromLocalFile(pagePath).toString());
}

// "Display Favorites" shows every column wide enough for what it holds,
// the names first of all.
TEST_F(DocumentViewer, FavouritesShowTheirNamesWhole) {
  const QString page = write("fav.html", "<html><head><title>Harbour Webcam at Night</title></head><body>x</body></html>");
  TMDIChild2* w = open(page);
  ASSERT_TRUE(w);
  // The clicks below are real mouse events, so the window has to be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QTest::mouseClick(w->TURLADDBTN, Qt::LeftButton);
  QTest::mouseClick(w->TFavBtn, Qt::LeftButton);
  QTreeView* list = w->PTShellList1;
  ASSERT_TRUE(list->isVisible());
  const QString name = QStringLiteral("Harbour Webcam at Night.Url");
  // The list may fill after the click returns, so wait for the row before measuring columns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 1; }));
  const int nameWidth = list->fontMetrics().horizontalAdvance(name);
  // Column widths may also settle later. On failure the message gives the actual width and the one
  // needed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return list->header()->sectionSize(0) > nameWidth; }))
      << list->header()->sectionSize(0) << " for " << nameWidth;
  // Column 0 was measured against the file name; the remaining columns are held to the width of
  // their own titles.
  for (int c = 1; c < list->header()->count(); ++c) {
    const QString title = list->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_GT(list->header()->sectionSize(c), list->fontMetrics().horizontalAdvance(title)) << title.toStdString();
  }
}

TEST_F(DocumentViewer, AddDocumentLeavesAnUnsavedRecordInTheDocumentForm) {
  CatalogueForms forms;
  const QString path = write("report.txt", "text");
  TMDIChild2* w = open(path);
  ASSERT_TRUE(w);
  // Taken before the command, so that the later comparison shows the new record is pending in the
  // form and not yet stored.
  const int before = count(Kind::Document);
  w->AddDocumenttoCurrentList1Click();
  ASSERT_TRUE(DocInfo1 && DocInfo1->isVisible());
  db::DataSet& ds = *DocInfo1->ADODataSet1;
  EXPECT_EQ(ds.state(), db::DataSetState::Insert);
  EXPECT_EQ(ds.asString("TextList"), "Papers");
  // The full path goes into all four of these columns, not just the file name into some.
  for (const char* column : {"TextName", "TextFileName", "TextPathName", "TextSearch1"})
    EXPECT_EQ(ds.asString(QString::fromLatin1(column)), path) << column;
  EXPECT_EQ(ds.asString("TextDesc"), path + " Description");
  EXPECT_EQ(ds.asString("TextGroup"), "Current");
  EXPECT_EQ(ds.asString("FileType"), "7 - Valuable");
  EXPECT_EQ(count(Kind::Document), before);
  // Drops the pending insert so that the test leaves no half-finished record behind in the form.
  ds.cancel();
  DocInfo1->hide();
}

TEST_F(DocumentViewer, EveryAddressBarButtonAnswersAClickAndHelpShowsItsPage) {
  TMDIChild2* w = open(write("page.htm", "<html><head><title>T</title></head><body>x</body></html>"));
  ASSERT_TRUE(w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ASSERT_TRUE(w->THelpBtn->isVisible());
  // Must exist before the clicks, since it collects the requests they raise.
  RecordedRequests requests;
  for (GlowButton* b : w->Frame1->findChildren<GlowButton*>()) QTest::mouseClick(b, Qt::LeftButton);
  const auto help = requests.of<windows::HelpRequest>();
  // All buttons were clicked, yet exactly one help request may result, so no other button may ask
  // for help.
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].page, paths::join(AppGlobals.ProgramFolder, "\\Help\\organizing_text_and_documents.htm"));
}

namespace {

// A PDF of two pages, the first filled red, the second blue.
void writeTwoPagePdf(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A5));
  // At 72 dots per inch one painter unit is one point, so the 20-unit border below is 20 points
  // wide.
  pdf.setResolution(72);
  pdf.setTitle(QStringLiteral("Two Pages"));
  // Declared after the writer and so destroyed before it: painting ends first, then the writer
  // goes, and the file is complete when the function returns.
  QPainter p(&pdf);
  const QRect page(0, 0, pdf.width(), pdf.height());
  p.fillRect(page.adjusted(20, 20, -20, -20), Qt::red);
  pdf.newPage();
  p.fillRect(page.adjusted(20, 20, -20, -20), Qt::blue);
}

// How many pixels of the widget are (near) the colour.
int pixelsOf(QWidget* w, QColor colour) {
  const QImage image = w->grab().toImage();
  int n = 0;
  // Looks at every second pixel in both directions, about a quarter of them. A count of 500
  // therefore stands for roughly 2000 pixels on screen.
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      const QColor c = image.pixelColor(x, y);
      // Each channel may be off by up to 39, which allows for smoothing and scaling. For red,
      // (230, 30, 30) counts but (210, 0, 0) does not, being 45 away.
      if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
          qAbs(c.blue() - colour.blue()) < 40)
        ++n;
    }
  return n;
}

}  // namespace

TEST_F(DocumentViewer, PdfShowsItsPagesAndScrollsToTheSecond) {
  const QString path = files.filePath("two.pdf");
  writeTwoPagePdf(path);
  TMDIChild2* w = open(path);
  ASSERT_TRUE(w);
  w->resize(700, 500);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_TRUE(w->Frame1->isVisible());
  auto* shown = qobject_cast<QAbstractScrollArea*>(w->Views->currentWidget());
  ASSERT_TRUE(shown);
  QWidget* pages = shown->viewport();
  // Pages are drawn on a thread of their own.
  ASSERT_TRUE(waitUntil([&] { return pixelsOf(pages, Qt::red) > 500; })) << "page 1 is not drawn";
  auto* pdf = qobject_cast<QPdfView*>(shown);
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->document()->pageCount(), 2);
  EXPECT_EQ(w->LocationName, "Two Pages");
  EXPECT_EQ(w->LocationAddress, QUrl::fromLocalFile(path).toString());

  // The user clicks into the pages and pages down to the second one.
  QTest::mouseClick(pages, Qt::LeftButton, {}, pages->rect().center());
  QScrollBar* bar = pdf->verticalScrollBar();
  // The limit of 20 presses makes the test fail, not loop forever, if the key does not scroll.
  for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i) QTest::keyClick(pdf, Qt::Key_PageDown);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Pages are numbered from 0, so 1 is the second page.
  EXPECT_EQ(pdf->pageNavigator()->currentPage(), 1);
  EXPECT_TRUE(waitUntil([&] { return pixelsOf(pages, Qt::blue) > 500; })) << "page 2 is not drawn";

  // The source is there for the toggle, and the pages come back.
  w->TogglebetweenDocumentandSource1Click();
  EXPECT_EQ(w->Views->currentWidget(), w->RichEdit1);
  EXPECT_TRUE(w->RichEdit1->text().startsWith("%PDF"));
  w->TogglebetweenDocumentandSource1Click();
  // Compares with the earlier pointer: the toggle must bring back the same view, not build a new
  // one.
  EXPECT_EQ(w->Views->currentWidget(), pdf);
  // Home leaves the pages for the browser; Back brings them back, Next the page again.
  QTest::mouseClick(w->THomeBtn, Qt::LeftButton);
  EXPECT_TRUE(w->browserShown());
  QTest::mouseClick(w->TBackBtn, Qt::LeftButton);
  EXPECT_EQ(w->Views->currentWidget(), pdf);
  QTest::mouseClick(w->TNextBtn, Qt::LeftButton);
  EXPECT_TRUE(w->browserShown());
  EXPECT_TRUE(notes->messages.empty());

  // A file that only claims to be a PDF says so; its window stays.
  const QString fake = write("fake.PDF", "not a pdf at all");
  TMDIChild2* bad = open(fake);
  ASSERT_TRUE(bad);
  ASSERT_EQ(notes->messages.size(), 1u);
  EXPECT_EQ(notes->messages[0].text, "The file \"" + fake + "\" cannot be shown: it is not a readable PDF document.");
  // The PDF view stays in front even though it has no document to show.
  EXPECT_TRUE(qobject_cast<QPdfView*>(bad->Views->currentWidget()));
}

// Run by root, the browser engine ends the whole program unless its sandbox
// was turned off on purpose; pages then go to the text browser.
TEST(BrowserEngine, UsableUnlessRootWithTheSandboxOn) {
  struct Case {
    bool root;
    const char* variable;
    const char* flags;
    bool usable;
  };
  // Without root the engine is usable here with both settings empty. For root the variable must be
  // "1", since "0" does not count, or the flags must contain --no-sandbox as a whole word. It may
  // follow other flags, but "--no-sandboxing" merely begins with it and is refused.
  const Case cases[] = {
      {false, "", "", true},
      {true, "", "", false},
      {true, "0", "", false},
      {true, "1", "", true},
      {true, "", "--disable-gpu --no-sandbox", true},
      {true, "", "--no-sandboxing", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BrowserEngineUsable(c.root, c.variable, c.flags), c.usable) << c.root << " '" << c.variable << "' '"
                                                                          << c.flags << "'";
}
