/*
 * Checks the help rules and the help window: page bounds, topic search and file lookup as plain
 * functions, then the window itself, then the shipped pages. The window tests first build a
 * HelpFolder, which writes a few pages into a temporary program folder, sets the bounds in
 * AppGlobals and registers the window. They then ask for pages with ShowHelpPage, act on the
 * window held in MDIChild9 and read the result back through shownFile. AppGlobals, MDIChild9 and
 * LastHelpAddress are shared by the tests, so the folder's destructor deletes the window and
 * clears the address.
 */
#include "TestSupport.h"

#include "shell/HelpWindow.h"
#include "core/Globals.h"
#include "core/Help.h"
#include "shell/HelpTopics.h"
#include "core/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QDialog>

#include <gtest/gtest.h>

using testing_support::TempProgramFolder;

namespace {

// Creates the parent folders as needed. A failed ASSERT_TRUE leaves only this helper, so the
// calling test carries on with the page missing.
void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// A program folder with a few help pages whose names differ in case from
// the names the code asks for.
struct HelpFolder {
  // As a member it outlives the destructor's body, so the window is deleted before the folder
  // object goes.
  TempProgramFolder folder;
  HelpFolder() {
    const QString help = folder.path() + QStringLiteral("/Help/");
    writeFile(help + QStringLiteral("Index.htm"),
              "<html><body><h1>Contents</h1><a href=\"welcome.htm\">Welcome</a></body></html>");
    writeFile(help + QStringLiteral("Welcome.htm"), "<html><body><h1>Welcome</h1></body></html>");
    writeFile(help + QStringLiteral("setting Pelmora options.htm"), "<html><body><h1>Options</h1></body></html>");
    // Bounds within the limits, so a test that sets none gets them unclamped, and a test that sets
    // some can count on the rest.
    AppGlobals.HelpLeft = 500;
    AppGlobals.HelpTop = 100;
    AppGlobals.HelpHeight = 400;
    AppGlobals.HelpWidth = 600;
    RegisterHelpWindow();
  }
  // MDIChild9 may already be null here, when the test closed the window; deleting null does
  // nothing.
  ~HelpFolder() {
    delete MDIChild9;
    LastHelpAddress.clear();
  }
  // Takes the name exactly as written on disk, since the tests compare whole paths with case.
  QString page(const QString& name) const { return folder.path() + QStringLiteral("/Help/") + name; }
};

// An empty string without a window makes the comparison fail instead of crashing the test.
QString shownFile() { return MDIChild9 ? MDIChild9->WebBrowser1->source().toLocalFile() : QString(); }

}  // namespace

TEST(HelpRules, BoundsAboveTheLimitsAreCorrectedOthersKept) {
  struct Case {
    int left, top, height, width;
    int eLeft, eTop, eHeight, eWidth;
  };
  // A value above its limit is replaced by a fixed one, not cut to the limit, and each field is
  // judged alone: left 1500 becomes 100, height 2500 becomes 250. The limits themselves stay (top
  // 1000 is kept, 1001 becomes 100), and so do negative positions.
  const Case cases[] = {
      {1500, 100, 400, 600, 100, 100, 400, 600},
      {500, 1001, 2500, 2001, 500, 100, 250, 250},
      {-50, -20, 2000, 1000, -50, -20, 2000, 1000},
      {1000, 1000, 400, 2500, 1000, 1000, 400, 250},
  };
  for (const Case& c : cases) {
    TGlobals g;
    g.HelpLeft = c.left;
    g.HelpTop = c.top;
    g.HelpHeight = c.height;
    g.HelpWidth = c.width;
    help::ClampHelpBounds(g);
    EXPECT_EQ(g.HelpLeft, c.eLeft);
    EXPECT_EQ(g.HelpTop, c.eTop);
    EXPECT_EQ(g.HelpHeight, c.eHeight);
    EXPECT_EQ(g.HelpWidth, c.eWidth);
  }
}

TEST(HelpRules, IncrementalSearchSelectsFirstTopicWithThatBeginning) {
  const QStringList topics = help::TopicTitles();
  // The last argument is the row selected so far, which comes back when nothing matches, as "zz"
  // shows below; an empty text goes to row 0 instead.
  const int slide = help::FindTopic(topics, QStringLiteral("sl"), 3);
  ASSERT_GE(slide, 0);
  EXPECT_EQ(topics[slide], QStringLiteral("Slide Show Creation"));
  EXPECT_EQ(help::FindTopic(topics, QStringLiteral("SLIDE SHOW P"), 0), topics.indexOf(QStringLiteral("Slide Show Picture Timing")));
  EXPECT_EQ(help::FindTopic(topics, QStringLiteral("zz"), slide), slide);
  EXPECT_EQ(help::FindTopic(topics, QString(), slide), 0);
}

