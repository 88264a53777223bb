// Viewer windows in the whole program, opened the way a user opens them:
// each open gives one window, a reload of the trees (a restore, a saved
// album) opens nothing that is on show already, and the status bar names
// the file of whichever window is active.

#include "MainWindowFixture.h"
#include "MediaFixtures.h"

#include "browse/DocumentViewer.h"
#include "browse/ExplorerWindow.h"
#include "browse/MediaPlayer.h"
#include "browse/WebView.h"
#include "catalogue/ListEditor.h"
#include "output/BackupRestoreDialog.h"
#include "picture/PictureWindow.h"
#include "platform/StyledWidgets.h"
#include "platform/media/Player.h"
#include "shell/OptionsDialog.h"
#include "shell/Startup.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>
#include <vector>

using namespace mainwindow_test;
using testing_support::InstalledNotices;
using testing_support::TempProgramFolder;

namespace {

// Processes that keep every core busy while they live, as the other
// programs of a busy machine do.
class BusyMachine {
 public:
  BusyMachine() {
    for (int i = 0; i < QThread::idealThreadCount(); ++i) {
      auto p = std::make_unique<QProcess>();
      p->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
      if (p->waitForStarted()) spinners_.push_back(std::move(p));
    }
  }
  ~BusyMachine() {
    for (const auto& p : spinners_) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  bool busy() const { return !spinners_.empty(); }

 private:
  std::vector<std::unique_ptr<QProcess>> spinners_;
};

// The file chooser as a user on a busy machine meets it: answered at once,
// or a modal window still up when the trees have loaded.
class SlowChooser : public testing_support::ScriptedNotices {
 public:
  bool upUntilLoaded = false;
  QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       int* index) override {
    if (upUntilLoaded) {
      QDialog chooser(parent);
      chooser.setWindowTitle(caption);
      chooser.setModal(true);
      QTimer look;
      QObject::connect(&look, &QTimer::timeout, &chooser, [&chooser] {
        if (!Tessary1->Trees->anyLoaderRunning()) chooser.accept();
      });
      look.start(20);
      chooser.exec();
    }
    return ScriptedNotices::openFileName(parent, caption, dir, filter, index);
  }
};

// Installs a notices service for its lifetime, then puts back the one it replaced.
class ServiceSwap {
 public:
  explicit ServiceSwap(notices::Service* s) : previous_(notices::setService(std::unique_ptr<notices::Service>(s))) {}
  ~ServiceSwap() { notices::setService(std::move(previous_)); }

 private:
  std::unique_ptr<notices::Service> previous_;
};

class OpenedWindows : public ::testing::Test {
 protected:
  void SetUp() override { RegisterWindows(); }
  void TearDown() override {
    notices->fallback = notices::Answer::No;
    windows::destroyForms();
    SetWebViewMaker(previousMaker_);
    SetLoginPrompt({});
    StartingUp = false;
    AppGlobals = TGlobals{};
  }

  // What main does. The trees load after the first showing, from the event
  // loop; untilLoaded waits for them.
  void start(bool untilLoaded = true) {
    windows::createForms();
    ASSERT_NE(Tessary1, nullptr);
    Tessary1->resize(1000, 700);
    Tessary1->show();
    AppGlobals.ShowStartTips = false;
    if (untilLoaded) {
      ASSERT_TRUE(waitFor(loadersIdle));
    }
  }
  // The program ends and its forms are freed.
  void stop() {
    windows::destroyForms();
    AppGlobals = TGlobals{};
  }
  static bool loadersIdle() { return Tessary1 && !Tessary1->Trees->anyLoaderRunning(); }
  // Once the trees have loaded, what the event loop still has queued.
  static void settle() {
    ASSERT_TRUE(waitFor(loadersIdle));
    QTest::qWait(500);
    ASSERT_TRUE(waitFor(loadersIdle));
  }

