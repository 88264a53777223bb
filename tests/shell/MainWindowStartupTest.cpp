#include "MainWindowFixture.h"

#include "platform/TextFiles.h"
#include "platform/db/Database.h"
#include "platform/StyledWidgets.h"
#include "platform/work/Background.h"
#include "shell/SplashWindow.h"
#include "catalogue/RecordForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLockFile>
#include <QPaintEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QStatusBar>
#include <QTest>

#include <map>
#include <vector>

using namespace mainwindow_test;

namespace {

const QStringList kFolders = {"BackUpPelmora", "Packages", "Temp",      "Pictures",         "Videos",
                              "Music",         "Sounds",   "Documents", "EMailAttachments", "Help"};

class FirstShowing : public MainWindowFixture {
 protected:
  void show() {
    window->show();
    ASSERT_TRUE(waitFor([this] { return loadersIdle(); }));
  }
  QString options() const { return folder.file(QStringLiteral("Options.INI")); }
  void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

}  // namespace

TEST_F(FirstShowing, EmptyFolderGetsSubFoldersOptionsAndDefaultLists) {
  LoadForm1 = new TLoadForm1();
  QPointer<TLoadForm1> splash(LoadForm1);
  ASSERT_FALSE(QFile::exists(options()));
  show();
  for (const QString& f : kFolders) EXPECT_TRUE(QFileInfo(folder.file(f)).isDir()) << f.toStdString();
  const auto lines = textfiles::readLines(options());
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 44);
  EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Colors.Ini"))));
  EXPECT_TRUE(splash.isNull());
  EXPECT_FALSE(StartingUp);
  EXPECT_EQ(window->NoticeCaption, QStringLiteral(" Pelmora 7.6 "));
  EXPECT_EQ(window->PageControl1->currentIndex(), 0);
  EXPECT_EQ(window->TreeView1->topLevelItem(0)->data(0, NodeListRole).toString(), QStringLiteral("Photo Album 1"));
  EXPECT_EQ(window->StatusPanels[3]->width(), 250);
  EXPECT_TRUE(window->StatusPanels[4]->text().startsWith(QString(9, QLatin1Char(' '))));
  EXPECT_TRUE(notices->messages.empty());
}

TEST_F(FirstShowing, AFolderThatCannotBeMadeIsReportedOnceAndStartUpGoesOn) {
  writeFile(folder.file(QStringLiteral("Packages")));  // a file where the folder belongs
  writeFile(folder.file(QStringLiteral("Music")));
  show();
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_TRUE(notices->messages[0].text.contains(QStringLiteral("Packages")));
  EXPECT_TRUE(notices->messages[0].text.contains(QStringLiteral("Music")));
  EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("Help"))).isDir());
  EXPECT_FALSE(StartingUp);
  EXPECT_EQ(window->TreeView5->topLevelItemCount(), 1);
}

// Windows give the status panels their widths; the clock's stays wide enough
// for its longest text.
TEST_F(FirstShowing, TheClockPanelKeepsRoomForItsText) {
  show();
  QLabel* clock = window->StatusPanels[4];
  const QString longest = TTessary1::ClockText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)));
  windows::Host* host = window.get();
  host->setStatusPanel(4, QString(), 150);
  EXPECT_GE(clock->width(), clock->fontMetrics().horizontalAdvance(longest));
  host->setStatusPanel(4, QString(), 600);
  EXPECT_EQ(clock->width(), 600);
}

// What each widget was asked to paint.
class PaintLog : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) regions[o].push_back(static_cast<QPaintEvent*>(e)->region());
    return false;
  }
  std::map<QObject*, std::vector<QRegion>> regions;
};

// A tick of the clock repaints the clock's panel and no other part of the
// status bar: the whole bar and all five panels repainted every second kept
// a real display busy while the program sat idle.
TEST_F(FirstShowing, AClockTickRepaintsTheClockAlone) {
  show();
  static_cast<windows::Host*>(window.get())->setStatusPanel(0, QStringLiteral("/home/user/Pictures/holiday.jpg"), -1);
  QStatusBar* bar = window->StatusBar1;
  QLabel* clock = window->StatusPanels[4];
  QSignalSpy ticks(window->Timer1, &QTimer::timeout);
  // What the showing left to paint is painted before the log starts.
  ASSERT_TRUE(ticks.wait(2500));
  QTest::qWait(100);
  PaintLog log;
  bar->installEventFilter(&log);
  for (QLabel* panel : window->StatusPanels) panel->installEventFilter(&log);
  const QString before = clock->text();
  ASSERT_TRUE(ticks.wait(2500));
  ASSERT_TRUE(waitFor([&] { return log.regions.count(clock) > 0; }, 2000));
  QTest::qWait(100);
  EXPECT_NE(clock->text(), before);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(log.regions.count(window->StatusPanels[size_t(i)]), 0u) << "panel " << i;
  const QRect clockArea(clock->mapTo(bar, QPoint()), clock->size());
  for (const QRegion& r : log.regions[bar])
    EXPECT_TRUE(clockArea.contains(r.boundingRect())) << "the bar repainted beyond the clock";
}