TEST(HelpRules, TopicTableAndCaption) {
  ASSERT_EQ(help::HelpTopics().size(), 132u);
  ASSERT_EQ(help::HelpPageFiles().size(), 50u);
  // Page numbers count from 1, so 50 is valid and 0 is not.
  for (const help::HelpTopic& t : help::HelpTopics()) {
    EXPECT_GE(t.page, 1) << t.title.toStdString();
    EXPECT_LE(t.page, 50) << t.title.toStdString();
  }
  // Titles and pages are parallel lists: a title's index finds its page.
  EXPECT_EQ(help::TopicPages().at(help::TopicTitles().indexOf(QStringLiteral("Slide Shows"))),
            QStringLiteral("setting slide show transitional features.htm"));
  EXPECT_EQ(help::HelpCaption(QStringLiteral("/opt/p/Help/Index.htm")), QStringLiteral("Help with /opt/p/Help/Index"));
}

TEST(HelpRules, PageNamesAreFoundWhateverTheirCase) {
  QTemporaryDir dir;
  writeFile(dir.path() + QStringLiteral("/setting Pelmora options.htm"), "x");
  // The result carries the name as it is on disk, which a case-sensitive file system needs to open
  // it.
  EXPECT_EQ(help::ResolveHelpPage(dir.path() + QStringLiteral("/Setting Pelmora Options.htm")),
            dir.path() + QStringLiteral("/setting Pelmora options.htm"));
  // With no match the path comes back unchanged, not empty.
  const QString missing = dir.path() + QStringLiteral("/nothing.htm");
  EXPECT_EQ(help::ResolveHelpPage(missing), missing);
}

TEST(HelpWindow, SecondRequestReusesTheWindowAndShowsTheNewPage) {
  HelpFolder h;
  ShowHelpPage(QStringLiteral("Index.htm"));
  ASSERT_NE(MDIChild9, nullptr);
  TMDIChild9* first = MDIChild9;
  EXPECT_TRUE(AppGlobals.HelpWindowOpen);
  EXPECT_EQ(shownFile(), h.page(QStringLiteral("Index.htm")));
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Help with ") + h.folder.path() + QStringLiteral("/Help/Index"));
  EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);

  // Asked for in another case than the file has, so the lookup is exercised through the window
  // too.
  ShowHelpPage(QStringLiteral("Setting Pelmora Options.htm"));
  EXPECT_EQ(MDIChild9, first);
  EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);
  EXPECT_EQ(shownFile(), h.page(QStringLiteral("setting Pelmora options.htm")));
  EXPECT_FALSE(first->WebBrowser1->toPlainText().isEmpty());
}

TEST(HelpWindow, ActivationReturnsToTheRequestedPageAfterALink) {
  HelpFolder h;
  ShowHelpPage(QStringLiteral("Index.htm"));
  ASSERT_NE(MDIChild9, nullptr);
  // Follow the link inside the page (written in lower case).
  emit MDIChild9->WebBrowser1->anchorClicked(QUrl(QStringLiteral("welcome.htm")));
  EXPECT_EQ(shownFile(), h.page(QStringLiteral("Welcome.htm")));
  EXPECT_EQ(LastHelpAddress, h.page(QStringLiteral("Welcome.htm")));
  // Activation goes by the page last requested through ShowHelpPage, not by LastHelpAddress, which
  // the link has moved to Welcome.
  MDIChild9->FormActivate();
  EXPECT_EQ(shownFile(), h.page(QStringLiteral("Index.htm")));
  // Back goes to the page before; a link to another site goes nowhere.
  MDIChild9->TBackBtnClick();
  // The return to Index was itself a step in the history (Index, Welcome, Index), so one step back
  // is Welcome.
  EXPECT_EQ(shownFile(), h.page(QStringLiteral("Welcome.htm")));
  emit MDIChild9->WebBrowser1->anchorClicked(QUrl(QStringLiteral("http://127.0.0.1/x.htm")));
  EXPECT_EQ(shownFile(), h.page(QStringLiteral("Welcome.htm")));
}

TEST(HelpWindow, BoundsAreClampedOnShowAndKeptOnClose) {
  HelpFolder h;
  AppGlobals.HelpLeft = 1500;
  AppGlobals.HelpWidth = 2500;
  ShowHelpPage(QStringLiteral("Index.htm"));
  ASSERT_NE(MDIChild9, nullptr);
  EXPECT_EQ(AppGlobals.HelpLeft, 100);
  EXPECT_EQ(AppGlobals.HelpWidth, 250);
  // Top 100 and height 400 come from HelpFolder; only left and width were out of range.
  EXPECT_EQ(MDIChild9->geometry(), QRect(100, 100, 250, 400));
  MDIChild9->setGeometry(120, 130, 640, 480);
  QPointer<TMDIChild9> w = MDIChild9;
  w->close();
  // Closing only schedules the deletion, and no event loop runs here to carry it out, so the event
  // is delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(MDIChild9, nullptr);
  EXPECT_FALSE(AppGlobals.HelpWindowOpen);
  EXPECT_EQ(QRect(AppGlobals.HelpLeft, AppGlobals.HelpTop, AppGlobals.HelpWidth, AppGlobals.HelpHeight),
            QRect(120, 130, 640, 480));
}