  static void command(const char* name) {
    QAction* a = Tessary1->Action(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
  }
  // File > Open File, the file picked in the chooser.
  void openFile(const QString& path) {
    notices->fileNames = {path};
    command("mnuOpenFile1");
  }
  static QList<QMdiSubWindow*> children() { return Tessary1->MdiArea()->subWindowList(QMdiArea::CreationOrder); }
  // The windows' captions, one a line.
  static std::string captions() {
    QStringList out;
    for (const QMdiSubWindow* sub : children()) out << sub->windowTitle();
    return out.join(QLatin1Char('\n')).toStdString();
  }
  template <class W>
  static int count() {
    int n = 0;
    for (const QMdiSubWindow* sub : children())
      if (qobject_cast<W*>(sub->widget())) ++n;
    return n;
  }
  template <class W>
  static W* child() {
    for (QMdiSubWindow* sub : children())
      if (auto* w = qobject_cast<W*>(sub->widget())) return w;
    return nullptr;
  }
  static QMdiSubWindow* active() { return Tessary1->MdiArea()->activeSubWindow(); }
  static void closeAll() {
    Tessary1->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(waitFor([] { return children().isEmpty(); }));
  }
  // A click on the tab with this caption, as the user switches windows.
  static void clickTab(const QString& caption) {
    QTabBar* tabs = Tessary1->AdvOfficeMDITabSet1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == caption) return QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    ADD_FAILURE() << "no tab " << caption.toStdString();
  }
  static std::string panel(int i) { return Tessary1->StatusPanels[size_t(i)]->text().toStdString(); }

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(files.path()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QString picture() { return write(QStringLiteral("harbour.png"), testing_support::encodedPicture(Qt::darkCyan)); }
  QString pdf() {
    const QString path = QDir(files.path()).filePath(QStringLiteral("two.pdf"));
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 200, 200), Qt::red);
    writer.newPage();
    painter.fillRect(QRect(0, 0, 200, 200), Qt::blue);
    return path;
  }

  TempProgramFolder folder;
  QTemporaryDir files;
  InstalledNotices notices;

 private:
  WebViewMaker previousMaker_ = SetWebViewMaker(MakeTextWebView);
};

}  // namespace

// The trees load again after a restore and after an album is saved, and
// their load ends by reopening the last viewed item: that is the document
// or picture on show, which must not get a second window each time.
TEST_F(OpenedWindows, ARestoreOrASavedAlbumOpensNothingThatIsOnShow) {
  {
    auto d = db::Database::open(folder.catalog(), {}, nullptr);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO PhotoAlbum (PhotoAlbum, PhotoAlbumDesc, DateLastUpdated) "
                                       "VALUES (?, ?, '2026-03-04 05:06:07')"),
                        {QStringLiteral("Coast"), QStringLiteral("By the sea")}));
    ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO Pictures (PhotoAlbum, PictureName, PictFileName, Picture) "
                                       "VALUES (?, ?, ?, ?)"),
                        {QStringLiteral("Coast"), QStringLiteral("Pier"), QStringLiteral("pier.png"),
                         testing_support::encodedPicture(Qt::darkBlue)}));
  }
  const QString document = write(QStringLiteral("notes.txt"), "Harbour notes\n");
  const QString pictureFile = picture();
  start();
  // The backup the restores put back.
  QTemporaryDir saved;
  notices->fileNames = {saved.path()};
  command("mnuBackupDatabase1");
  ASSERT_TRUE(BkUpRest1->RDOPTION1->isChecked());
  QTest::mouseClick(BkUpRest1->OKBtn1, Qt::LeftButton);
  ASSERT_TRUE(waitFor([] { return !BkUpRest1->Busy() && !BkUpRest1->isVisible(); }));
  ASSERT_TRUE(QFile::exists(QDir(saved.path()).filePath(QStringLiteral("Kesmere.MDB"))));

  const auto openDocument = [&] { openFile(document); };
  const auto openPictureFile = [&] { openFile(pictureFile); };
  // A double-click on the picture's node in the album tree.
  const auto openPictureRecord = [] {
    QTreeWidget* tree = Tessary1->TreeView1;
    tree->expandAll();
    QTreeWidgetItem* coast = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (tree->topLevelItem(i)->data(0, NodeListRole).toString() == QStringLiteral("Coast")) coast = tree->topLevelItem(i);
    ASSERT_NE(coast, nullptr);
    FillListNode(coast);
    ASSERT_EQ(coast->childCount(), 1);
    const QPoint at = tree->visualItemRect(coast->child(0)).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  };
  int albums = 0;
  // The album editor's Add, its fields typed, Save, then File > Close.
  const auto saveAlbum = [&] {
    command("mnumnuCreateandMaintainPhotoAlbums1");
    ASSERT_TRUE(AddAlbum1->isVisible());
    QTest::mouseClick(AddAlbum1->TAddBtn, Qt::LeftButton);
    testing_support::typeInto(AddAlbum1->DBEdit1, QStringLiteral("Album %1").arg(++albums));
    testing_support::typeInto(AddAlbum1->DBEdit2, QStringLiteral("Made by the test"));
    QTest::mouseClick(AddAlbum1->TSaveBtn, Qt::LeftButton);
    AddAlbum1->Close1->trigger();
    ASSERT_FALSE(AddAlbum1->isVisible());
  };
  // Utilities > Restore Database, the backup's folder chosen, Yes.
  const auto restore = [&] {
    command("mnuRestoreDatabase1");
    ASSERT_TRUE(BkUpRest1->RDOPTION2->isChecked());
    notices->fileNames = {saved.path()};
    QTest::mouseClick(BkUpRest1->OKBtn1, Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return !BkUpRest1->Busy() && !BkUpRest1->isVisible(); }));
  };

  const struct {
    const char* shown;
    std::function<void()> open;
  } viewers[] = {{"document", openDocument}, {"picture file", openPictureFile}, {"catalogue picture", openPictureRecord}};
  const struct {
    const char* reload;
    std::function<void()> run;
  } reloads[] = {{"restore", restore}, {"saved album", saveAlbum}};
  for (const auto& viewer : viewers)
    for (const auto& reload : reloads) {
      SCOPED_TRACE(std::string(viewer.shown) + ", " + reload.reload);
      viewer.open();
      ASSERT_NO_FATAL_FAILURE(settle());
      const std::string shown = captions();
      ASSERT_EQ(children().size(), 1) << shown;
      // Twice: the windows pile up with every reload.
      for (int i = 0; i < 2; ++i) {
        reload.run();
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(captions(), shown);
      }
      // The restore's question, and nothing else.
      for (const auto& m : notices->messages)
        EXPECT_EQ(m.icon, notices::Icon::Question) << m.text.toStdString();
      notices->messages.clear();
      ASSERT_NO_FATAL_FAILURE(closeAll());
    }
}