TEST_F(FirstShowing, SavedGeometryAndListsComeBack) {
  addList(Kind::Picture, QStringLiteral("Zoo"));
  addList(Kind::Picture, QStringLiteral("Attic"));
  show();
  window->SavedWindowLeft = 30;
  window->SavedWindowTop = 40;
  window->SavedWindowWidth = 640;
  window->SavedWindowHeight = 480;
  AppGlobals.CurrentAlbum = QStringLiteral("Zoo");
  ASSERT_TRUE(SaveOptions(options(), window->WindowSettings));
  window.reset();

  AppGlobals = TGlobals{};
  AppGlobals.ProgramFolder = folder.path();
  window = std::make_unique<TTessary1>();
  show();
  // Left and top place the frame, so the title bar stays on the screen.
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(30, 40));
  EXPECT_EQ(window->size(), QSize(640, 480));
  EXPECT_EQ(window->Label1->text(), QStringLiteral("Zoo"));
}

// What a settings write cut short by a kill leaves is removed at the next
// start, by the first copy only; files of other names stay.
TEST_F(FirstShowing, LeftoversOfCutShortSettingsWritesAreRemoved) {
  const QStringList leftovers = {"Options.INI.aB3dEf.partial", "Colors.Ini.Zz9yX8.partial"};
  const QStringList others = {"Options.INI.backup", "Options.INI.abcdef", "Options.INI.aB3dEf.partial.txt",
                              "Options.INI.abc.partial", "FldrList.Ini.aB3dEf.partial", "Temp.aB3dEf.partial"};
  for (const QString& f : leftovers + others) writeFile(folder.file(f));
  // A second copy of the program finds the first one's files in use.
  QLockFile first(folder.file(QStringLiteral("Pelmora.lck")));
  ASSERT_TRUE(first.tryLock(0));
  show();
  for (const QString& f : leftovers) EXPECT_TRUE(QFile::exists(folder.file(f))) << f.toStdString();
  window.reset();
  first.unlock();

  window = std::make_unique<TTessary1>();
  show();
  for (const QString& f : leftovers) EXPECT_FALSE(QFile::exists(folder.file(f))) << f.toStdString();
  for (const QString& f : others) EXPECT_TRUE(QFile::exists(folder.file(f))) << f.toStdString();
}

// What a password change cut short (the password tool killed) left beside
// the program's databases goes at the next start, except beside a file
// whose change is running; files of other names stay.
TEST_F(FirstShowing, LeftoversOfACutShortPasswordChangeAreRemoved) {
  const QStringList catalogueLeft = {".Kesmere.MDB.aB3dEf.pwcopy", ".Kesmere.MDB.aB3dEf.pwcopy-journal"};
  const QStringList templateLeft = {".PackFile.MDB.Zz9yX8.pwcopy"};
  const QStringList others = {".Kesmere.MDB.backup", ".Kesmere.MDB.aB3dEf", ".Kesmere.MDB.abc.pwcopy",
                              ".Other.MDB.aB3dEf.pwcopy", "Kesmere.MDB.aB3dEf.pwcopy"};
  for (const QString& f : catalogueLeft + templateLeft + others) writeFile(folder.file(f));
  {
    // The password tool is changing the package template's password now.
    const auto running = db::Database::openExclusive(folder.file(QStringLiteral("PackFile.MDB")), {}, nullptr);
    ASSERT_TRUE(running);
    show();
    for (const QString& f : catalogueLeft) EXPECT_FALSE(QFile::exists(folder.file(f))) << f.toStdString();
    for (const QString& f : templateLeft) EXPECT_TRUE(QFile::exists(folder.file(f))) << f.toStdString();
  }
  window.reset();
  window = std::make_unique<TTessary1>();
  show();
  for (const QString& f : templateLeft) EXPECT_FALSE(QFile::exists(folder.file(f))) << f.toStdString();
  for (const QString& f : others) EXPECT_TRUE(QFile::exists(folder.file(f))) << f.toStdString();
}