TEST(HelpWindow, TopicPanelSearchesAndOpensTheChosenTopic) {
  HelpFolder h;
  ShowHelpPage(QStringLiteral("Index.htm"));
  ASSERT_NE(MDIChild9, nullptr);
  TMDIChild9* w = MDIChild9;
  w->TFindBtnClick();
  EXPECT_TRUE(w->SearchPanelShown);
  EXPECT_TRUE(w->Panel1->isVisible());
  // Setting the text is enough to run the search, which selects the first title beginning with it
  // in any case.
  w->CMBINDEX->setEditText(QStringLiteral("pelmora o"));
  EXPECT_EQ(w->ListBox1->currentItem()->text(), QStringLiteral("Pelmora Options"));
  w->CMBINDEXEnter();
  w->CMBINDEXEnter();
  EXPECT_EQ(w->CMBINDEX->count(), 2);  // kept also when already there
  // Opens the page of the topic the search selected.
  w->ListBox1DblClick();
  EXPECT_EQ(shownFile(), h.page(QStringLiteral("setting Pelmora options.htm")));
  w->TFindBtnClick();
  EXPECT_FALSE(w->Panel1->isVisible());
}

// Every page the program asks for, in its sources or in the topic list,
// ships in data/Help, and the links between the pages lead to shipped pages.
TEST(HelpPages, EveryPageNameResolvesToAShippedFile) {
  const QString helpDir = QStringLiteral(PELMORA_SOURCE_DIR "/data/Help");
  QStringList shipped = QDir(helpDir).entryList(QDir::Files);
  // Ignores case, as the window's own lookup does.
  const auto ships = [&](const QString& name) {
    for (const QString& s : shipped)
      if (s.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };

  QStringList wanted;
  for (const QString& p : help::HelpPageFiles()) wanted << p;
  // Matches a quoted name ending in .htm. Names with a backslash or an asterisk are left out, so a
  // pattern such as "*.htm" is not taken for a page.
  const QRegularExpression literal(QStringLiteral("\"([^\"\\\\*]+\\.htm)\""),
                                   QRegularExpression::CaseInsensitiveOption);
  QDirIterator it(QStringLiteral(PELMORA_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                  QDir::Files, QDirIterator::Subdirectories);
  int literals = 0;
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (auto m = literal.globalMatch(text); m.hasNext();) {
      wanted << m.next().captured(1);
      ++literals;
    }
  }
  // Guards against a scan that finds no sources or names, which would let the loop below pass with
  // little checked.
  EXPECT_GT(literals, 3);
  for (const QString& name : wanted) EXPECT_TRUE(ships(name)) << "missing help page: " << name.toStdString();

  // A colon or a leading # rules out links to other sites and within the page. A fragment is
  // dropped: "welcome.htm#top" yields welcome.htm.
  const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)(#[^\"]*)?\""), QRegularExpression::CaseInsensitiveOption);
  for (const QString& page : shipped) {
    if (!page.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive)) continue;
    QFile f(helpDir + QLatin1Char('/') + page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (auto m = href.globalMatch(text); m.hasNext();) {
      // Links may be percent-encoded, file names are not: "a%20b.htm" is looked up as "a b.htm".
      const QString target = QUrl::fromPercentEncoding(m.next().captured(1).toUtf8());
      EXPECT_TRUE(ships(target)) << page.toStdString() << " links to missing " << target.toStdString();
    }
  }
}

TEST(HelpWindow, HelpFromAModalDialogIsUsableAndOutlivesIt) {
  HelpFolder h;
  ShowHelpPage(QStringLiteral("Index.htm"));
  ASSERT_NE(MDIChild9, nullptr);
  QPointer<TMDIChild9> help = MDIChild9;
  QDialog dialog;
  bool sparedWhileModal = false;
  // The timer fires inside exec's event loop, so the request comes while the dialog is modal. The
  // result is stored and checked afterwards, because the dialog must be accepted for exec to
  // return.
  QTimer::singleShot(0, &dialog, [&] {
    ShowHelpPage(QStringLiteral("Welcome.htm"));
    // The modal dialog blocks every window that is not its own.
    sparedWhileModal = MDIChild9 == help && MDIChild9->parentWidget() == &dialog && MDIChild9->isVisible();
    dialog.accept();
  });
  dialog.exec();
  EXPECT_TRUE(sparedWhileModal);
  EXPECT_EQ(shownFile(), h.page(QStringLiteral("Welcome.htm")));
  // Asked for again without a dialog, it is a window of its own again.
  ShowHelpPage(QStringLiteral("Index.htm"));
  // A child is deleted with its parent, so the window has to leave the dialog to outlive it; the
  // QPointer would be null had it been deleted.
  EXPECT_EQ(MDIChild9, help.data());
  EXPECT_EQ(MDIChild9->parentWidget(), nullptr);
  EXPECT_TRUE(MDIChild9->isVisible());
  EXPECT_EQ(shownFile(), h.page(QStringLiteral("Index.htm")));
}