// A video opened with File > Open File on a busy machine, the first time
// right after the start, while the trees still load, then a few times more.
// The load's end reopens the last viewed item: the video the user has just
// opened (a chooser answered at once), or the one the last run ended on,
// which the user is choosing again in a chooser still up when the load ends.
// Either way every open gives one player, and the reopening none besides.
TEST_F(OpenedWindows, EveryOpenOfAVideoGivesOnePlayerOnABusyMachine) {
  const QString video = testing_support::mediaFile(QStringLiteral("silent.mp4"));
  ASSERT_TRUE(QFile::exists(video));
  auto* chooser = new SlowChooser;
  const ServiceSwap swap(chooser);
  BusyMachine machine;
  ASSERT_TRUE(machine.busy());
  const struct {
    bool lastRunOnTheVideo;
    bool chooserUpUntilLoaded;
  } runs[] = {{false, false}, {true, true}, {true, false}};
  for (const auto& run : runs) {
    SCOPED_TRACE(testing::Message() << "last run on the video " << run.lastRunOnTheVideo << ", chooser up until loaded "
                                    << run.chooserUpUntilLoaded);
    start(false);
    ASSERT_EQ(QFileInfo(Tessary1->LastViewedItem) == QFileInfo(video), run.lastRunOnTheVideo);
    ASSERT_TRUE(Tessary1->Trees->loaderRunning(Kind::Picture));
    for (int open = 1; open <= 3; ++open) {
      SCOPED_TRACE(open);
      chooser->upUntilLoaded = open == 1 && run.chooserUpUntilLoaded;
      chooser->fileNames = {video};
      command("mnuOpenFile1");
      ASSERT_NO_FATAL_FAILURE(settle());
      EXPECT_EQ(count<TMDIChild3>(), open) << captions();
      EXPECT_EQ(children().size(), open);
    }
    // The program ends as the user ends it: the next start knows the video.
    Tessary1->close();
    stop();
  }
}