// SANE's network backends probe the LAN for seconds with a core busy: the
// sources are listed when the chooser first opens, not at start.
TEST_F(FirstShowing, ScannerSourcesAreListedOffTheGuiThreadWhenTheChooserFirstOpens) {
  show();
  EXPECT_EQ(work::runningCount(), 0);
  EXPECT_FALSE(window->ScannerListReady());
  EXPECT_EQ(window->ListBox4->count(), 0);

  QAction* chooser = window->Action(QStringLiteral("mnuTwainSelectSource1"));
  ASSERT_TRUE(chooser);
  chooser->trigger();
  EXPECT_TRUE(window->Frame6->isVisible());
  EXPECT_EQ(window->Frame6->pos(), QPoint(10, 10));
  ASSERT_TRUE(waitFor([this] { return window->ScannerListReady(); }));
  // The tests' SANE configuration holds only the "test" backend.
  ASSERT_GE(window->ListBox4->count(), 1);
  QListWidgetItem* first = window->ListBox4->item(0);
  EXPECT_EQ(first->data(Qt::UserRole).toString(), QStringLiteral("test:0"));
  EXPECT_EQ(window->ListBox4->currentItem(), first);

  // The list lays its items out on a later turn of the event loop.
  ASSERT_TRUE(waitFor([&] { return !window->ListBox4->visualItemRect(first).isEmpty(); }));
  // As the window system delivers a double-click: a click, then the second press.
  const QPoint at = window->ListBox4->visualItemRect(first).center();
  QTest::mouseClick(window->ListBox4->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(window->ListBox4->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(window->SelectedScanSource, QStringLiteral("test:0"));
  EXPECT_TRUE(window->Frame6->isHidden());

  // Opened again, it shows the list it has without asking SANE again.
  const int listed = window->ListBox4->count();
  chooser->trigger();
  EXPECT_EQ(work::runningCount(), 0);
  EXPECT_EQ(window->ListBox4->count(), listed);
  EXPECT_EQ(window->ListBox4->currentRow(), 0);
}

// --- closing ---

using Closing = FirstShowing;

TEST_F(Closing, AnsweringNoToUnsavedEditsKeepsTheWindowAndTheFile) {
  show();
  const QByteArray before = textfiles::readText(options()).value_or(QString()).toUtf8();
  writeFile(folder.file(QStringLiteral("Temp/undo1.bmp")));
  AppGlobals.UnsavedEdits = true;
  notices->answers.push_back(notices::Answer::No);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(notices->messages.size(), 1u);
  EXPECT_EQ(notices->messages[0].text,
            QStringLiteral("You have Picture Edits that will be lost unless you save or close each Picture window. "
                           "Do you want to Continue?"));
  EXPECT_EQ(textfiles::readText(options()).value_or(QString()).toUtf8(), before);
  EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Temp/undo1.bmp"))));
}

TEST_F(Closing, AnIdleCloseEmptiesTempButKeepsItsFolders) {
  show();
  writeFile(folder.file(QStringLiteral("Temp/a.jpg")));
  writeFile(folder.file(QStringLiteral("Temp/.hidden")));
  ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("Temp/Sub"))));
  writeFile(folder.file(QStringLiteral("Temp/Sub/keep.txt")));
  window->move(60, 70);
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Temp/a.jpg"))));
  EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Temp/.hidden"))));
  EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Temp/Sub/keep.txt"))));
  TMainWindowSettings saved;
  ASSERT_FALSE(LoadOptions(options(), saved).isEmpty());
  EXPECT_EQ(saved.SavedWindowLeft, 60);
  EXPECT_EQ(saved.SavedWindowTop, 70);
  EXPECT_TRUE(AppGlobals.LastOpenedFile.isEmpty());
}

// The program ends: what is typed into an open record form is written.
TEST_F(Closing, TheEditOfAnOpenRecordFormIsWritten) {
  show();
  addItem(Kind::Music, QStringLiteral("L"), QStringLiteral("a"));
  TRecordForm form(Kind::Music);
  form.show();
  testing_support::typeInto(form.DBEdit5, QStringLiteral("typed"));
  EXPECT_TRUE(window->close());
  auto found = catalog()->prepare(QStringLiteral("SELECT MusicSearch1 FROM Music"));
  ASSERT_TRUE(found.step());
  EXPECT_EQ(found.text(0), QStringLiteral("typed"));
}

TEST_F(Closing, ABusyAlbumLoaderOrSearchKeepsTemp) {
  show();
  writeFile(folder.file(QStringLiteral("Temp/undo.bmp")));
  for (bool TGlobals::*busy : {&TGlobals::AlbumLoaderBusy, &TGlobals::AlbumBuilderBusy}) {
    AppGlobals.*busy = true;
    AppGlobals.Cancelled = false;
    EXPECT_TRUE(window->FormCloseQuery());
    EXPECT_TRUE(AppGlobals.Cancelled);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Temp/undo.bmp"))));
    AppGlobals.*busy = false;
  }
  AppGlobals.FindBusy = true;
  EXPECT_TRUE(window->FormCloseQuery());
  EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Temp/undo.bmp"))));
}

TEST_F(Closing, ASecondCopyOfTheProgramLeavesTempAlone) {
  show();
  auto second = std::make_unique<TTessary1>();
  second->show();
  writeFile(folder.file(QStringLiteral("Temp/first.bmp")));
  EXPECT_TRUE(second->close());
  EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Temp/first.bmp"))));
  second.reset();
}
