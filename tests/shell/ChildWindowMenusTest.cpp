// The viewer windows inside the real main window, opened with its Open
// command: while one is active its menus stand in the menu bar in place of
// the main window's of the same group, every key it shares with the main
// window runs its command wherever the focus is, and closing the last one
// leaves nothing of it in the caption or the status bar.
#include "MainWindowFixture.h"
#include "MediaFixtures.h"

#include "browse/DocumentViewer.h"
#include "browse/MediaPlayer.h"
#include "browse/WebView.h"
#include "picture/PictureWindow.h"
#include "picture/PictureView.h"
#include "picture/PictureRegistry.h"
#include "platform/TextView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <vector>

using namespace mainwindow_test;

namespace {

class ChildWindowMenus : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    AppGlobals.ProgramFolder = folder.path();
    AppGlobals.ProgramTitle = QStringLiteral("Pelmora 7.6");
    AppGlobals.ShowStartTips = false;
    AppGlobals.ShowSource = false;
    AppGlobals.MaximizeWindows = true;
    AppGlobals.QuikShowInterval = 5000;
    RegisterPictureWindows();
    RegisterDocumentViewer();
    RegisterMediaPlayer();
    window->resize(1100, 760);
    // The album tree's first load reopens the last viewed item: the tests
    // open their windows after it.
    bool albumsLoaded = false;
    const auto loaded = QObject::connect(window->Trees, &CatalogTrees::treeLoaded, [&albumsLoaded](Kind k, bool completed) {
      if (k == Kind::Picture && completed) albumsLoaded = true;
    });
    window->show();
    window->activateWindow();
    const bool ready = QTest::qWaitForWindowActive(window.get()) && waitFor([&] { return albumsLoaded; });
    QObject::disconnect(loaded);
    ASSERT_TRUE(ready);
  }
  void TearDown() override {
    for (QMdiSubWindow* sub : window->MdiArea()->subWindowList()) delete sub;
    SetWebViewMaker(previousMaker_);
    MainWindowFixture::TearDown();
  }

  // The viewer windows open for real; help, tips and the other windows
  // their commands ask for are only recorded.
  RecordedRequests seen{[](const windows::Request& r) {
    return std::holds_alternative<windows::PictureRequest>(r) || std::holds_alternative<windows::DocumentRequest>(r) ||
           std::holds_alternative<windows::PlayerRequest>(r);
  }};

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = folder.path() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QString picture() {
    const QString path = folder.path() + QStringLiteral("/harbour.png");
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    EXPECT_TRUE(image.save(path));
    return path;
  }
  // The main window's Open command on path; the window it opened, once active.
  QWidget* openWithOpenCommand(const QString& path) {
    notices->fileNames = {path};
    window->Action(QStringLiteral("mnuOpenFile1"))->trigger();
    QMdiSubWindow* sub = nullptr;
    if (!waitFor([&] { return (sub = window->MdiArea()->activeSubWindow()) && sub->windowTitle() == path; }))
      return nullptr;
    return sub->widget();
  }

 private:
  WebViewMaker previousMaker_ = SetWebViewMaker(MakeTextWebView);
};

// The menu bar's titles, "|" between them.
QString titles(QMenuBar* bar) {
  QStringList out;
  for (QAction* a : bar->actions()) out << a->text();
  return out.join(QLatin1Char('|'));
}

// The menu of the bar with this title; null when there is none.
QMenu* barMenu(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

// The main window's own command on key, if it has one.
QAction* mainCommandOn(TTessary1* window, const QKeySequence& key) {
  for (QMenu* m : window->MainMenus)
    for (QAction* a : m->actions())
      if (a->property("schemeShortcut").value<QKeySequence>() == key) return a;
  return nullptr;
}

}  // namespace