// Panel 0 names the file of the active window, whatever kind it is, also
// when a player behind it changes state (its file ends).
TEST_F(OpenedWindows, StatusBarNamesTheActiveWindowsFile) {
  const QString harbour = picture();
  const QString video = testing_support::mediaFile(QStringLiteral("silent.mp4"));
  const QByteArray page = "<html><head><title>Tides</title></head><body><h1>Tides</h1></body></html>";
  const QString web = write(QStringLiteral("tides.htm"), page);
  const QString paper = pdf();
  start();
  const auto opened = [](const QString& caption) {
    return waitFor([&] { return active() && active()->windowTitle() == caption; });
  };
  openFile(harbour);
  ASSERT_TRUE(opened(harbour));
  openFile(video);
  ASSERT_TRUE(opened(video));
  TMDIChild3* player = child<TMDIChild3>();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(waitFor([&] { return player->Media->state() == media::Player::State::Playing; }));
  EXPECT_EQ(panel(0), "silent.mp4");

  // The page opens while the video plays, and the video ends behind it.
  openFile(web);
  ASSERT_TRUE(opened(web));
  EXPECT_EQ(panel(0), "tides.htm");
  ASSERT_TRUE(waitFor([&] { return player->Media->state() == media::Player::State::Stopped; }));
  QTest::qWait(200);
  EXPECT_EQ(panel(0), "tides.htm");
  EXPECT_EQ(panel(2), std::to_string(page.size()) + " Bytes");

  openFile(paper);
  ASSERT_TRUE(opened(paper));
  EXPECT_EQ(panel(0), "two.pdf");

  // Each window through its tab, the player playing again behind it.
  const struct {
    QString caption;
    std::string name;
  } others[] = {{harbour, "harbour.png"}, {web, "tides.htm"}, {paper, "two.pdf"}};
  for (const auto& other : others) {
    SCOPED_TRACE(other.name);
    clickTab(video);
    ASSERT_TRUE(opened(video));
    EXPECT_EQ(panel(0), "silent.mp4");
    QTest::mouseClick(player->PlayBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return player->Media->state() == media::Player::State::Playing; }));
    clickTab(other.caption);
    ASSERT_TRUE(opened(other.caption));
    EXPECT_EQ(panel(0), other.name);
    ASSERT_TRUE(waitFor([&] { return player->Media->state() == media::Player::State::Stopped; }));
    QTest::qWait(200);
    EXPECT_EQ(panel(0), other.name);
  }
}

// With the explorer set to open at the start it opens when the trees have
// loaded. A file picked in a chooser that was up until then is the window
// the user opened last: it shows in front of the explorer.
TEST_F(OpenedWindows, AFilePickedWhileTheTreesLoadShowsInFrontOfTheExplorer) {
  const QString harbour = picture();
  auto* chooser = new SlowChooser;
  const ServiceSwap swap(chooser);
  // A run before sets the option: Options, the explorer's box ticked, OK.
  start();
  QTimer::singleShot(0, [] {
    if (!SetConf1 || !SetConf1->isVisible()) return ADD_FAILURE() << "no options dialog";
    QTest::mouseClick(SetConf1->CHKEXPLORER, Qt::LeftButton, {}, QPoint(6, SetConf1->CHKEXPLORER->height() / 2));
    QTest::mouseClick(SetConf1->OKBtn1, Qt::LeftButton);
    if (SetConf1->isVisible()) {
      ADD_FAILURE() << "the options dialog refused its OK";
      SetConf1->reject();
    }
  });
  QTest::mouseClick(Tessary1->Button(QStringLiteral("TOptnBtn")), Qt::LeftButton);
  ASSERT_TRUE(AppGlobals.ExplorerAtStart);
  Tessary1->close();
  stop();

  start(false);
  ASSERT_TRUE(AppGlobals.ExplorerAtStart);
  ASSERT_TRUE(Tessary1->Trees->loaderRunning(Kind::Picture));
  chooser->upUntilLoaded = true;
  chooser->fileNames = {harbour};
  command("mnuOpenFile1");
  ASSERT_NO_FATAL_FAILURE(settle());
  EXPECT_EQ(count<TMDIChild8>(), 1) << captions();
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(active()->windowTitle().toStdString(), harbour.toStdString()) << captions();
}