TEST_F(ChildWindowMenus, ADocumentOrPlayerWindowsMenusTakeTheirPlacesInTheMenuBar) {
  const QString own = titles(window->menuBar());
  struct Case {
    QString file;
    QStringList bar;              // the menu bar while the window is active
    QStringList windowsOwn;       // the menus of it that are the window's
  };
  const QStringList document{"&File",  "&Edit",       "&View",       "Add To List", "&Organize", "&Print",
                             "E&Mail", "&Slide Show", "&Distribute", "&Utilities",  "&Window",   "&Help"};
  const QStringList player{"&File",        "&Edit",       "&View",      "&Organize", "&Print", "E&Mail",
                           "&Slide Show", "&Distribute", "&Utilities", "&Window",   "&Help"};
  const Case cases[] = {
      {write("notes.txt", "Harbour notes\n"), document, {"&Edit", "&View", "Add To List", "&Help"}},
      {testing_support::mediaFile(QStringLiteral("tone.wav")), player, {"&View", "&Help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QWidget* child = openWithOpenCommand(c.file);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(titles(window->menuBar()), c.bar.join(QLatin1Char('|')));
    for (const QString& title : c.bar) {
      QMenu* m = barMenu(window->menuBar(), title);
      ASSERT_NE(m, nullptr) << title.toStdString();
      EXPECT_EQ(m->parent() == child, c.windowsOwn.contains(title)) << title.toStdString();
    }
    // Nothing of a menu bar of its own inside the window.
    EXPECT_TRUE(child->findChildren<QMenuBar*>().isEmpty());
    child->parentWidget()->close();
    ASSERT_TRUE(waitFor([&] { return window->MdiArea()->subWindowList().isEmpty(); }));
    EXPECT_EQ(titles(window->menuBar()), own);
  }
}

// Each key a window shares with the main window (or has alone) runs the
// window's command, never the main window's and never nothing, with the
// focus in the catalogue tree, in the window's text and on its tool bar.
TEST_F(ChildWindowMenus, SharedKeysRunTheActiveWindowsCommandWhereverTheFocusIs) {
  using Focus = std::function<QWidget*(QWidget* child)>;
  struct Place {
    const char* name;
    Focus widget;
  };
  struct Key {
    const char* keys;
    const char* command;  // the window's command; null: the main window's
  };
  struct Case {
    const char* name;
    QString file;
    std::vector<Place> places;
    std::vector<Key> keys;
  };
  const Focus tree = [this](QWidget*) -> QWidget* { return window->TreeView1; };
  const Case cases[] = {
      {"picture",
       picture(),
       {{"tree", tree},
        {"picture", [](QWidget* c) -> QWidget* { return static_cast<TMDIChild1*>(c)->Image1; }},
        {"tool bar", [](QWidget* c) -> QWidget* { return static_cast<TMDIChild1*>(c)->AdvToolBar1; }}},
       {{"F1", "HelpTableofContents1"},
        {"Ctrl+Q", "QuickTips1"},
        {"Ctrl+Alt+R", "SelectAreaRectangle1"},
        {"Ctrl+Alt+N", "SelectNone1"},
        {"Ctrl+S", nullptr}}},
      {"text document",
       write("notes.txt", "Harbour notes\nsecond line\n"),
       {{"tree", tree}, {"text", [](QWidget* c) -> QWidget* { return static_cast<TMDIChild2*>(c)->RichEdit1; }}},
       {{"F1", "HelpTableofContents1"},
        {"Ctrl+Q", "QuickTips1"},
        {"Ctrl+Alt+B", "GoBack1"},
        {"Ctrl+Alt+S", "WebSearch1"},
        {"Ctrl+S", nullptr}}},
      {"web page",
       write("page.htm", "<html><head><title>Page</title></head><body><p>Harbour page</p></body></html>"),
       {{"tree", tree},
        {"page", [](QWidget* c) -> QWidget* { return static_cast<TMDIChild2*>(c)->Views->currentWidget(); }},
        {"address bar", [](QWidget* c) -> QWidget* { return static_cast<TMDIChild2*>(c)->AdvEdit1; }}},
       {{"F1", "HelpTableofContents1"},
        {"Ctrl+Q", "QuickTips1"},
        {"Ctrl+Alt+B", "GoBack1"},
        {"Ctrl+Alt+N", "WebPageNext1"},
        {"Ctrl+H", "WebPageHome1"},
        {"Ctrl+S", nullptr}}},
      {"player",
       testing_support::mediaFile(QStringLiteral("tone.wav")),
       {{"tree", tree},
        {"view", [](QWidget* c) -> QWidget* { return static_cast<TMDIChild3*>(c)->ViewArea; }},
        {"tool bar", [](QWidget* c) -> QWidget* { return static_cast<TMDIChild3*>(c)->TrackBar1; }}},
       {{"F1", "HelpTableofContents1"}, {"Shift+F7", "Pause1"}, {"Ctrl+S", nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* child = openWithOpenCommand(c.file);
    ASSERT_NE(child, nullptr);
    for (const Place& place : c.places) {
      SCOPED_TRACE(place.name);
      QWidget* target = place.widget(child);
      ASSERT_NE(target, nullptr);
      for (const Key& k : c.keys) {
        SCOPED_TRACE(k.keys);
        const QKeySequence key(QString::fromLatin1(k.keys));
        target->setFocus();
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == target; }, 2000));
        QAction* own = k.command ? child->findChild<QAction*>(QString::fromLatin1(k.command)) : nullptr;
        QAction* main = mainCommandOn(window.get(), key);
        ASSERT_TRUE(own || (!k.command && main));
        QSignalSpy ownRan(own ? own : main, &QAction::triggered);
        std::unique_ptr<QSignalSpy> mainRan = main && own ? std::make_unique<QSignalSpy>(main, &QAction::triggered) : nullptr;
        QTest::keySequence(target, key);
        EXPECT_EQ(ownRan.count(), 1);
        if (mainRan) {
          EXPECT_EQ(mainRan->count(), 0);
        }
      }
    }
  }
}

TEST_F(ChildWindowMenus, ClosingTheLastMaximisedPictureLeavesNothingOfItInCaptionAndStatusBar) {
  const QString file = picture();
  QWidget* child = openWithOpenCommand(file);
  ASSERT_NE(child, nullptr);
  auto* pictureWindow = static_cast<TMDIChild1*>(child);
  QMdiSubWindow* sub = window->MdiArea()->activeSubWindow();
  ASSERT_TRUE(sub->isMaximized());
  ASSERT_TRUE(waitFor([&] { return window->StatusPanels[1]->text() == QStringLiteral("200 x 320"); }));
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Pelmora 7.6 - ") + file));
  ASSERT_FALSE(pictureWindow->Document->isNull());

  // Closed with its tab's close button.
  QSignalSpy gone(sub, &QObject::destroyed);
  QWidget* close = window->AdvOfficeMDITabSet1->tabButton(0, QTabBar::RightSide);
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  // (A real event loop: the frame goes with deleteLater.)
  ASSERT_TRUE(gone.wait());
  ASSERT_TRUE(window->MdiArea()->subWindowList().isEmpty());
  EXPECT_TRUE(waitFor([&] { return window->windowTitle() == QStringLiteral("Pelmora 7.6"); }, 2000))
      << window->windowTitle().toStdString();
  for (int panel = 0; panel < 4; ++panel) EXPECT_EQ(window->StatusPanels[size_t(panel)]->text(), QString()) << panel;
}

// The same for the last document or player window, with its file's name
// in the status bar until it closes.
TEST_F(ChildWindowMenus, ClosingTheLastViewerWindowLeavesNothingOfItInCaptionAndStatusBar) {
  const QString files[] = {write("notes.txt", "Harbour notes\n"), testing_support::mediaFile(QStringLiteral("tone.wav"))};
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    QWidget* child = openWithOpenCommand(file);
    ASSERT_NE(child, nullptr);
    QMdiSubWindow* sub = window->MdiArea()->activeSubWindow();
    ASSERT_TRUE(sub->isMaximized());
    ASSERT_TRUE(waitFor([&] { return window->StatusPanels[0]->text() == QFileInfo(file).fileName(); }));
    ASSERT_TRUE(window->windowTitle().startsWith(QStringLiteral("Pelmora 7.6 - ")));

    QSignalSpy gone(sub, &QObject::destroyed);
    QWidget* close = window->AdvOfficeMDITabSet1->tabButton(0, QTabBar::RightSide);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(gone.wait());
    // The frame may put the caption back before the main window tidies up
    // after its last child: both are awaited.
    EXPECT_TRUE(waitFor([&] {
      return window->windowTitle() == QStringLiteral("Pelmora 7.6") && window->StatusPanels[0]->text().isEmpty();
    }, 2000)) << window->windowTitle().toStdString();
    for (int panel = 0; panel < 4; ++panel) EXPECT_EQ(window->StatusPanels[size_t(panel)]->text(), QString()) << panel;
  }
}

// The file chooser is a window of its own: the window it opens comes up
// while the main window does not have the keyboard, which comes back to the
// main window only afterwards. From then on the new window's keys run its
// commands, with no click into it first.
TEST_F(ChildWindowMenus, AWindowOpenedThroughTheChooserTakesItsKeysAtOnce) {
  struct Key {
    const char* keys;
    const char* command;
  };
  struct Case {
    const char* name;
    QString file;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"picture", picture(), {{"Ctrl+Alt+R", "SelectAreaRectangle1"}, {"Ctrl+C", "CopyItem1"}}},
      {"text document", write("notes.txt", "Harbour notes\n"), {{"Ctrl+Alt+B", "GoBack1"}, {"Ctrl+C", "Copy1"}}},
      {"player", testing_support::mediaFile(QStringLiteral("tone.wav")), {{"Shift+F7", "Pause1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget chooser;
    chooser.setWindowTitle(QStringLiteral("Open"));
    chooser.show();
    chooser.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    notices->fileNames = {c.file};
    window->Action(QStringLiteral("mnuOpenFile1"))->trigger();
    QMdiSubWindow* sub = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (QMdiSubWindow* s : window->MdiArea()->subWindowList())
        if (s->windowTitle() == c.file) sub = s;
      return sub != nullptr;
    }));
    chooser.hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The new window is the active one and has the keyboard.
    EXPECT_TRUE(waitFor([&] {
      QWidget* focus = QApplication::focusWidget();
      return window->MdiArea()->activeSubWindow() == sub && focus && (focus == sub || sub->isAncestorOf(focus));
    }, 2000));
    for (const Key& k : c.keys) {
      SCOPED_TRACE(k.keys);
      QAction* own = sub->widget()->findChild<QAction*>(QString::fromLatin1(k.command));
      ASSERT_NE(own, nullptr);
      QSignalSpy ran(own, &QAction::triggered);
      // Where the keyboard's keys go: the focus, else the active window.
      QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
      ASSERT_EQ(to->window(), window.get());
      QTest::keySequence(to, QKeySequence(QString::fromLatin1(k.keys)));
      EXPECT_EQ(ran.count(), 1);
    }
  }
}
